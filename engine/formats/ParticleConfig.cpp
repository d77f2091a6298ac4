/*
 * Builds a ParticleConfig from a parsed plist dictionary, and separately unpacks the picture such
 * a plist may carry as text. Reader fetches each key by name, converts it and writes the reason
 * when a value is unusable, so the callers only pass failure on. Settings gather in a local copy
 * that reaches the caller once everything has been checked; a refused file therefore leaves the
 * defaults. The picture goes through base64, optional decompression, a size check and then the
 * pixel decode, stopping at the first step that fails.
 */
#include "engine/formats/ParticleConfig.h"

#include "engine/formats/Inflate.h"
#include "engine/formats/TextureAtlasText.h"

#include <cmath>

namespace engine {
namespace {

// Holds references to the dictionary and the error string, so both must outlive it. A false return
// means the error is already written.
class Reader {
public:
    Reader(const PlistValue& dict, std::string& error) : _dict(dict), _error(error) {}

    // Optional number: absent keeps `out`; present but not a number is an error.
    bool number(const char* key, float& out) {
        const PlistValue* v = _dict.find(key);
        if (!v) return true;
        double d = 0.0;
        // toNumber also takes booleans and numeric strings, so those pass here. The bound leaves
        // the value well inside a float's range for the cast below.
        if (!v->toNumber(d) || std::fabs(d) > 1e15) {
            _error = std::string("\"") + key + "\" is not a usable number";
            return false;
        }
        out = static_cast<float>(d);
        return true;
    }
    bool required(const char* key, float& out) {
        if (!_dict.find(key)) {
            _error = std::string("missing \"") + key + "\"";
            return false;
        }
        return number(key, out);
    }
    bool text(const char* key, std::string& out) {
        const PlistValue* v = _dict.find(key);
        if (!v) return true;
        if (v->type != PlistValue::Type::String && v->type != PlistValue::Type::Data) {
            _error = std::string("\"") + key + "\" is not a string";
            return false;
        }
        out = v->text;
        return true;
    }
    // The prefix "startColor" reads startColorRed, startColorGreen and so on. A channel that is
    // absent keeps its value in out, and the first bad one ends the chain, so its message stays.
    bool color(const char* prefix, Color4F& out) {
        const std::string p(prefix);
        return number((p + "Red").c_str(), out.r) && number((p + "Green").c_str(), out.g) &&
               number((p + "Blue").c_str(), out.b) && number((p + "Alpha").c_str(), out.a);
    }
    bool has(const char* key) const { return _dict.find(key) != nullptr; }

private:
    const PlistValue& _dict;
    std::string& _error;
};

bool validBlendFactor(float v) {
    // In range before the conversion: a float past an int's range (or NaN) has no int value.
    if (!(v >= 0.f && v <= float(0x0308))) return false;
    const int f = static_cast<int>(v);
    // Fractions are refused: 770.5 becomes 770, which no longer equals v.
    if (static_cast<float>(f) != v) return false;
    // GL numbers its factors with a gap: ZERO and ONE, then SRC_COLOR (768) up to
    // SRC_ALPHA_SATURATE (776).
    return f == 0 || f == 1 || (f >= 0x0300 && f <= 0x0308);
}

constexpr size_t kMaxEmbeddedImageBytes = 16u << 20;
constexpr int kMaxEmbeddedImageSide = 4096;

} // namespace

bool decodeEmbeddedParticleImage(const std::string& base64, Image& out, std::string& error) {
    out = Image();
    std::vector<uint8_t> packed;
    // Empty text decodes successfully to no bytes, so emptiness needs its own test.
    if (!decodeBase64(base64, packed) || packed.empty()) {
        error = "embedded texture is not base64";
        return false;
    }
    std::vector<uint8_t> bytes;
    const bool gzip = packed.size() >= 2 && packed[0] == 0x1f && packed[1] == 0x8b;
    // A zlib header names method 8 in its low four bits and is a multiple of 31 as a big-endian
    // pair: 0x78 0x9C is 30876, or 31 * 996. PNG starts with 0x89 and JPEG with 0xFF, so neither
    // is mistaken for it.
    const bool zlib = packed.size() >= 2 && (packed[0] & 0x0f) == 8 && (packed[0] * 256 + packed[1]) % 31 == 0;
    if (gzip || zlib) {
        std::string why;
        if (!inflateGzipOrZlib(packed.data(), packed.size(), bytes, kMaxEmbeddedImageBytes, &why)) {
            error = "embedded texture: " + why;
            return false;
        }
    } else {
        bytes.swap(packed);
    }
    int w = 0, h = 0;
    // The size comes from the header alone, so a small file that declares huge dimensions is
    // refused before its pixels are decoded.
    if (!readImageSize(bytes.data(), bytes.size(), w, h)) {
        error = "embedded texture is not an image";
        return false;
    }
    if (w <= 0 || h <= 0 || w > kMaxEmbeddedImageSide || h > kMaxEmbeddedImageSide) {
        error = "embedded texture is too large";
        return false;
    }
    std::string why;
    if (!decodeImage(bytes.data(), bytes.size(), out, &why)) {
        error = "embedded texture: " + (why.empty() ? std::string("undecodable image") : why);
        return false;
    }
    return true;
}

bool readParticleConfig(const PlistValue& root, ParticleConfig& out, std::string& error) {
    out = ParticleConfig();
    if (!root.isDict()) {
        error = "the top level is not a dictionary";
        return false;
    }
    Reader r(root, error);
    ParticleConfig c;
    // These are read as floats and converted after their checks. Their starting values decide what
    // an absent key means: gravity mode and the default blend factors.
    float maxParticles = 0.f, emitterType = 0.f, blendSrc = float(c.blendSrc), blendDst = float(c.blendDst);
    if (!r.required("maxParticles", maxParticles)) return false;
    if (!(maxParticles >= 0.f)) {
        error = "\"maxParticles\" is negative";
        return false;
    }
    // Compared as floats before the cast, since values up to 1e15 can arrive and an int cannot
    // hold them. 50000 becomes 20000, and 150.7 becomes 150.
    c.maxParticles = maxParticles > float(ParticleConfig::kMaxParticlesLimit) ? ParticleConfig::kMaxParticlesLimit
                                                                              : static_cast<int>(maxParticles);
    if (!r.required("particleLifespan", c.life)) return false;
    // The chain stops at the first bad value, so error names that one. Absent keys pass and keep
    // the struct's defaults, such as endSize at -1.
    const bool ok = r.number("duration", c.duration) && r.number("emitterType", emitterType) &&
                    r.number("particleLifespanVariance", c.lifeVar) && r.number("angle", c.angle) &&
                    r.number("angleVariance", c.angleVar) && r.number("startParticleSize", c.startSize) &&
                    r.number("startParticleSizeVariance", c.startSizeVar) &&
                    r.number("finishParticleSize", c.endSize) && r.number("finishParticleSizeVariance", c.endSizeVar) &&
                    r.number("rotationStart", c.startSpin) && r.number("rotationStartVariance", c.startSpinVar) &&
                    r.number("rotationEnd", c.endSpin) && r.number("rotationEndVariance", c.endSpinVar) &&
                    r.color("startColor", c.startColor) && r.color("startColorVariance", c.startColorVar) &&
                    r.color("finishColor", c.endColor) && r.color("finishColorVariance", c.endColorVar) &&
                    r.number("sourcePositionx", c.sourcePosition.x) &&
                    r.number("sourcePositiony", c.sourcePosition.y) &&
                    r.number("sourcePositionVariancex", c.posVar.x) &&
                    r.number("sourcePositionVariancey", c.posVar.y) && r.number("gravityx", c.gravity.x) &&
                    r.number("gravityy", c.gravity.y) && r.number("speed", c.speed) &&
                    r.number("speedVariance", c.speedVar) && r.number("radialAcceleration", c.radialAccel) &&
                    r.number("radialAccelVariance", c.radialAccelVar) &&
                    r.number("tangentialAcceleration", c.tangentialAccel) &&
                    r.number("tangentialAccelVariance", c.tangentialAccelVar) && r.number("maxRadius", c.maxRadius) &&
                    r.number("maxRadiusVariance", c.maxRadiusVar) && r.number("minRadius", c.minRadius) &&
                    r.number("minRadiusVariance", c.minRadiusVar) && r.number("rotatePerSecond", c.rotatePerSecond) &&
                    r.number("rotatePerSecondVariance", c.rotatePerSecondVar) &&
                    r.number("blendFuncSource", blendSrc) && r.number("blendFuncDestination", blendDst) &&
                    r.text("textureFileName", c.textureFileName) && r.text("textureImageData", c.textureImageData);
    if (!ok) return false;
    // Some editors write the radial acceleration variance under its long name.
    if (!r.has("radialAccelVariance") && !r.number("radialAccelerationVariance", c.radialAccelVar)) return false;
    // As above, the short name wins when a file has both, and the long one is then not even read.
    if (!r.has("tangentialAccelVariance") && !r.number("tangentialAccelerationVariance", c.tangentialAccelVar))
        return false;

    // Comparing floats exactly works because 0 and 1 have exact float values; 0.5 falls through to
    // the error.
    if (emitterType == 0.f) c.mode = ParticleConfig::Mode::Gravity;
    else if (emitterType == 1.f) c.mode = ParticleConfig::Mode::Radius;
    else {
        error = "unknown \"emitterType\"";
        return false;
    }
    if (!validBlendFactor(blendSrc) || !validBlendFactor(blendDst)) {
        error = "unknown blend factor";
        return false;
    }
    c.textureFileName = sanitizeDataFileName(c.textureFileName);
    c.blendSrc = static_cast<uint32_t>(blendSrc);
    c.blendDst = static_cast<uint32_t>(blendDst);
    // Must come before the rate below, which divides by life.
    if (c.life < 0.f) c.life = 0.f;

    // The rate is stored by newer editors; older files imply it: the pool refills once per lifetime.
    float rate = -1.f;
    if (!r.number("emissionRate", rate)) return false;
    // An absent rate is still -1 here, and a negative stored one is treated alike. With 100
    // particles living 2 seconds the implied rate is 50 per second; a zero lifetime gives 0
    // instead of a division by zero. The clamped maxParticles is used.
    if (rate >= 0.f) c.emissionRate = rate;
    else c.emissionRate = c.life > 0.f ? float(c.maxParticles) / c.life : 0.f;

    out = c;
    return true;
}

} // namespace engine
