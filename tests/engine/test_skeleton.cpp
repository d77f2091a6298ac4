// Skeletal animation: poses sampled at chosen times (linear, stepped and bezier keys, slot colour and
// attachment keys), world transforms through the bone hierarchy, once-only against looping tracks,
// the shared data cache, both skin layouts, the quads submitted in slot order.
#include "FxRecorder.h"
#include "Harness.h"
#include "engine/nodes/SkeletonAnimation.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;
using fxtest::RecordingRenderer;
using harness::Harness;

namespace {

harness::Options fixtureOptions() {
    harness::Options o;
    o.resources = fxtest::fixtures();
    return o;
}

struct Skeleton : ::testing::Test {
    Harness h{fixtureOptions()};
    Scene* scene = nullptr;
    void SetUp() override {
        SkeletonData::clearCache();
        scene = Scene::create();
        h.runScene(scene);
    }
    void TearDown() override { SkeletonData::clearCache(); }
    SkeletonAnimation* makeArm(const char* json = "arm.json", const char* atlas = "arm.atlas") {
        auto* node = SkeletonAnimation::createWithJsonFile(json, atlas);
        scene->addChild(node);
        return node;
    }
};

// Expected values come from the keys in tests/fixtures/fx/arm.json; the bezier values were computed
// independently for the handles [0.25, 0, 0.75, 1].
TEST_F(Skeleton, AnimationMatchesItsKeysAtSampledTimes) {
    struct Sample {
        int frames;                  // since setAnimation
        float upperRotation;         // linear 0 -> 90 over 1 s
        Vec2 lowerOffset;            // stepped (0, 0) until 1 s, then (20, 10)
        float rootScale;             // 1 -> 2 on the bezier
        float lowerAlpha;            // slot colour alpha 1 -> 0, linear
        const char* upperAttachment; // "red", none from 0.5 s, "red" again from 0.75 s
    };
    const Sample samples[] = {
        {0, 0.f, {0, 0}, 1.f, 1.f, "red"},       {15, 22.5f, {0, 0}, 1.182356f, 0.75f, "red"},
        {36, 54.f, {0, 0}, 1.632387f, 0.4f, ""}, {48, 72.f, {0, 0}, 1.871964f, 0.2f, "red"},
        {66, 90.f, {20, 10}, 2.f, 0.f, "red"}, // past the end of a once-only animation: the last pose
    };
    SkeletonAnimation* arm = makeArm();
    ASSERT_FALSE(arm->isEmpty());
    ASSERT_TRUE(arm->setAnimation(0, "wave", false));
    int done = 0;
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.frames);
        h.step(s.frames - done);
        done = s.frames;
        const auto* upper = arm->findBone("upper");
        const auto* lower = arm->findBone("lower");
        const auto* root = arm->findBone("root");
        ASSERT_TRUE(upper && lower && root);
        EXPECT_NEAR(upper->rotation, s.upperRotation, 1e-3);
        EXPECT_NEAR(lower->x, 50.f + s.lowerOffset.x, 1e-3); // setup x is 50
        EXPECT_NEAR(lower->y, s.lowerOffset.y, 1e-3);
        EXPECT_NEAR(root->scaleX, s.rootScale, 1e-3);
        EXPECT_NEAR(root->scaleY, s.rootScale, 1e-3);
        EXPECT_NEAR(arm->findSlot("s_lower")->color.a, s.lowerAlpha, 1e-3);
        EXPECT_NEAR(arm->findSlot("s_lower")->color.g, s.lowerAlpha, 1e-3);
        EXPECT_EQ(arm->getSlotAttachment("s_upper"), s.upperAttachment);

        // World transforms: the lower bone hangs off the end of the upper one, through the root's scale.
        const float r = degreesToRadians(s.upperRotation);
        const float lx = 50.f + s.lowerOffset.x, ly = s.lowerOffset.y;
        EXPECT_NEAR(lower->worldX, s.rootScale * (std::cos(r) * lx - std::sin(r) * ly), 1e-2);
        EXPECT_NEAR(lower->worldY, s.rootScale * (std::sin(r) * lx + std::cos(r) * ly), 1e-2);
    }
    EXPECT_TRUE(arm->isTrackComplete(0));
}

TEST_F(Skeleton, OnceHoldsItsLastPoseLoopWraps) {
    SkeletonAnimation* once = makeArm();
    SkeletonAnimation* looping = makeArm();
    int onceEnds = 0, loopEnds = 0;
    once->setCompleteListener([&](int, const std::string& name) {
        EXPECT_EQ(name, "spin");
        ++onceEnds;
    });
    looping->setCompleteListener([&](int, const std::string&) { ++loopEnds; });
    once->setAnimation(0, "spin", false);
    looping->setAnimation(0, "spin", true);
    h.step(90); // 1.5 s into a 1 s animation
    EXPECT_NEAR(once->findBone("upper")->rotation, 90.f, 1e-3);
    EXPECT_NEAR(looping->findBone("upper")->rotation, 45.f, 1e-2);
    EXPECT_TRUE(once->isTrackComplete(0));
    EXPECT_FALSE(looping->isTrackComplete(0));
    h.step(60);
    EXPECT_NEAR(once->findBone("upper")->rotation, 90.f, 1e-3);
    EXPECT_NEAR(looping->findBone("upper")->rotation, 45.f, 1e-2);
    EXPECT_EQ(onceEnds, 1);
    EXPECT_EQ(loopEnds, 2);
    // Replaying a once-only animation starts it over.
    once->setAnimation(0, "spin", false);
    EXPECT_NEAR(once->findBone("upper")->rotation, 0.f, 1e-3);
    EXPECT_FALSE(once->isTrackComplete(0));
}

TEST_F(Skeleton, NodesFromOneFileShareDataParsedOnce) {
    SkeletonAnimation* a = makeArm();
    SkeletonAnimation* b = makeArm();
    ASSERT_FALSE(a->isEmpty());
    EXPECT_EQ(a->getSkeletonData(), b->getSkeletonData());
    EXPECT_EQ(SkeletonData::parseCount("arm.json"), 1u);
    EXPECT_EQ(SkeletonData::parseCount("arm.atlas"), 1u);
    // Later scenes, after the texture cache was emptied, still get the same data and can draw it.
    a->removeFromParent();
    b->removeFromParent();
    h.step(2);
    TextureCache::getInstance().removeAllTextures();
    TextureCache::getInstance().removeUnusedTextures();
    SkeletonAnimation* c = makeArm();
    EXPECT_EQ(SkeletonData::parseCount("arm.json"), 1u);
    RecordingRenderer r;
    scene->visit(r, AffineTransform::IDENTITY);
    EXPECT_EQ(r.quadCount(), 2u);
    EXPECT_FALSE(c->isEmpty());
    // The two poses are independent.
    SkeletonAnimation* d = makeArm();
    c->setAnimation(0, "spin", false);
    h.step(30);
    EXPECT_NEAR(c->findBone("upper")->rotation, 45.f, 1e-2);
    EXPECT_NEAR(d->findBone("upper")->rotation, 0.f, 1e-6);
}

TEST_F(Skeleton, BothSkinLayoutsDrawTheSameQuadsInSlotOrder) {
    struct Case {
        const char* json;
        const char* atlas;
        bool blueRotated;
    };
    const Case cases[] = {{"arm.json", "arm.atlas", false}, {"arm4.json", "arm4.atlas", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        SkeletonAnimation* arm = makeArm(c.json, c.atlas);
        ASSERT_FALSE(arm->isEmpty());
        arm->setPosition(Vec2(100, 100));
        RecordingRenderer r;
        arm->visit(r, AffineTransform::IDENTITY);
        // s_upper (normal) then s_lower (additive): two runs because the blend changes.
        ASSERT_EQ(r.calls.size(), 2u);
        EXPECT_EQ(r.calls[0].blend, BlendFunc::ALPHA_PREMULTIPLIED);
        EXPECT_EQ(r.calls[1].blend, (BlendFunc{blend::ONE, blend::ONE}));
        ASSERT_EQ(r.calls[0].quads.size(), 1u);
        ASSERT_EQ(r.calls[1].quads.size(), 1u);
        ASSERT_NE(r.calls[0].texture, nullptr);
        EXPECT_EQ(r.calls[0].texture->getPixelsWide(), 64);
        // "red": 50 x 10 centred 25 along the upper bone, which starts at the node's origin.
        const QuadVertices& red = r.calls[0].quads[0];
        EXPECT_NEAR(red.bl.position.x, 100.f, 1e-3);
        EXPECT_NEAR(red.bl.position.y, 95.f, 1e-3);
        EXPECT_NEAR(red.tr.position.x, 150.f, 1e-3);
        EXPECT_NEAR(red.tr.position.y, 105.f, 1e-3);
        EXPECT_NEAR(red.bl.texCoords.u, 0.f, 1e-6); // left half of the page
        EXPECT_NEAR(red.tr.texCoords.u, 0.5f, 1e-6);
        EXPECT_NEAR(red.tr.texCoords.v, 0.f, 1e-6); // v = 0 is the page's top row
        EXPECT_NEAR(red.bl.texCoords.v, 1.f, 1e-6);
        // "blue": 40 x 10 centred 20 along the lower bone, 50 further on.
        const QuadVertices& blue = r.calls[1].quads[0];
        EXPECT_NEAR(blue.bl.position.x, 150.f, 1e-3);
        EXPECT_NEAR(blue.tr.position.x, 190.f, 1e-3);
        if (c.blueRotated) {
            // Packed a quarter turn counter-clockwise: the image's bottom left is the page's bottom right.
            EXPECT_NEAR(blue.bl.texCoords.u, 1.f, 1e-6);
            EXPECT_NEAR(blue.bl.texCoords.v, 1.f, 1e-6);
            EXPECT_NEAR(blue.tl.texCoords.u, 0.5f, 1e-6);
            EXPECT_NEAR(blue.tl.texCoords.v, 1.f, 1e-6);
        } else {
            EXPECT_NEAR(blue.bl.texCoords.u, 0.5f, 1e-6);
            EXPECT_NEAR(blue.bl.texCoords.v, 1.f, 1e-6);
        }
        arm->removeFromParent();
    }
}

TEST_F(Skeleton, SlotAlphaAndNodeOpacityReachTheVertexColours) {
    SkeletonAnimation* arm = makeArm();
    arm->setAnimation(0, "wave", false);
    h.step(36); // s_lower alpha 0.4; s_upper has no attachment now
    arm->setOpacity(128);
    RecordingRenderer r;
    arm->visit(r, AffineTransform::IDENTITY);
    ASSERT_EQ(r.quadCount(), 1u);
    const Color4B c = r.calls[0].quads[0].bl.color;
    EXPECT_NEAR(c.a, 0.4 * 128, 1.5);
    EXPECT_NEAR(c.r, c.a, 1.0);       // white (red channel stays 1), premultiplied
    EXPECT_NEAR(c.g, 0.4 * c.a, 1.5); // green fades with the key
}

TEST_F(Skeleton, UnknownAnimationAndEmptyNodeAreHarmless) {
    SkeletonAnimation* arm = makeArm();
    h.clearLog();
    EXPECT_FALSE(arm->setAnimation(0, "dance", true));
    EXPECT_TRUE(h.logged("skeleton: arm.json has no animation \"dance\""));
    EXPECT_EQ(arm->getCurrentAnimationName(0), "");

    h.clearLog();
    auto* empty = SkeletonAnimation::createWithJsonFile("confetti_missing.json", "arm.atlas");
    EXPECT_TRUE(empty->isEmpty());
    EXPECT_TRUE(h.logged("skeleton: cannot load confetti_missing.json: file not found"));
    scene->addChild(empty);
    EXPECT_FALSE(empty->setAnimation(0, "bum", false));
    h.step(5);
    RecordingRenderer r;
    empty->visit(r, AffineTransform::IDENTITY);
    EXPECT_EQ(r.quadCount(), 0u);
    // A failed load is not remembered: the file may appear once the resources are unpacked.
    EXPECT_EQ(SkeletonData::parseCount("confetti_missing.json"), 0u);
}

} // namespace
