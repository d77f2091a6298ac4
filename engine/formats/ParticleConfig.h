// The settings of a particle emitter, as the common plist emitter format stores them, and the reader
// that fills them from a parsed plist. Pure data: no textures, no nodes.
#pragma once

#include "engine/base/Types.h"
#include "engine/formats/Plist.h"
#include "engine/render/Image.h"

#include <cstdint>
#include <string>

namespace engine {

struct ParticleConfig {
    enum class Mode { Gravity = 0, Radius = 1 };

    // Emitters above this many particles are clamped (a hostile file could ask for billions).
    static constexpr int kMaxParticlesLimit = 20000;

    int maxParticles = 0;
    float duration = -1.f;    // seconds; negative: endless
    float emissionRate = 0.f; // particles per second
    Mode mode = Mode::Gravity;

    float life = 0.f, lifeVar = 0.f;
    float angle = 0.f, angleVar = 0.f; // degrees, counter-clockwise from +x
    float startSize = 0.f, startSizeVar = 0.f;
    float endSize = -1.f, endSizeVar = 0.f;    // -1: the same as the start size
    float startSpin = 0.f, startSpinVar = 0.f; // degrees, clockwise
    float endSpin = 0.f, endSpinVar = 0.f;
    Color4F startColor{1, 1, 1, 1}, startColorVar{0, 0, 0, 0};
    Color4F endColor{1, 1, 1, 0}, endColorVar{0, 0, 0, 0};

    Vec2 sourcePosition; // where the emitter was placed in the editor: the node's initial position
    Vec2 posVar;         // emission box half-size around the emitter

    // Gravity mode.
    Vec2 gravity;
    float speed = 0.f, speedVar = 0.f;
    float radialAccel = 0.f, radialAccelVar = 0.f;
    float tangentialAccel = 0.f, tangentialAccelVar = 0.f;

    // Radius mode: particles circle the emitter, moving from maxRadius towards minRadius.
    float maxRadius = 0.f, maxRadiusVar = 0.f;
    float minRadius = 0.f, minRadiusVar = 0.f;
    float rotatePerSecond = 0.f, rotatePerSecondVar = 0.f; // degrees per second

    // Blend factors as written in the file (GL enum values, straight-alpha convention).
    uint32_t blendSrc = 0x0302; // SRC_ALPHA
    uint32_t blendDst = 0x0303; // ONE_MINUS_SRC_ALPHA

    std::string textureFileName;  // looked up next to the plist; cut to its base name if it climbs out
    std::string textureImageData; // base64 of a gzip'd (or zlib'd, or plain) image; may be empty
};

// Fills `out` from the root dict of an emitter plist. False with a reason when the document is not an
// emitter: not a dict, no usable maxParticles, a value of the wrong type, an unknown emitter type.
// Missing optional keys keep their defaults.
bool readParticleConfig(const PlistValue& root, ParticleConfig& out, std::string& error);

// Decodes `textureImageData`: base64, then gunzip (or zlib, or nothing when the bytes already are an
// image), then PNG or JPEG. Inflated data over 16 MiB and images over 4096 pixels a side are refused.
bool decodeEmbeddedParticleImage(const std::string& base64, Image& out, std::string& error);

} // namespace engine
