// A burst of particles spreads as its definition says: lifetimes of 1 s +- 0.5 s die over that whole
// second (not all at one moment), and speeds of 100 +- 50 per second scatter the burst along its way
// (not one ring). One burst, straight up, on the fixed frame clock.
#include "Harness.h"
#include "engine/base/Random.h"
#include "engine/nodes/ParticleSystem.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace engine;
using harness::Harness;

namespace {

TEST(ParticleSpread, LifetimesAndSpeedsSpreadAsConfigured) {
    Harness h;
    Scene* scene = Scene::create();
    Layer* layer = Layer::create();
    scene->addChild(layer);
    h.runScene(scene);
    seedRandom(77);

    ParticleConfig c;
    c.maxParticles = 400;
    c.duration = 0.05f; // a burst of three frames
    c.emissionRate = 4000.f;
    c.life = 1.0f;
    c.lifeVar = 0.5f;
    c.angle = 90.f; // straight up
    c.speed = 100.f;
    c.speedVar = 50.f;
    c.startSize = 4.f;
    auto* ps = ParticleSystemQuad::createWithConfig(c, nullptr);
    ASSERT_NE(ps, nullptr);
    ps->setAutoRemoveOnFinish(false);
    layer->addChild(ps);
    const double start = h.now();
    h.advance(0.1);
    const int burst = ps->getParticleCount();
    ASSERT_GT(burst, 100);

    // 0.45 s on, every particle is younger than the shortest life (0.5 s).
    h.advance(start + 0.45 - h.now());
    EXPECT_EQ(ps->getParticleCount(), burst) << "particles died before 0.5 s";

    // The way up: each at its own speed, 50 to 150 per second, so the burst spans about 45 units.
    float low = 1e9f, high = -1e9f;
    for (const ParticleSystem::Particle& p : ps->getParticles()) {
        low = std::min(low, p.pos.y);
        high = std::max(high, p.pos.y);
    }
    const double age = h.now() - start;
    EXPECT_GE(low, 50.f * float(age - 0.05) - 1.f);
    EXPECT_LE(high, 150.f * float(age) + 1.f);
    EXPECT_GT(high - low, 30.f) << "the burst flies as one ring (" << low << " to " << high << ")";

    // At 1 s about half have died (lives spread evenly over 0.5 to 1.5 s), by 1.6 s all.
    h.advance(start + 1.0 - h.now());
    const double alive = double(ps->getParticleCount()) / burst;
    EXPECT_GT(alive, 0.3) << "too many died by 1 s";
    EXPECT_LT(alive, 0.7) << "too few died by 1 s";
    h.advance(start + 1.4 - h.now());
    EXPECT_GT(ps->getParticleCount(), 0) << "none lives past 1.4 s";
    h.advance(start + 1.6 - h.now());
    EXPECT_EQ(ps->getParticleCount(), 0) << "one lives past 1.5 s";
}

} // namespace
