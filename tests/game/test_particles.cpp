// addParticle with the shipped emitter files: placement, a stopped emitter that waits for a reset, a
// finite emitter that removes itself, and bad files that add nothing.
#include "GameHarness.h"

#include "toolkit/NodeHelpers.h"

#include <gtest/gtest.h>

#include "engine/nodes/ParticleSystem.h"

using namespace engine;

namespace {

struct Particles : ::testing::Test {
    harness::Harness h; // the repository's Resources/
    Scene* scene = nullptr;
    Node* layer = nullptr;
    void SetUp() override {
        scene = Scene::create();
        layer = Node::create();
        scene->addChild(layer);
        h.runScene(scene);
    }
};

TEST_F(Particles, PlacesARunningEmitter) {
    ParticleSystemQuad* sparkles = addParticle(layer, "Bgspark.plist", Vec2(384, 512), false, false, 4);
    ASSERT_NE(sparkles, nullptr);
    EXPECT_EQ(sparkles->getParent(), layer);
    EXPECT_EQ(sparkles->getPosition(), Vec2(384, 512));
    EXPECT_EQ(sparkles->getLocalZOrder(), 4);
    EXPECT_FALSE(sparkles->isAutoRemoveOnFinish());
    h.advance(1.0);
    EXPECT_TRUE(sparkles->isActive());
    EXPECT_GT(sparkles->getParticleCount(), 0);
}

TEST_F(Particles, StoppedEmitterShowsNothingUntilReset) {
    ParticleSystemQuad* dust = addParticle(layer, "florPartical.plist", Vec2(100, 100), true, false, 0);
    ASSERT_NE(dust, nullptr);
    h.advance(1.0);
    EXPECT_FALSE(dust->isActive());
    EXPECT_EQ(dust->getParticleCount(), 0);
    EXPECT_EQ(dust->getParent(), layer); // waits in the tree
    dust->resetSystem();
    h.advance(0.5);
    EXPECT_GT(dust->getParticleCount(), 0);
}

// A finite burst with auto-remove leaves its parent once its last particle has died.
TEST_F(Particles, FiniteEmitterRemovesItself) {
    ParticleSystemQuad* stars = addParticle(layer, "starParticle1.plist", Vec2(200, 300), false, true, 0);
    ASSERT_NE(stars, nullptr);
    EXPECT_TRUE(stars->isAutoRemoveOnFinish());
    h.advance(0.5);
    EXPECT_EQ(layer->getChildrenCount(), 1u);
    h.advance(3.0);
    EXPECT_EQ(layer->getChildrenCount(), 0u);
}

TEST_F(Particles, BadFilesAddNothing) {
    harness::TempDir dir;
    const std::string broken = dir.path() + "broken.plist";
    const char junk[] = "<?xml version=\"1.0\"?><plist><dict><key>maxParticles";
    ASSERT_TRUE(FileUtils::writeFileAtomically(broken, junk, sizeof junk - 1));
    EXPECT_EQ(addParticle(layer, broken.c_str(), Vec2(0, 0), false, false, 0), nullptr);
    EXPECT_EQ(addParticle(layer, "missing.plist", Vec2(0, 0), false, false, 0), nullptr);
    EXPECT_EQ(addParticle(nullptr, "Bgspark.plist", Vec2(0, 0), false, false, 0), nullptr);
    EXPECT_EQ(layer->getChildrenCount(), 0u);
}

} // namespace
