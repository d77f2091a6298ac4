// Particle emitters: emission and motion on the fixed frame clock, finishing and auto-removal, stop
// and reset, position types, the built-in sparkle, textures (file and embedded) and blend mapping,
// checked through the simulation and the quads submitted to the renderer.
#include "FxRecorder.h"
#include "Harness.h"
#include "engine/nodes/ParticleSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

using namespace engine;
using fxtest::centre;
using fxtest::RecordingRenderer;
using harness::Harness;

namespace {

harness::Options fixtureOptions() {
    harness::Options o;
    o.resources = fxtest::fixtures();
    return o;
}

struct Particles : ::testing::Test {
    Harness h{fixtureOptions()};
    Scene* scene = nullptr;
    Layer* layer = nullptr;
    void SetUp() override {
        scene = Scene::create();
        layer = Layer::create();
        scene->addChild(layer);
        h.runScene(scene);
    }
    RecordingRenderer draw() {
        RecordingRenderer r;
        scene->visit(r, AffineTransform::IDENTITY);
        return r;
    }
    bool isChild(Node* n) const {
        const auto& kids = layer->getChildren();
        return std::find(kids.begin(), kids.end(), n) != kids.end();
    }
};

TEST_F(Particles, FountainEmitsAtItsRateAndMovesParticlesAtTheirSpeed) {
    auto* ps = ParticleSystemQuad::create("fountain.plist");
    ASSERT_TRUE(ps->isLoaded());
    // The file's source position is where the emitter starts.
    EXPECT_EQ(ps->getPosition(), Vec2(160, 240));
    ps->setPosition(Vec2(300, 200));
    layer->addChild(ps);
    h.advance(0.5); // 50 per second for half a second
    EXPECT_NEAR(ps->getParticleCount(), 25, 2);
    EXPECT_TRUE(ps->isActive());

    RecordingRenderer r = draw();
    ASSERT_EQ(r.calls.size(), 1u); // one batch for the whole emitter
    const auto& call = r.calls[0];
    EXPECT_EQ(call.quads.size(), size_t(ps->getParticleCount()));
    ASSERT_NE(call.texture, nullptr);
    EXPECT_EQ(call.texture->getPixelsWide(), 8);
    // Straight-alpha SRC_ALPHA/ONE_MINUS_SRC_ALPHA on a premultiplied texture.
    EXPECT_EQ(call.blend, BlendFunc(BlendFunc::ALPHA_PREMULTIPLIED));
    // Straight up at 100 px/s from (300, 200): the oldest is about 50 px up, none below the emitter.
    float highest = 0.f;
    for (const QuadVertices& q : call.quads) {
        const Vec2 c = centre(q);
        EXPECT_NEAR(c.x, 300.f, 1e-3);
        EXPECT_GE(c.y, 200.f - 1e-3);
        highest = std::max(highest, c.y - 200.f);
        EXPECT_NEAR(q.br.position.x - q.bl.position.x, 10.f, 1e-3); // start size, no end size
    }
    EXPECT_NEAR(highest, 50.f, 2.5f);

    // Keeps a full pool once lifetimes overlap: 50 per second, 1 s each.
    h.advance(1.5);
    EXPECT_NEAR(ps->getParticleCount(), 50, 3);
    EXPECT_TRUE(ps->isActive());
}

TEST_F(Particles, ScaleAndParentTransformReachTheQuads) {
    auto* ps = ParticleSystemQuad::create("fountain.plist");
    ps->setPosition(Vec2(10, 10));
    ps->setScale(2.f);
    layer->setScaleY(0.75f); // the game's tall-screen compression
    layer->addChild(ps);
    h.advance(0.25);
    RecordingRenderer r = draw();
    ASSERT_EQ(r.calls.size(), 1u);
    for (const QuadVertices& q : r.calls[0].quads) {
        EXPECT_NEAR(q.br.position.x - q.bl.position.x, 20.f, 1e-3);
        EXPECT_NEAR(q.tl.position.y - q.bl.position.y, 15.f, 1e-3);
    }
}

TEST_F(Particles, FreeParticlesStayWhereEmittedGroupedOnesFollowTheEmitter) {
    struct Case {
        ParticleSystem::PositionType type;
        float expectedOldX;
    };
    const Case cases[] = {{ParticleSystem::PositionType::Free, 100.f},
                          {ParticleSystem::PositionType::Relative, 100.f},
                          {ParticleSystem::PositionType::Grouped, 400.f}};
    for (const Case& c : cases) {
        auto* ps = ParticleSystemQuad::create("fountain.plist");
        ps->setPositionType(c.type);
        ps->setPosition(Vec2(100, 100));
        layer->addChild(ps);
        h.advance(0.3);
        ps->stopSystem();
        ps->setPosition(Vec2(400, 100)); // the emitter is parked elsewhere mid-effect
        h.step();
        RecordingRenderer r = draw();
        ASSERT_EQ(r.calls.size(), 1u);
        for (const QuadVertices& q : r.calls[0].quads) EXPECT_NEAR(centre(q).x, c.expectedOldX, 1e-3);
        ps->removeFromParent();
    }
    // Free particles also stay put when the emitter's parent moves.
    auto* ps = ParticleSystemQuad::create("fountain.plist");
    ps->setPosition(Vec2(100, 100));
    layer->addChild(ps);
    h.advance(0.3);
    ps->stopSystem();
    layer->setPosition(Vec2(-768, 0));
    h.step();
    RecordingRenderer r = draw();
    ASSERT_EQ(r.calls.size(), 1u);
    for (const QuadVertices& q : r.calls[0].quads) EXPECT_NEAR(centre(q).x, 100.f, 1e-3);
}

TEST_F(Particles, FiniteEmitterRemovesItselfWhenItsLastParticleDiesNotBefore) {
    // burst.plist: emits for 0.5 s, every particle lives exactly 1 s.
    auto* ps = ParticleSystemQuad::create("burst.plist");
    ps->setAutoRemoveOnFinish(true);
    layer->addChild(ps);
    h.advance(0.45);
    EXPECT_TRUE(ps->isActive());
    h.advance(0.1);
    EXPECT_FALSE(ps->isActive()); // duration over: no more emission
    const int countAfterStop = ps->getParticleCount();
    EXPECT_GT(countAfterStop, 15);
    h.advance(0.85); // t = 1.4: the last ones emitted near 0.5 s are still alive
    ASSERT_TRUE(isChild(ps));
    EXPECT_GT(ps->getParticleCount(), 0);
    EXPECT_LT(ps->getParticleCount(), countAfterStop);
    h.advance(0.2); // t = 1.6
    EXPECT_FALSE(isChild(ps));
    h.step(2); // the removed emitter is gone for good, nothing dangles
    EXPECT_EQ(layer->getChildrenCount(), 0u);
}

TEST_F(Particles, FiniteEmitterWithoutAutoRemoveStaysAndCanBeReset) {
    auto* ps = ParticleSystemQuad::create("burst.plist");
    layer->addChild(ps);
    h.advance(2.0);
    EXPECT_TRUE(isChild(ps));
    EXPECT_TRUE(ps->isFinished());
    ps->resetSystem();
    h.advance(0.2);
    EXPECT_GT(ps->getParticleCount(), 0);
}

TEST_F(Particles, StoppedEmitterShowsNothingUntilReset) {
    // What the game's addParticle does with `stopped` set: stop at once, with auto-remove on.
    auto* ps = ParticleSystemQuad::create("burst.plist");
    ps->setAutoRemoveOnFinish(true);
    layer->addChild(ps);
    ps->stopSystem();
    for (int i = 0; i < 3; ++i) {
        h.advance(1.0);
        EXPECT_EQ(ps->getParticleCount(), 0);
        EXPECT_EQ(draw().quadCount(), 0u);
        EXPECT_TRUE(isChild(ps)); // waiting in the tree for the scene to reset it
    }
    ps->resetSystem();
    h.advance(0.2);
    EXPECT_GT(ps->getParticleCount(), 0);
    EXPECT_GT(draw().quadCount(), 0u);
    // Now it has run: it finishes and removes itself as usual.
    h.advance(2.0);
    EXPECT_FALSE(isChild(ps));
}

TEST_F(Particles, StopMidRunLetsLiveParticlesPlayOutAndEmitsNoMore) {
    auto* ps = ParticleSystemQuad::create("fountain.plist");
    layer->addChild(ps);
    h.advance(0.5);
    ps->stopSystem();
    int previous = ps->getParticleCount();
    ASSERT_GT(previous, 0);
    for (int i = 0; i < 70; ++i) {
        h.step();
        EXPECT_LE(ps->getParticleCount(), previous);
        previous = ps->getParticleCount();
    }
    EXPECT_EQ(ps->getParticleCount(), 0);
    EXPECT_EQ(draw().quadCount(), 0u);
    EXPECT_TRUE(isChild(ps)); // auto-remove is off
}

TEST_F(Particles, DefaultEmitterShowsASparkleAndThenFinishes) {
    auto* ps = ParticleSystemQuad::create();
    ps->setPosition(Vec2(384, 512));
    ps->setAutoRemoveOnFinish(true);
    layer->addChild(ps);
    h.step(3);
    RecordingRenderer r = draw();
    ASSERT_EQ(r.calls.size(), 1u);
    const auto& call = r.calls[0];
    ASSERT_NE(call.texture, nullptr);
    EXPECT_GT(call.texture->getPixelsWide(), 1);
    ASSERT_FALSE(call.quads.empty());
    int visible = 0;
    for (const QuadVertices& q : call.quads) {
        const float w = q.br.position.x - q.bl.position.x, hgt = q.tl.position.y - q.bl.position.y;
        if (q.bl.color.a > 0 && std::abs(w) > 1.f && std::abs(hgt) > 1.f) ++visible;
        EXPECT_LT(centre(q).distance(Vec2(384, 512)), 40.f); // still close to where it was placed
    }
    EXPECT_GT(visible, 5);
    // The built-in texture is really a soft dot: opaque in the middle, clear in the corners.
    const auto& px = call.texture->getPixels();
    const int side = call.texture->getPixelsWide();
    ASSERT_EQ(px.size(), size_t(side * side * 4));
    EXPECT_GT(px[(size_t(side / 2) * side + side / 2) * 4 + 3], 200);
    EXPECT_EQ(px[3], 0);
    // Short-lived: a placed decorative's sparkle cleans up after itself.
    h.advance(2.0);
    EXPECT_FALSE(isChild(ps));
}

TEST_F(Particles, CreateWithTotalParticlesCapsThePool) {
    auto* ps = ParticleSystemQuad::createWithTotalParticles(5);
    layer->addChild(ps);
    h.step(10);
    EXPECT_GT(ps->getParticleCount(), 0);
    EXPECT_LE(ps->getParticleCount(), 5);
}

TEST_F(Particles, EmbeddedTextureAndRadiusMode) {
    // orbit.plist names a texture that is not shipped and carries it gzip'd in the file instead.
    auto* ps = ParticleSystemQuad::create("orbit.plist");
    ASSERT_TRUE(ps->isLoaded());
    ASSERT_NE(ps->getTexture(), nullptr);
    EXPECT_EQ(ps->getTexture()->getPixelsWide(), 8);
    EXPECT_EQ(ps->getTexture()->getPixelsHigh(), 8);
    ps->setPosition(Vec2(0, 0));
    layer->addChild(ps);
    // Radius mode: born at radius 100, shrinking to 0 over a 1 s life (the first one in frame 2).
    h.step(2);
    ASSERT_GT(ps->getParticleCount(), 0);
    const Vec2 first = ps->getParticles().front().pos;
    EXPECT_NEAR(first.length(), 100.f * (1.f - 1.f / 60.f), 0.5f);
    h.advance(0.5);
    // The first particle is the oldest one still alive in the pool order only until one dies; pick
    // by age instead: every particle's radius is 100 * its remaining life.
    for (const auto& p : ps->getParticles()) EXPECT_NEAR(p.pos.length(), 100.f * p.timeToLive, 0.5f);
    // A second emitter from the same file reuses the decoded texture.
    auto* again = ParticleSystemQuad::create("orbit.plist");
    EXPECT_EQ(again->getTexture(), ps->getTexture());
}

TEST(ParticleBlend, PlistFactorsMapToPremultipliedOnes) {
    struct Case {
        uint32_t src, dst, wantSrc, wantDst;
    };
    const Case cases[] = {
        {blend::SRC_ALPHA, blend::ONE_MINUS_SRC_ALPHA, blend::ONE, blend::ONE_MINUS_SRC_ALPHA}, // normal
        {blend::SRC_ALPHA, blend::ONE, blend::ONE, blend::ONE},                                 // additive
        {blend::ONE, blend::ONE_MINUS_SRC_ALPHA, blend::ONE, blend::ONE_MINUS_SRC_ALPHA},       // already pma
        {blend::ONE, blend::ONE, blend::ONE, blend::ONE},
        {blend::DST_COLOR, blend::ONE_MINUS_SRC_ALPHA, blend::DST_COLOR, blend::ONE_MINUS_SRC_ALPHA},
    };
    for (const Case& c : cases) {
        const BlendFunc f = particleBlendForPremultiplied(c.src, c.dst);
        EXPECT_EQ(f.src, c.wantSrc) << c.src << "," << c.dst;
        EXPECT_EQ(f.dst, c.wantDst) << c.src << "," << c.dst;
    }
}

TEST_F(Particles, AdditiveFileDrawsPremultipliedColours) {
    auto* ps = ParticleSystemQuad::create("burst.plist"); // SRC_ALPHA, ONE; white fading to clear
    layer->addChild(ps);
    h.advance(0.6);
    RecordingRenderer r = draw();
    ASSERT_EQ(r.calls.size(), 1u);
    EXPECT_EQ(r.calls[0].blend, (BlendFunc{blend::ONE, blend::ONE}));
    bool sawFaded = false;
    for (const QuadVertices& q : r.calls[0].quads) {
        EXPECT_EQ(q.bl.color.r, q.bl.color.a); // white, premultiplied: colour equals alpha
        if (q.bl.color.a < 200) sawFaded = true;
    }
    EXPECT_TRUE(sawFaded);
}

} // namespace
