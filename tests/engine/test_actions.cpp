// Action timing on the fixed 1/60 s frame clock.
#include "Harness.h"

#include <gtest/gtest.h>

using namespace engine;
using harness::Harness;

namespace {

// Each test gets a fresh scene holding one node, already running in the harness before the test
// body starts. The tests start actions on that node between frames, move the clock on by whole
// frames or by seconds, then check the node's position, the times its callbacks ran or how many
// actions are left.
struct Fixture : ::testing::Test {
    Harness h;
    Scene* scene = nullptr;
    Node* node = nullptr;
    void SetUp() override {
        scene = Scene::create();
        node = Node::create();
        scene->addChild(node);
        h.runScene(scene);
    }
};

using ActionTiming = Fixture;

// An action run between frames starts at the time of the frame just drawn (h.now()).
TEST_F(ActionTiming, ZeroLengthActionInSequenceTakesNoFrame) {
    // Zero stands for a callback that did not run. Without the check against it, the equality
    // below would also hold if neither had run.
    uint64_t firstFrame = 0, secondFrame = 0;
    node->runAction(Sequence::create(CallFunc::create([&] { firstFrame = h.frame(); }),
                                     CallFunc::create([&] { secondFrame = h.frame(); }), nullptr));
    h.step();
    EXPECT_NE(firstFrame, 0u);
    EXPECT_EQ(secondFrame, firstFrame);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTiming, ZeroLengthDelayDoesNotDelayTheMoveAfterIt) {
    node->runAction(Sequence::create(DelayTime::create(0.f), MoveTo::create(0.5f, Vec2(30, 0)), nullptr));
    h.step(15); // a quarter second
    // 15 frames of 1/60 s are half of the 0.5 s move, so x is half of 30. A frame lost to the
    // empty delay would leave it at 14.
    EXPECT_NEAR(node->getPositionX(), 15.f, 1e-3);
    h.step(15);
    EXPECT_FLOAT_EQ(node->getPositionX(), 30.f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// An interval action started at frame time T ends in the first frame at or after T + duration.
TEST_F(ActionTiming, IntervalActionsEndExactlyOnTime) {
    struct Row {
        float duration;
        int frames;
    };
    // Frames are duration times 60, so 0.65 s gives 39.
    const Row rows[] = {{0.1f, 6}, {0.5f, 30}, {1.0f, 60}, {1.5f, 90}, {6.0f, 360}, {0.65f, 39}};
    for (const Row& row : rows) {
        bool done = false;
        node->runAction(
            Sequence::create(DelayTime::create(row.duration), CallFunc::create([&] { done = true; }), nullptr));
        // Steps one frame short of the end: for 0.1 s, five frames must pass with the callback
        // silent and the sixth must run it.
        for (int f = 1; f < row.frames; ++f) {
            h.step();
            ASSERT_FALSE(done) << row.duration << " s ended early, at frame " << f;
        }
        h.step();
        EXPECT_TRUE(done) << row.duration << " s did not end at frame " << row.frames;
        // If the row failed, its sequence may still be running, and its callback refers to a flag
        // that dies with this pass of the loop.
        node->stopAllActions();
    }
}

TEST_F(ActionTiming, RepeatForeverOfTwoShortActionsFlipsEveryTenth) {
    std::vector<double> flips;
    auto* a = Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { flips.push_back(h.now()); }), nullptr);
    auto* b = Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { flips.push_back(h.now()); }), nullptr);
    const double t0 = h.now();
    node->runAction(RepeatForever::create(Sequence::create(a, b, nullptr)));
    h.advance(1.0);
    // The tenth flip is due right at 1.0 s, so one more frame keeps rounding from leaving it out.
    h.step();
    ASSERT_GE(flips.size(), 10u);
    // Times are measured from the start, so lateness carried over from one repeat to the next
    // would add up and show.
    for (size_t i = 0; i < 10; ++i) EXPECT_NEAR(flips[i] - t0, 0.1 * double(i + 1), 1e-4) << "flip " << i;
}

TEST_F(ActionTiming, EasedMovesLandOnTheirTargets) {
    const Vec2 target(200, -50);
    using Make = std::function<ActionInterval*(ActionInterval*)>;
    const std::vector<std::pair<const char*, Make>> rows = {
        {"sine out", [](ActionInterval* a) { return EaseSineOut::create(a); }},
        {"sine in", [](ActionInterval* a) { return EaseSineIn::create(a); }},
        {"back out", [](ActionInterval* a) { return EaseBackOut::create(a); }},
        {"back in", [](ActionInterval* a) { return EaseBackIn::create(a); }},
        {"back in-out", [](ActionInterval* a) { return EaseBackInOut::create(a); }},
        {"elastic out", [](ActionInterval* a) { return EaseElasticOut::create(a, 0.3f); }},
        {"ease out 0.5", [](ActionInterval* a) { return EaseOut::create(a, 0.5f); }},
    };
    for (auto& [name, make] : rows) {
        // Back to the start, or a move that did nothing would pass on the position left by the row
        // before.
        node->setPosition(Vec2::ZERO);
        node->runAction(make(MoveTo::create(0.5f, target)));
        h.advance(0.6);
        EXPECT_EQ(node->getPosition(), target) << name;
    }
}

} // namespace
