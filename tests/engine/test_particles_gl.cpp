// The effects on real pixels (headless GL): the built-in sparkle and a plist emitter light up where
// they are, and the skeleton's attachments show their atlas regions with their blend modes.
#include "FxRecorder.h"
#include "Harness.h"
#include "Pictures.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/SkeletonAnimation.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace engine;
using harness::Harness;

namespace {

harness::Options glOptions() {
    harness::Options o = harness::glOptions(200, 200);
    o.resources = fxtest::fixtures();
    return o;
}

Color4B at(const Image& frame, int x, int y) { return Harness::pixelAt(frame, x, frame.height - 1 - y); }

// The brightest pixel in a square around (x, y), by its red + green + blue.
Color4B brightestAround(const Image& frame, int x, int y, int radius) {
    Color4B best{0, 0, 0, 0};
    for (int j = y - radius; j <= y + radius; ++j)
        for (int i = x - radius; i <= x + radius; ++i) {
            const Color4B c = at(frame, i, j);
            if (c.r + c.g + c.b > best.r + best.g + best.b) best = c;
        }
    return best;
}

TEST(ParticlesGL, DefaultSparkleLightsUpWhereItIsPlaced) {
    Harness h(glOptions());
    HARNESS_REQUIRE_GL(h);
    Scene* scene = Scene::create();
    auto* ps = ParticleSystemQuad::create();
    ps->setPosition(Vec2(60, 140));
    scene->addChild(ps);
    h.runScene(scene);
    h.step(4);
    Image frame;
    ASSERT_TRUE(h.readPixels(frame));
    if (const char* dump = std::getenv("RENDER_TEST_DUMP")) h.screenshot(std::string(dump) + "/sparkle.png");
    const Color4B glow = brightestAround(frame, 60, 140, 12);
    EXPECT_GT(glow.r, 150);
    EXPECT_GE(glow.r + 2, glow.g); // white to gold: red leads, blue trails
    EXPECT_GE(glow.g + 2, glow.b);
    const Color4B far = brightestAround(frame, 150, 40, 10);
    EXPECT_LT(far.r + far.g + far.b, 10);
}

TEST(ParticlesGL, StoppedEmitterLeavesTheFrameDark) {
    Harness h(glOptions());
    HARNESS_REQUIRE_GL(h);
    Scene* scene = Scene::create();
    auto* ps = ParticleSystemQuad::create("fountain.plist");
    ps->setPosition(Vec2(100, 60));
    scene->addChild(ps);
    ps->stopSystem();
    h.runScene(scene);
    h.step(30);
    Image frame;
    ASSERT_TRUE(h.readPixels(frame));
    const Color4B c = brightestAround(frame, 100, 80, 25);
    EXPECT_LT(c.r + c.g + c.b, 10);
    ps->resetSystem();
    h.step(30); // half a second of a fountain rising at 100 px/s
    ASSERT_TRUE(h.readPixels(frame));
    EXPECT_GT(brightestAround(frame, 100, 80, 25).r, 150);
}

TEST(SkeletonGL, AttachmentsShowTheirRegions) {
    Harness h(glOptions());
    HARNESS_REQUIRE_GL(h);
    SkeletonData::clearCache();
    Scene* scene = Scene::create();
    auto* arm = SkeletonAnimation::createWithJsonFile("arm.json", "arm.atlas");
    ASSERT_FALSE(arm->isEmpty());
    arm->setPosition(Vec2(50, 100));
    scene->addChild(arm);
    h.runScene(scene);
    h.step();
    Image frame;
    ASSERT_TRUE(h.readPixels(frame));
    if (const char* dump = std::getenv("RENDER_TEST_DUMP")) h.screenshot(std::string(dump) + "/arm.png");
    // Red region along the upper bone: x 50..100; blue (additive on black) along the lower: x 100..140.
    const Color4B red = at(frame, 75, 100), blue = at(frame, 120, 100), off = at(frame, 75, 120);
    EXPECT_GT(red.r, 200);
    EXPECT_LT(red.b, 40);
    EXPECT_GT(blue.b, 200);
    EXPECT_LT(blue.r, 40);
    EXPECT_LT(off.r + off.g + off.b, 10);
    SkeletonData::clearCache();
}

} // namespace
