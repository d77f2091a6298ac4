// Covers over a scene's layer: a layer is covered from the moment a cover is put on it until that cover
// leaves it (taken off, or gone with its scene), and only that layer is.
#include "GameHarness.h"

#include "toolkit/Covering.h"
#include "toolkit/SavePopup.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct Covers : ::testing::Test {
    harness::Harness h;
    Scene* scene = nullptr;
    Layer* layer = nullptr;
    Layer* other = nullptr;
    void SetUp() override {
        scene = Scene::create();
        layer = Layer::create();
        other = Layer::create();
        scene->addChild(layer);
        scene->addChild(other);
        h.runScene(scene);
    }
};

TEST_F(Covers, ALayerIsCoveredWhileItsCoverStandsOnIt) {
    EXPECT_FALSE(isLayerCovered(layer));
    EXPECT_EQ(coverOn(layer), nullptr);
    CoveringLayer* cover = CoveringLayer::create();
    cover->coverLayer(layer, 1111);
    EXPECT_TRUE(isLayerCovered(layer));
    EXPECT_EQ(coverOn(layer), cover);
    EXPECT_EQ(cover->getParent(), layer);
    EXPECT_EQ(cover->getLocalZOrder(), 1111);
    // Neither its neighbour, its scene nor the cover itself is covered.
    EXPECT_FALSE(isLayerCovered(other));
    EXPECT_FALSE(isLayerCovered(scene));
    EXPECT_FALSE(isLayerCovered(cover));
    EXPECT_FALSE(isLayerCovered(nullptr));
    h.step();
    EXPECT_TRUE(isLayerCovered(layer)) << "a frame later";

    // Taken off: uncovered at once, and the cover kept elsewhere by a plain child add covers nothing.
    RefPtr<CoveringLayer> kept(cover);
    cover->removeFromParent();
    EXPECT_FALSE(isLayerCovered(layer));
    other->addChild(cover);
    EXPECT_FALSE(isLayerCovered(other));
    EXPECT_FALSE(isLayerCovered(layer));
    // Put on the other layer, it covers that one only.
    cover->removeFromParent();
    cover->coverLayer(other, 1);
    EXPECT_TRUE(isLayerCovered(other));
    EXPECT_FALSE(isLayerCovered(layer));
}

TEST_F(Covers, ACoverGoneWithItsNodesUncovers) {
    {
        CoveringLayer* cover = CoveringLayer::create();
        cover->coverLayer(layer, 1);
        ASSERT_TRUE(isLayerCovered(layer));
        layer->removeAllChildren(); // the only reference goes: the cover is destroyed
    }
    h.step();
    EXPECT_FALSE(isLayerCovered(layer));
    EXPECT_EQ(coverOn(layer), nullptr);
    // A fresh cover on a fresh layer counts as any does.
    Layer* fresh = Layer::create();
    scene->addChild(fresh);
    CoveringLayer* next = CoveringLayer::create();
    next->coverLayer(fresh, 1);
    EXPECT_TRUE(isLayerCovered(fresh));
    EXPECT_FALSE(isLayerCovered(layer));
}

// Two covers on one layer (a notice over a notice): the last one put there is the one on top; taken
// off, the first covers again.
TEST_F(Covers, TheLastCoverIsOnTop) {
    SavePopup* first = SavePopup::create(SavePopup::Outcome::Saved);
    ASSERT_NE(first, nullptr);
    first->coverLayer(layer, 1);
    CoveringLayer* second = CoveringLayer::create();
    second->coverLayer(layer, 2);
    EXPECT_EQ(coverOn(layer), second);
    EXPECT_EQ(coverOn<SavePopup>(layer), nullptr) << "the one on top is not a saved notice";
    second->removeFromParent();
    EXPECT_EQ(coverOn(layer), first);
    EXPECT_EQ(coverOn<SavePopup>(layer), first);
}

// The saved notice covers while it fades out after its close press, and not once it has gone.
TEST_F(Covers, AClosingNoticeCoversUntilItHasGone) {
    SavePopup* popup = SavePopup::create(SavePopup::Outcome::Saved);
    ASSERT_NE(popup, nullptr);
    popup->coverLayer(layer, 1111);
    h.step();
    EXPECT_FALSE(popup->isClosing());
    h.tapNode(popup->closeButton());
    EXPECT_TRUE(popup->isClosing());
    EXPECT_TRUE(isLayerCovered(layer)) << "still fading";
    EXPECT_TRUE(h.stepUntil([&] { return !isLayerCovered(layer); }, 30)) << "gone after its 0.1 s fade";
}

} // namespace
