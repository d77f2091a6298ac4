// Particle emitters: a CPU simulation (ParticleSystem) stepped once per frame from the scheduler, and
// its batched-quad drawing (ParticleSystemQuad). Settings come from a plist emitter file (gravity or
// radius mode) or from the built-in sparkle used where a scene asks for an emitter without a file.
//
// Finishing: an emitter with a finite duration stops emitting when the duration has run out. With
// auto-remove on, it removes itself from its parent once it has stopped and its last particle has
// died, provided it finished by running out its duration or had emitted something since its last
// reset: an emitter stopped before it ever emitted stays in the tree, silent, until it is reset.
//
// Blending: the file's factors are written for straight-alpha art; our textures hold premultiplied
// alpha, so a SRC_ALPHA source factor is drawn as ONE with premultiplied vertex colours
// (SRC_ALPHA/ONE_MINUS_SRC_ALPHA -> ONE/ONE_MINUS_SRC_ALPHA, SRC_ALPHA/ONE -> ONE/ONE); every other
// pair is used as written, also with premultiplied vertex colours.
#pragma once

#include "engine/formats/ParticleConfig.h"
#include "engine/nodes/Node.h"
#include "engine/render/Renderer.h"

#include <string>
#include <vector>

namespace engine {

class Texture2D;

class ParticleSystem : public Node {
public:
    enum class PositionType {
        Free,     // particles stay where they were emitted in the world when the emitter moves
        Relative, // particles follow the emitter's parent but not the emitter itself
        Grouped,  // particles move with the emitter
    };

    struct Particle {
        Vec2 pos;    // offset from the emission origin, in the emitter's own space
        Vec2 origin; // emission origin: world point (Free), parent point (Relative), unused (Grouped)
        Color4F color, deltaColor;
        float size = 0.f, deltaSize = 0.f;
        float rotation = 0.f, deltaRotation = 0.f; // degrees, clockwise
        float timeToLive = 0.f;
        // Gravity mode.
        Vec2 dir;
        float radialAccel = 0.f, tangentialAccel = 0.f;
        // Radius mode.
        float angle = 0.f, degreesPerSecond = 0.f, radius = 0.f, deltaRadius = 0.f;
    };

    ~ParticleSystem() override;

    // Settings; changing them affects particles emitted from now on.
    const ParticleConfig& getConfig() const { return _config; }
    void setConfig(const ParticleConfig& config);
    // Capacity: the most particles alive at once.
    int getTotalParticles() const { return static_cast<int>(_capacity); }
    void setTotalParticles(int count);
    float getDuration() const { return _config.duration; }
    void setDuration(float seconds) { _config.duration = seconds; }
    float getEmissionRate() const { return _config.emissionRate; }
    void setEmissionRate(float perSecond) { _config.emissionRate = perSecond; }
    void setPosVar(const Vec2& v) { _config.posVar = v; }
    void setGravity(const Vec2& g) { _config.gravity = g; }

    Texture2D* getTexture() const { return _texture.get(); }
    void setTexture(Texture2D* texture);
    // The factors the quads are drawn with (already mapped for premultiplied textures).
    const BlendFunc& getBlendFunc() const { return _blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }

    PositionType getPositionType() const { return _positionType; }
    void setPositionType(PositionType type) { _positionType = type; }
    bool isAutoRemoveOnFinish() const { return _autoRemoveOnFinish; }
    void setAutoRemoveOnFinish(bool autoRemove) { _autoRemoveOnFinish = autoRemove; }

    // Stops emitting at once; live particles play out. Nothing more is emitted until resetSystem().
    void stopSystem();
    // Starts emitting again from the beginning of the duration and kills the live particles.
    void resetSystem();
    // Emitting (not stopped, duration not run out).
    bool isActive() const { return _active; }
    // Not emitting and no live particle left.
    bool isFinished() const { return !_active && _particles.empty(); }
    int getParticleCount() const { return static_cast<int>(_particles.size()); }
    const std::vector<Particle>& getParticles() const { return _particles; }
    // Seconds emitted since the last reset.
    float getElapsed() const { return _elapsed; }
    // The definition file this emitter came from ("" for the built-in one).
    const std::string& getFileName() const { return _fileName; }
    // True when the definition loaded (the built-in emitter always is).
    bool isLoaded() const { return _loaded; }

    void onEnter() override;
    void update(float dt) override;

protected:
    ParticleSystem();
    bool initWithFile(const std::string& plistFile);
    bool initWithConfig(const ParticleConfig& config, Texture2D* texture);
    void initDefault(int totalParticles);
    void addParticle(const AffineTransform& nodeToWorld);

    ParticleConfig _config;
    std::vector<Particle> _particles;
    size_t _capacity = 0;
    RefPtr<Texture2D> _texture;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    PositionType _positionType = PositionType::Free;
    bool _active = false;
    bool _autoRemoveOnFinish = false;
    bool _durationRanOut = false;
    bool _loaded = false;
    unsigned _emittedSinceReset = 0;
    float _elapsed = 0.f;
    float _emitCounter = 0.f;
    std::string _fileName;
};

class ParticleSystemQuad : public ParticleSystem {
public:
    // From a plist emitter file (looked up through the search paths). A missing, malformed or partial
    // file gives an empty emitter (nothing emitted) and a log line naming the file.
    static ParticleSystemQuad* create(const std::string& plistFile);
    // The built-in emitter: a short soft white-and-gold sparkle burst with a generated texture.
    static ParticleSystemQuad* create();
    static ParticleSystemQuad* createWithTotalParticles(int totalParticles);
    static ParticleSystemQuad* createWithConfig(const ParticleConfig& config, Texture2D* texture);

    // One drawQuads call for all live particles, in world coordinates.
    void draw(Renderer& renderer, const AffineTransform& transform) override;
    // The quads as they would be drawn with `transform` (tests and benchmarks read them).
    const std::vector<QuadVertices>& buildQuads(const AffineTransform& transform);

private:
    ParticleSystemQuad() = default;
    std::vector<QuadVertices> _quads;
};

// Maps a plist's straight-alpha blend factors to the ones used with premultiplied textures.
BlendFunc particleBlendForPremultiplied(uint32_t src, uint32_t dst);
// The generated soft round texture of the built-in emitter (shared through the texture cache).
Texture2D* defaultParticleTexture();

} // namespace engine
