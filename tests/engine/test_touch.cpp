// Touch dispatch: scene-graph priority, claims, swallowing, the global switch, and the view -> GL ->
// node conversion with the exact-fit policy and the compressed root layer.
#include "Harness.h"

#include <gtest/gtest.h>

using namespace engine;
using harness::Harness;

namespace {

// Nodes built here append "name:phase" strings to one shared log, so a test injects a touch
// through the harness and compares the log with the exact order it expects. The TouchTest cases
// build their node tree first, run the scene, then tap or drag. The last two tests check
// coordinates instead of the log, and start a fresh harness for each window size because the
// conversions depend on it.
struct Recorder {
    std::vector<std::string> calls;
};

// A node of `size` at `pos` with a listener that claims touches inside its box.
Node* listeningNode(Recorder& rec, const std::string& name, const Vec2& pos, float size, bool swallow,
                    bool claim = true) {
    Node* n = Node::create();
    n->setContentSize(Size(size, size));
    n->setPosition(pos);
    auto* l = EventListenerTouchOneByOne::create();
    l->setSwallowTouches(swallow);
    // The log and the node are captured by reference and pointer, so both must be alive whenever a
    // touch is dispatched; the name is copied.
    l->onTouchBegan = [&rec, name, n, claim](Touch* t, Event*) {
        // The box test runs in the node's own space, so it holds wherever the node sits under its
        // parents.
        const Vec2 p = n->convertToNodeSpace(t->getLocation());
        const bool inside = Rect(Vec2::ZERO, n->getContentSize()).containsPoint(p);
        // Logged before the decision, so a "began" entry means the listener was asked, not that it
        // claimed the touch.
        rec.calls.push_back(name + ":began");
        return claim && inside;
    };
    l->onTouchMoved = [&rec, name](Touch*, Event*) { rec.calls.push_back(name + ":moved"); };
    l->onTouchEnded = [&rec, name](Touch*, Event*) { rec.calls.push_back(name + ":ended"); };
    n->getEventDispatcher().addEventListenerWithSceneGraphPriority(l, n);
    return n;
}

// The harness is a member, so it is built before SetUp creates the scene. Each test fills the
// scene and runs it itself.
struct TouchTest : ::testing::Test {
    Harness h;
    Scene* scene = nullptr;
    Recorder rec;
    void SetUp() override { scene = Scene::create(); }
};

TEST_F(TouchTest, ChildAboveParentAndHigherZOrderAreAskedFirst) {
    // None of the four claims or swallows, so one tap passes through them all and logs the
    // complete asking order.
    Node* parent = listeningNode(rec, "parent", Vec2(0, 0), 768, false, false);
    Node* low = listeningNode(rec, "low", Vec2(0, 0), 200, false, false);
    Node* high = listeningNode(rec, "high", Vec2(0, 0), 200, false, false);
    Node* below = listeningNode(rec, "below", Vec2(0, 0), 200, false, false);
    // The children arrive as high, low, below, and their listeners were registered in yet another
    // order, so only z-order explains the result. The child at -1 lies behind its parent and is
    // asked after it.
    parent->addChild(high, 5);
    parent->addChild(low, 1);
    parent->addChild(below, -1);
    scene->addChild(parent);
    h.runScene(scene);
    h.tap(scene, Vec2(50, 50));
    const std::vector<std::string> expected = {"high:began", "low:began", "parent:began", "below:began"};
    EXPECT_EQ(rec.calls, expected);
}

TEST_F(TouchTest, EqualZOrderGoesByArrivalAndReorderMovesToTheTop) {
    Node* a = listeningNode(rec, "a", Vec2(0, 0), 100, false, false);
    Node* b = listeningNode(rec, "b", Vec2(0, 0), 100, false, false);
    scene->addChild(a, 0);
    scene->addChild(b, 0);
    h.runScene(scene);
    h.tap(scene, Vec2(10, 10));
    // Both have z-order 0; b was added later, lies on top and is asked first.
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"b:began", "a:began"}));
    rec.calls.clear();
    a->setLocalZOrder(0); // a re-ordered node comes last among its equals, so on top
    h.tap(scene, Vec2(10, 10));
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"a:began", "b:began"}));
}

TEST_F(TouchTest, ClaimedTouchMovesAndEndsGoOnlyToTheClaimer) {
    Node* top = listeningNode(rec, "top", Vec2(0, 0), 100, false);
    Node* under = listeningNode(rec, "under", Vec2(0, 0), 768, false);
    scene->addChild(under, 0);
    scene->addChild(top, 1);
    h.runScene(scene);
    // Starts outside `top`: only `under` claims, and it alone hears the rest even over `top`.
    h.drag(scene, Vec2(300, 300), Vec2(50, 50), 2);
    // The touch starts at (300, 300), outside the 100-unit box of `top`, which is asked but
    // refuses. The two drag steps give two "moved" entries, and ending at (50, 50) inside `top`
    // does not bring it back in.
    const std::vector<std::string> expected = {"top:began", "under:began", "under:moved", "under:moved", "under:ended"};
    EXPECT_EQ(rec.calls, expected);
}

TEST_F(TouchTest, SwallowedTouchGoesNoFurtherButAnUnclaimedOneDoes) {
    Node* top = listeningNode(rec, "top", Vec2(0, 0), 100, true);
    Node* under = listeningNode(rec, "under", Vec2(0, 0), 768, false);
    scene->addChild(under, 0);
    scene->addChild(top, 1);
    h.runScene(scene);
    h.tap(scene, Vec2(50, 50));
    // `under` would have claimed this point too; its absence shows that a claim by a swallowing
    // listener stops the search.
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"top:began", "top:ended"}));
    rec.calls.clear();
    h.tap(scene, Vec2(400, 400)); // outside top: not claimed, so not swallowed
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"top:began", "under:began", "under:ended"}));
}

TEST_F(TouchTest, NothingArrivesWhileDispatchIsDisabled) {
    scene->addChild(listeningNode(rec, "n", Vec2(0, 0), 768, false));
    h.runScene(scene);
    Director::getInstance().getEventDispatcher().setEnabled(false);
    h.tap(scene, Vec2(50, 50));
    EXPECT_TRUE(rec.calls.empty());
    Director::getInstance().getEventDispatcher().setEnabled(true);
    h.tap(scene, Vec2(50, 50));
    // One "began" and one "ended". The same tap now arriving shows that the earlier silence came
    // from the switch and not from the setup.
    EXPECT_EQ(rec.calls.size(), 2u);
}

TEST_F(TouchTest, ListenersOfNodesOutsideTheRunningSceneAreSkipped) {
    Node* detached = listeningNode(rec, "detached", Vec2(0, 0), 768, false);
    Node* keep = Node::create();
    keep->addChild(detached); // never added to the scene
    scene->addChild(listeningNode(rec, "live", Vec2(0, 0), 768, false));
    h.runScene(scene);
    h.tap(scene, Vec2(50, 50));
    // `detached` covers the same area and would claim, and neither node swallows, so it would show
    // up here if it were asked.
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"live:began", "live:ended"}));
}

// Exact fit: the design rectangle covers the whole window, each axis by its own factor.
TEST(ExactFit, ViewPointsMapToDesignUnits) {
    // The window size in pixels, the design size, and one point in both systems. View y runs down
    // from the top edge, GL y runs up from the bottom edge.
    struct Row {
        int w, h;
        float dw, dh;
        Vec2 view, gl;
    };
    // For 576 x 768, view x 288 becomes 288 * 768 / 576 = 384. For 1080 x 1920, one design unit is
    // 1920 / 1024 = 1.875 pixels high, so view y 1918.125 is 1.875 above the bottom and gives GL y
    // 1.
    const Row rows[] = {
        {576, 768, 768, 1024, {288, 384}, {384, 512}},   {576, 768, 768, 1024, {0, 768}, {0, 0}},
        {576, 768, 768, 1024, {576, 0}, {768, 1024}},    {1080, 1920, 768, 1024, {540, 960}, {384, 512}},
        {1080, 1920, 768, 1024, {1080, 1920}, {768, 0}}, {1080, 1920, 768, 1024, {0, 1918.125f}, {0, 1}},
        {1024, 768, 1024, 768, {1024, 0}, {1024, 768}},
    };
    for (const Row& r : rows) {
        harness::Options o;
        o.width = r.w;
        o.height = r.h;
        o.designWidth = r.dw;
        o.designHeight = r.dh;
        Harness h(o);
        const Vec2 gl = Director::getInstance().convertToGL(r.view);
        EXPECT_NEAR(gl.x, r.gl.x, 1e-3) << r.w << "x" << r.h;
        EXPECT_NEAR(gl.y, r.gl.y, 1e-3) << r.w << "x" << r.h;
        // The way back must return the starting point, so the two conversions are inverses.
        const Vec2 back = Director::getInstance().convertToUI(gl);
        EXPECT_NEAR(back.x, r.view.x, 1e-3);
        EXPECT_NEAR(back.y, r.view.y, 1e-3);
        // The reported size is in design units, whatever the window measures.
        EXPECT_EQ(Director::getInstance().getWinSize(), Size(r.dw, r.dh));
    }
}

// A full-screen layer drawn at y-scale 0.75 about the screen centre: touches convert back into its
// own coordinates.
TEST(CompressedLayer, TouchesConvertIntoLayerCoordinates) {
    for (auto [w, hgt] : {std::pair{768, 1024}, std::pair{576, 768}, std::pair{1080, 1920}}) {
        harness::Options o;
        o.width = w;
        o.height = hgt;
        Harness h(o);
        Scene* scene = Scene::create();
        Layer* layer = Layer::create();
        scene->addChild(layer);
        // A layer point y appears at 512 + (y - 512) * 0.75, so the layer's own 0..1024 covers
        // only 128..896 on screen. Touches in the bands above and below convert to values outside
        // 0..1024.
        layer->setScaleY(0.75f);
        std::vector<Vec2> seen;
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [&](Touch* t, Event*) {
            seen.push_back(layer->convertToNodeSpace(t->getLocation()));
            // The point is noted but the touch is refused, so each touch adds exactly one entry.
            return false;
        };
        layer->getEventDispatcher().addEventListenerWithSceneGraphPriority(l, layer);
        h.runScene(scene);
        // Pixels per design unit on each axis, to place the touches at the same design points in
        // every window.
        const float sx = float(w) / 768.f, sy = float(hgt) / 1024.f;
        h.view().queueTouch(TouchInput::Phase::Began, 0, Vec2(384 * sx, 512 * sy)); // screen centre
        h.step();
        // A second id, as the first touch has not been lifted.
        h.view().queueTouch(TouchInput::Phase::Began, 1, Vec2(384 * sx, (1024 - 2) * sy)); // 2 above the bottom
        h.step();
        // Stops the test here on a wrong count, since the lines below index both entries.
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_NEAR(seen[0].x, 384.f, 1e-3);
        EXPECT_NEAR(seen[0].y, 512.f, 1e-3);
        // 2 above the bottom is 510 below the centre; 510 / 0.75 = 680, and 512 - 680 = -168.
        EXPECT_NEAR(seen[1].y, -168.f, 1e-3);
        // The harness's own conversion agrees: a tap at layer (100, -168) lands there.
        seen.clear();
        h.tap(layer, Vec2(100, -168), 3);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_NEAR(seen[0].x, 100.f, 1e-3);
        EXPECT_NEAR(seen[0].y, -168.f, 1e-3);
    }
}

} // namespace
