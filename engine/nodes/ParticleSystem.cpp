/*
 * Simulates particle emitters and draws each live particle as a textured, coloured quad. A
 * configuration comes from a plist, from the caller or from a built-in burst, and initWithConfig()
 * applies it and restarts emission. Once the node has entered, the scheduled update() emits new
 * particles through addParticle(), ages and moves the living ones, and can detach a finished
 * emitter from its parent. Drawing rebuilds the quads from the current particles, in a space that
 * depends on the position type. Vertex colours are premultiplied by alpha, and the blend function
 * is adjusted to match.
 */
#include "engine/nodes/ParticleSystem.h"

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/TextureCache.h"
#include "engine/formats/Plist.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// The soft dot is cached under this key, so emitters without a texture of their own share one.
const char* const kDefaultTextureKey = "engine:default-particle";

float clamp01(float v) { return v < 0.f ? 0.f : (v > 1.f ? 1.f : v); }

// Keeps the trailing slash so a file name can be appended directly: "fx/fire.plist" gives "fx/". A
// path without a slash gives an empty string.
std::string directoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// An image stored inside the plist, kept in the texture cache under `key`.
Texture2D* decodeEmbeddedTexture(const std::string& base64, const std::string& key, std::string& error) {
    Image image;
    if (!decodeEmbeddedParticleImage(base64, image, error)) return nullptr;
    Texture2D* texture = Texture2D::createWithImage(std::move(image), key);
    if (texture) TextureCache::getInstance().addTexture(key, texture);
    return texture;
}

} // namespace

// With premultiplied colours, a source factor of SRC_ALPHA would apply alpha a second time, so it
// becomes ONE. Other source factors and the destination pass through unchanged.
BlendFunc particleBlendForPremultiplied(uint32_t src, uint32_t dst) {
    BlendFunc f{src, dst};
    if (f.src == blend::SRC_ALPHA) f.src = blend::ONE;
    return f;
}

Texture2D* defaultParticleTexture() {
    TextureCache& cache = TextureCache::getInstance();
    if (Texture2D* t = cache.getTextureForKey(kDefaultTextureKey)) return t;
    // A soft round dot: full in the middle, fading smoothly to nothing at the rim.
    constexpr int kSide = 32;
    Image image;
    image.width = image.height = kSide;
    image.rgba.resize(size_t(kSide) * kSide * 4, 0);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // Maps pixel centres to the range -1 to 1: column 0 gives -0.96875 and column 16 gives
            // 0.03125, so the dot is symmetric about the middle.
            const float dx = (float(x) + 0.5f) / kSide * 2.f - 1.f;
            const float dy = (float(y) + 0.5f) / kSide * 2.f - 1.f;
            const float r = std::sqrt(dx * dx + dy * dy);
            // Falls from 1 at the centre to 0 at distance 1; the corners lie farther out and are
            // clamped to 0.
            const float t = clamp01(1.f - r);
            // Smoothstep flattens the curve at both ends: t = 0.25 gives about 0.16, and t = 0.5
            // gives 0.5.
            const float a = t * t * (3.f - 2.f * t);
            uint8_t* p = &image.rgba[(size_t(y) * kSide + size_t(x)) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<uint8_t>(a * 255.f + 0.5f);
        }
    Texture2D* texture = Texture2D::createWithImage(std::move(image), kDefaultTextureKey);
    if (texture) cache.addTexture(kDefaultTextureKey, texture);
    return texture;
}

// ---- ParticleSystem ----

ParticleSystem::ParticleSystem() { _anchorPoint = Vec2(0.5f, 0.5f); }

ParticleSystem::~ParticleSystem() = default;

void ParticleSystem::setConfig(const ParticleConfig& config) {
    _config = config;
    // Has to follow the copy, because it writes the clamped count back into _config.
    setTotalParticles(config.maxParticles);
    _blendFunc = particleBlendForPremultiplied(config.blendSrc, config.blendDst);
}

// Clamps the count to between 0 and the limit. Lowering it drops live particles from the end of
// the list; reserving the full capacity keeps emission from reallocating.
void ParticleSystem::setTotalParticles(int count) {
    if (count < 0) count = 0;
    if (count > ParticleConfig::kMaxParticlesLimit) count = ParticleConfig::kMaxParticlesLimit;
    _capacity = static_cast<size_t>(count);
    _config.maxParticles = count;
    if (_particles.size() > _capacity) _particles.resize(_capacity);
    _particles.reserve(_capacity);
}

void ParticleSystem::setTexture(Texture2D* texture) { _texture = texture; }

bool ParticleSystem::initWithConfig(const ParticleConfig& config, Texture2D* texture) {
    setConfig(config);
    setTexture(texture);
    setPosition(config.sourcePosition);
    // Must be set before resetSystem(), which copies it into _active; otherwise the emitter would
    // start switched off.
    _loaded = true;
    resetSystem();
    return true;
}

void ParticleSystem::initDefault(int totalParticles) {
    // A quick burst of small sparks flying out in every direction and dropping a little, white at
    // first and fading to gold: it reads as "something nice happened here" on any background.
    ParticleConfig c;
    c.maxParticles = totalParticles;
    c.duration = 0.3f;
    // Spreads the whole count over the duration: 60 particles in 0.3 seconds is 200 per second.
    c.emissionRate = float(totalParticles) / 0.3f;
    c.mode = ParticleConfig::Mode::Gravity;
    c.life = 0.7f;
    c.lifeVar = 0.25f;
    c.angle = 90.f;
    // A variance of 180 degrees either side covers the full circle.
    c.angleVar = 180.f;
    c.speed = 120.f;
    c.speedVar = 45.f;
    c.gravity = Vec2(0.f, -160.f);
    c.posVar = Vec2(6.f, 6.f);
    c.startSize = 24.f;
    c.startSizeVar = 8.f;
    c.endSize = 6.f;
    c.endSizeVar = 2.f;
    c.startSpin = 0.f;
    c.startSpinVar = 180.f;
    c.endSpin = 0.f;
    c.endSpinVar = 180.f;
    c.startColor = Color4F(1.f, 0.97f, 0.85f, 1.f);
    c.startColorVar = Color4F(0.f, 0.03f, 0.15f, 0.f);
    c.endColor = Color4F(1.f, 0.78f, 0.25f, 0.f);
    c.endColorVar = Color4F(0.f, 0.08f, 0.1f, 0.f);
    c.blendSrc = blend::SRC_ALPHA;
    c.blendDst = blend::ONE;
    initWithConfig(c, defaultParticleTexture());
    // Replaces the position that initWithConfig() took from the configuration's source position.
    setPosition(Vec2::ZERO);
}

bool ParticleSystem::initWithFile(const std::string& plistFile) {
    _fileName = plistFile;
    // Leaves a valid but empty emitter: capacity 0 prevents emission, and with _loaded false a
    // later resetSystem() cannot activate it. Returning false lets each failing step end in a
    // single statement.
    auto fail = [&](const std::string& why) {
        log("particles: cannot load %s: %s", plistFile.c_str(), why.c_str());
        _config = ParticleConfig();
        _capacity = 0;
        _particles.clear();
        _active = false;
        _loaded = false;
        return false;
    };
    FileUtils& files = FileUtils::getInstance();
    const std::string fullPath = files.fullPathForFilename(plistFile);
    if (fullPath.empty()) return fail("file not found");
    std::vector<uint8_t> bytes;
    if (!files.getDataFromFile(fullPath, bytes)) return fail("file unreadable");
    PlistValue root;
    std::string why;
    if (!parsePlist(reinterpret_cast<const char*>(bytes.data()), bytes.size(), root, why)) return fail(why);
    ParticleConfig config;
    if (!readParticleConfig(root, config, why)) return fail(why);

    // The texture: the named file next to the plist, then through the search paths, then the image
    // embedded in the plist itself.
    Texture2D* texture = nullptr;
    TextureCache& cache = TextureCache::getInstance();
    if (!config.textureFileName.empty()) {
        std::string imagePath = directoryOf(fullPath) + config.textureFileName;
        if (!files.isFileExist(imagePath)) imagePath = files.fullPathForFilename(config.textureFileName);
        if (!imagePath.empty()) texture = cache.addImage(imagePath);
    }
    if (!texture && !config.textureImageData.empty()) {
        // The plist's full path is part of the key, so images embedded in different plists under
        // the same name do not replace each other.
        const std::string key = fullPath + "#" + config.textureFileName;
        texture = cache.getTextureForKey(key);
        if (!texture) {
            texture = decodeEmbeddedTexture(config.textureImageData, key, why);
            // An embedded image that cannot be decoded fails the whole load, whereas having no
            // texture at all falls back to the soft dot below.
            if (!texture) return fail(why);
        }
    }
    if (!texture) {
        log("particles: %s has no usable texture (\"%s\"); drawing soft dots", plistFile.c_str(),
            config.textureFileName.c_str());
        texture = defaultParticleTexture();
    }
    initWithConfig(config, texture);
    return true;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    // Called after Node::onEnter() has set the running flag, so the update is not scheduled as
    // paused.
    scheduleUpdate();
}

// Stops emission only; particles already alive go on moving and ageing in update() until their
// time is up.
void ParticleSystem::stopSystem() {
    _active = false;
    _emitCounter = 0.f;
}

void ParticleSystem::resetSystem() {
    _active = _loaded;
    _elapsed = 0.f;
    _emitCounter = 0.f;
    _durationRanOut = false;
    _emittedSinceReset = 0;
    _particles.clear();
}

void ParticleSystem::addParticle(const AffineTransform& nodeToWorld) {
    const ParticleConfig& c = _config;
    Particle p;
    // Life 1 with variance 0.5 gives 0.5 to 1.5 seconds. A large variance could go negative, hence
    // the floor at 0.
    p.timeToLive = std::max(0.f, c.life + c.lifeVar * randomMinus1To1());
    const float life = p.timeToLive;
    // Turns a start-to-end difference into a rate per second. Zero life gives 0 instead of a
    // division by zero, and such a particle is dropped in the update() pass that follows its
    // emission.
    const float inv = life > 0.f ? 1.f / life : 0.f;

    p.pos = Vec2(c.posVar.x * randomMinus1To1(), c.posVar.y * randomMinus1To1());
    // Records where the emitter was at birth: in world space for Free, in the parent's space for
    // Relative. Grouped needs no origin because its particles follow the node.
    switch (_positionType) {
    case PositionType::Free: p.origin = nodeToWorld.apply(Vec2::ZERO); break;
    case PositionType::Relative: p.origin = _position; break;
    case PositionType::Grouped: break;
    }

    // Picks clamped start and end values and the change per second between them: from 1 to 0 over
    // 2 seconds gives -0.5.
    auto component = [&](float start, float startVar, float end, float endVar, float& value, float& delta) {
        const float s = clamp01(start + startVar * randomMinus1To1());
        const float e = clamp01(end + endVar * randomMinus1To1());
        value = s;
        delta = (e - s) * inv;
    };
    component(c.startColor.r, c.startColorVar.r, c.endColor.r, c.endColorVar.r, p.color.r, p.deltaColor.r);
    component(c.startColor.g, c.startColorVar.g, c.endColor.g, c.endColorVar.g, p.color.g, p.deltaColor.g);
    component(c.startColor.b, c.startColorVar.b, c.endColor.b, c.endColorVar.b, p.color.b, p.deltaColor.b);
    component(c.startColor.a, c.startColorVar.a, c.endColor.a, c.endColorVar.a, p.color.a, p.deltaColor.a);

    const float startSize = std::max(0.f, c.startSize + c.startSizeVar * randomMinus1To1());
    p.size = startSize;
    // An end size of exactly -1 keeps the particle at its start size for its whole life.
    if (c.endSize == -1.f) {
        p.deltaSize = 0.f;
    } else {
        const float endSize = std::max(0.f, c.endSize + c.endSizeVar * randomMinus1To1());
        p.deltaSize = (endSize - startSize) * inv;
    }
    const float startSpin = c.startSpin + c.startSpinVar * randomMinus1To1();
    const float endSpin = c.endSpin + c.endSpinVar * randomMinus1To1();
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) * inv;

    const float a = degreesToRadians(c.angle + c.angleVar * randomMinus1To1());
    if (c.mode == ParticleConfig::Mode::Gravity) {
        const float speed = c.speed + c.speedVar * randomMinus1To1();
        p.dir = Vec2(std::cos(a) * speed, std::sin(a) * speed);
        p.radialAccel = c.radialAccel + c.radialAccelVar * randomMinus1To1();
        p.tangentialAccel = c.tangentialAccel + c.tangentialAccelVar * randomMinus1To1();
    } else {
        // In this mode the particle travels from the maximum radius to the minimum one over its
        // life.
        const float startRadius = c.maxRadius + c.maxRadiusVar * randomMinus1To1();
        const float endRadius = c.minRadius + c.minRadiusVar * randomMinus1To1();
        p.radius = startRadius;
        p.deltaRadius = (endRadius - startRadius) * inv;
        p.angle = a;
        // Stored in radians per second despite the field's name, matching p.angle, which is also
        // in radians.
        p.degreesPerSecond = degreesToRadians(c.rotatePerSecond + c.rotatePerSecondVar * randomMinus1To1());
        // The format puts the angle's zero on the emitter's left: a particle at angle a sits at
        // (-cos a, -sin a) * radius.
        p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
    }
    _particles.push_back(p);
    ++_emittedSinceReset;
}

// Emission comes before the duration check, so the frame in which time runs out can still emit.
// New particles are then aged and moved by the full dt along with the older ones.
void ParticleSystem::update(float dt) {
    if (dt < 0.f) dt = 0.f;
    if (_active && _config.emissionRate > 0.f && _capacity > 0) {
        const float interval = 1.f / _config.emissionRate;
        if (_particles.size() < _capacity) _emitCounter += dt;
        if (_emitCounter > interval && _particles.size() < _capacity) {
            // The world transform walks up all ancestors, so it is computed once per batch, and
            // only for Free, the one type whose origin uses it.
            const AffineTransform nodeToWorld = _positionType == PositionType::Free ? getNodeToWorldTransform()
                                                                                    : AffineTransform::IDENTITY;
            // Emits one particle per elapsed interval and keeps the remainder: an interval of 0.1
            // and a counter of 0.25 give two particles and leave 0.05. The steady rate therefore
            // does not depend on the frame rate.
            while (_particles.size() < _capacity && _emitCounter > interval) {
                addParticle(nodeToWorld);
                _emitCounter -= interval;
            }
        }
        // Leftover time only carries up to one particle's worth while the pool is full.
        if (_particles.size() >= _capacity) _emitCounter = std::min(_emitCounter, interval);
    }
    if (_active) {
        _elapsed += dt;
        // A negative duration never passes this test, so the emitter runs until it is stopped.
        if (_config.duration >= 0.f && _config.duration < _elapsed) {
            _active = false;
            _durationRanOut = true;
        }
    }

    const bool gravityMode = _config.mode == ParticleConfig::Mode::Gravity;
    const Vec2 gravity = _config.gravity;
    for (size_t i = 0; i < _particles.size();) {
        Particle& p = _particles[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0.f) {
            // The last particle takes the dead one's slot, which avoids shifting the rest but
            // changes their order. The index stays put so that the moved particle is processed
            // too.
            p = _particles.back();
            _particles.pop_back();
            continue;
        }
        if (gravityMode) {
            Vec2 radial;
            // A particle exactly on the emitter has no outward direction; radial stays zero then,
            // and only gravity acts on it.
            if (p.pos.x != 0.f || p.pos.y != 0.f) radial = p.pos.normalized();
            // The outward direction turned a quarter counter-clockwise: (1, 0) with acceleration 5
            // gives (0, 5).
            const Vec2 tangential(-radial.y * p.tangentialAccel, radial.x * p.tangentialAccel);
            const Vec2 accel = radial * p.radialAccel + tangential + gravity;
            p.dir += accel * dt;
            p.pos += p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
        }
        // Accumulated without clamping; buildQuads() limits the values to 0 to 1 when it makes
        // vertex colours.
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size = std::max(0.f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }

    // The last condition keeps an emitter that has neither emitted nor run out its duration
    // attached, even though it has no particles.
    if (_autoRemoveOnFinish && isFinished() && _parent && (_durationRanOut || _emittedSinceReset > 0)) {
        // Removing ourselves would drop the parent's reference while this update still runs: keep one
        // until the end of the frame.
        keepUntilEndOfFrame();
        unscheduleUpdate();
        removeFromParentAndCleanup(true);
    }
}

// ---- ParticleSystemQuad ----

ParticleSystemQuad* ParticleSystemQuad::create(const std::string& plistFile) {
    // The result is non-null even when loading fails, so a caller cannot detect a bad file from
    // the pointer.
    auto* ps = new ParticleSystemQuad();
    ps->initWithFile(plistFile); // a bad file leaves an empty emitter
    ps->autorelease();
    return ps;
}

ParticleSystemQuad* ParticleSystemQuad::create() { return createWithTotalParticles(60); }

ParticleSystemQuad* ParticleSystemQuad::createWithTotalParticles(int totalParticles) {
    auto* ps = new ParticleSystemQuad();
    ps->initDefault(totalParticles);
    ps->autorelease();
    return ps;
}

ParticleSystemQuad* ParticleSystemQuad::createWithConfig(const ParticleConfig& config, Texture2D* texture) {
    auto* ps = new ParticleSystemQuad();
    // A null texture is replaced with the soft dot, since draw() skips an emitter without one.
    ps->initWithConfig(config, texture ? texture : defaultParticleTexture());
    ps->autorelease();
    return ps;
}

// Returns a reference to a member buffer that is reused between frames; the next call overwrites
// its contents.
const std::vector<QuadVertices>& ParticleSystemQuad::buildQuads(const AffineTransform& m) {
    _quads.clear();
    if (_particles.empty()) return _quads;
    _quads.reserve(_particles.size());

    // Free particles keep world origins; map them into whatever space this draw is in (the world,
    // unless we are drawn into a render target with its own transform).
    AffineTransform worldToDraw = AffineTransform::IDENTITY;
    AffineTransform parentToDraw = AffineTransform::IDENTITY;
    // When m is the node's own world transform this product is the identity, and the stored
    // origins are used unchanged.
    if (_positionType == PositionType::Free) worldToDraw = m * getNodeToWorldTransform().inverse();
    else if (_positionType == PositionType::Relative) parentToDraw = m * getNodeToParentTransform().inverse();

    const Color3B tint = getDisplayedColor();
    const float opacity = getDisplayedOpacity() / 255.f;
    const float tr = tint.r / 255.f, tg = tint.g / 255.f, tb = tint.b / 255.f;

    float u0 = 0.f, v0 = 0.f, u1 = 1.f, v1 = 1.f;
    for (const Particle& p : _particles) {
        Vec2 center;
        // Uses only the linear part of m, as the translation comes from the origin. Moving the
        // node leaves Free particles where they are, but rotating or scaling it also affects those
        // already alive.
        const Vec2 offset(m.a * p.pos.x + m.c * p.pos.y, m.b * p.pos.x + m.d * p.pos.y);
        switch (_positionType) {
        case PositionType::Free: center = worldToDraw.apply(p.origin) + offset; break;
        case PositionType::Relative: center = parentToDraw.apply(p.origin) + offset; break;
        case PositionType::Grouped: center = m.apply(p.pos); break;
        }
        const float h = p.size * 0.5f;
        // Clockwise spin in a y-up space.
        const float r = -degreesToRadians(p.rotation);
        const float cr = std::cos(r), sr = std::sin(r);
        // Corner (x, y) rotated, then through the node's linear part.
        auto corner = [&](float x, float y) {
            const float rx = x * cr - y * sr;
            const float ry = x * sr + y * cr;
            return Vec2(center.x + m.a * rx + m.c * ry, center.y + m.b * rx + m.d * ry);
        };
        const float a = clamp01(p.color.a) * opacity;
        // Colour is multiplied by alpha here, and adding 0.5 rounds to nearest: full red, a white
        // tint and a = 0.5 give 127.5 + 0.5 = 128.
        const Color4B c(static_cast<uint8_t>(clamp01(p.color.r) * tr * a * 255.f + 0.5f),
                        static_cast<uint8_t>(clamp01(p.color.g) * tg * a * 255.f + 0.5f),
                        static_cast<uint8_t>(clamp01(p.color.b) * tb * a * 255.f + 0.5f),
                        static_cast<uint8_t>(a * 255.f + 0.5f));
        QuadVertices q;
        // v runs downwards, so the bottom corners take v1 and the top corners v0.
        q.bl = {corner(-h, -h), c, {u0, v1}};
        q.br = {corner(h, -h), c, {u1, v1}};
        q.tl = {corner(-h, h), c, {u0, v0}};
        q.tr = {corner(h, h), c, {u1, v0}};
        _quads.push_back(q);
    }
    return _quads;
}

void ParticleSystemQuad::draw(Renderer& renderer, const AffineTransform& transform) {
    if (_particles.empty() || !_texture) return;
    const std::vector<QuadVertices>& quads = buildQuads(transform);
    if (!quads.empty())
        renderer.drawQuads(_texture.get(), _blendFunc, quads.data(), quads.size(), ShaderKind::TextureColor);
}

} // namespace engine
