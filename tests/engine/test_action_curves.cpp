// The moves the kitchen slides its tools in with, followed frame by frame: a move by (0, 500) over
// 0.5 s with back-out easing ends exactly 500 higher after overshooting by about a tenth of the way
// (the standard back curve, overshoot 1.70158, peaks at 1.0998); a plain move ends exactly on its mark
// and passes the middle at half time.
#include "Harness.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace engine;
using harness::Harness;

namespace {

// The highest the node went, frame by frame, until the move is over.
float highestDuring(Harness& h, Node* node, double seconds) {
    float highest = -1e9f;
    const double start = h.now();
    while (h.now() < start + seconds + 2 * Harness::kFrame) {
        h.step();
        highest = std::max(highest, node->getPositionY());
    }
    return highest;
}

TEST(ActionCurves, BackOutOvershootsByATenthAndEndsOnItsMark) {
    Harness h;
    Scene* scene = Scene::create();
    h.runScene(scene);
    Node* pan = Node::create();
    scene->addChild(pan);
    pan->setPosition(Vec2(420, -273));
    pan->runAction(EaseBackOut::create(MoveBy::create(0.5f, Vec2(0, 500))));
    const float highest = highestDuring(h, pan, 0.5);
    EXPECT_NEAR(pan->getPositionY(), 227.f, 0.01f);
    EXPECT_NEAR(pan->getPositionX(), 420.f, 0.01f);
    EXPECT_GT(highest, 227.f + 0.09f * 500.f) << "no overshoot";
    EXPECT_LT(highest, 227.f + 0.1f * 500.f + 0.5f) << "overshoots too far";
}

TEST(ActionCurves, PlainMovesEndOnTheirMarkAndPassTheMiddleAtHalfTime) {
    Harness h;
    Scene* scene = Scene::create();
    h.runScene(scene);
    Node* by = Node::create();
    Node* to = Node::create();
    scene->addChild(by);
    scene->addChild(to);
    by->setPosition(Vec2(1147, 626.5f));
    to->setPosition(Vec2(0, 100));
    by->runAction(MoveBy::create(0.5f, Vec2(-768, 300)));
    to->runAction(MoveTo::create(0.5f, Vec2(0, 700)));
    const double start = h.now();
    h.advance(0.25);
    ASSERT_NEAR(h.now() - start, 0.25, 1e-6);
    EXPECT_NEAR(by->getPositionX(), 1147.f - 384.f, 0.5f);
    EXPECT_NEAR(to->getPositionY(), 400.f, 0.5f);
    h.advance(0.3);
    EXPECT_NEAR(by->getPositionX(), 379.f, 0.01f);
    EXPECT_NEAR(by->getPositionY(), 926.5f, 0.01f);
    EXPECT_NEAR(to->getPositionY(), 700.f, 0.01f);
}

} // namespace
