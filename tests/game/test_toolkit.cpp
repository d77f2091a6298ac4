// Node helpers and custom actions: where createSprite tags its sprite, the pulse's timing, sounds that
// last exactly their action, image swaps at the end of their action (and what cancels them), and the
// instant z-order and tag changes inside sequences.
#include "GameHarness.h"

#include "toolkit/CustomActions.h"
#include "toolkit/NodeHelpers.h"

#include <gtest/gtest.h>

using namespace engine;
using harness::Harness;

namespace {

// A parent that notes the tag each child has at the moment it is added.
class WatchingParent : public Node {
public:
    static WatchingParent* create() {
        auto* p = new WatchingParent();
        p->autorelease();
        return p;
    }
    void addChild(Node* child, int z) override {
        tagsAtInsertion.push_back(child ? child->getTag() : -2);
        Node::addChild(child, z);
    }
    std::vector<int> tagsAtInsertion;
};

struct Toolkit : ::testing::Test {
    harness::TempDir art;
    Harness h{[this] {
        harness::Options o;
        o.resources = art.path();
        return o;
    }()};
    Scene* scene = nullptr;
    Node* node = nullptr;
    void SetUp() override {
        ASSERT_TRUE(game_test::writeFixturePng(art.path() + "a.png", 40, 20));
        ASSERT_TRUE(game_test::writeFixturePng(art.path() + "b.png", 30, 60));
        scene = Scene::create();
        node = Node::create();
        scene->addChild(node);
        h.runScene(scene);
    }
    uint32_t lastHandle(const std::string& file) {
        auto played = h.audio().effectsPlayed(file);
        return played.empty() ? 0u : played.back().handle;
    }
};

TEST_F(Toolkit, CreateSpriteAddsThenTags) {
    WatchingParent* parent = WatchingParent::create();
    scene->addChild(parent);
    Sprite* sprite = createSprite(parent, "a.png", Vec2(12, 34), 77, 5);
    ASSERT_NE(sprite, nullptr);
    ASSERT_EQ(parent->tagsAtInsertion.size(), 1u);
    EXPECT_EQ(parent->tagsAtInsertion[0], Node::INVALID_TAG);
    EXPECT_EQ(sprite->getTag(), 77);
    EXPECT_EQ(sprite->getParent(), parent);
    EXPECT_EQ(sprite->getLocalZOrder(), 5);
    EXPECT_EQ(sprite->getPosition(), Vec2(12, 34));
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(sprite->getScaleX(), 1.f);
    EXPECT_EQ(sprite->getOpacity(), 255);
    EXPECT_EQ(sprite->getContentSize().width, 40.f);
    EXPECT_EQ(sprite->getContentSize().height, 20.f);
}

// Missing art is an empty sprite, placed and tagged like any other, with one line that names the file;
// it has no size and takes no touch. An empty name asks for no picture and says nothing.
TEST_F(Toolkit, CreateSpriteOfAMissingFileAddsAnEmptySprite) {
    h.clearLog();
    Sprite* missing = createSprite(node, "missing.png", Vec2(1, 1), 3, 0);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->getParent(), node);
    EXPECT_EQ(missing->getTag(), 3);
    EXPECT_EQ(missing->getPosition(), Vec2(1, 1));
    EXPECT_FALSE(missing->hasTexture());
    EXPECT_EQ(missing->getContentSize().width, 0.f);
    EXPECT_FALSE(missing->getBoundingBox().containsPoint(Vec2(1, 1)));
    EXPECT_EQ(h.logLines(), (std::vector<std::string>{"image not found: missing.png"}));
    h.clearLog();
    Sprite* none = createSprite(node, "", Vec2(2, 2), 4, 0);
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(none->hasTexture());
    EXPECT_TRUE(h.logLines().empty());
    EXPECT_EQ(node->getChildrenCount(), 2u);
    EXPECT_EQ(createSprite(nullptr, "a.png", Vec2(1, 1), 3, 0), nullptr);
}

// Scale 1.1 at 0.2 s, back to 1.0 at 0.4 s, whatever the scale was before.
TEST_F(Toolkit, ScaleInOutEffectOnce) {
    node->setScale(0.5f);
    pulseOnce(node);
    h.step(12);
    EXPECT_FLOAT_EQ(node->getScaleX(), 1.1f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 1.1f);
    h.step(12);
    EXPECT_FLOAT_EQ(node->getScaleX(), 1.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(Toolkit, SoundActionPlaysWithTheGameParameters) {
    SoundAction* action = SoundAction::create("voice.mp3", 0.5f, 1);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->soundId(), 0u);
    EXPECT_EQ(action->isLooping(), 1);
    EXPECT_EQ(action->getFileName(), "voice.mp3");
    node->runAction(action);
    auto played = h.audio().effectsPlayed("voice.mp3");
    ASSERT_EQ(played.size(), 1u);
    EXPECT_TRUE(played[0].loop);
    EXPECT_EQ(played[0].pitch, 1.f);
    EXPECT_EQ(played[0].pan, 0.f);
    EXPECT_EQ(played[0].gain, 1.f);
    EXPECT_EQ(action->soundId(), played[0].handle);
    SoundAction* copy = action->clone();
    EXPECT_EQ(copy->getFileName(), "voice.mp3");
    EXPECT_EQ(copy->getDuration(), 0.5f);
    EXPECT_EQ(copy->isLooping(), 1);
    EXPECT_EQ(action->reverse()->isLooping(), 1);
}

// A 0.65 s action on a longer sound cuts it off at 0.65 s, not before, not after.
TEST_F(Toolkit, SoundActionStopsItsSoundWhenItsTimeIsUp) {
    const double start = h.now();
    node->runAction(SoundAction::create("two_seconds.mp3", 0.65f, 0));
    const uint32_t handle = lastHandle("two_seconds.mp3");
    ASSERT_NE(handle, 0u);
    h.step(38);
    EXPECT_TRUE(h.audio().isEffectPlaying(handle));
    h.step();
    EXPECT_FALSE(h.audio().isEffectPlaying(handle));
    EXPECT_NEAR(h.audio().stopTime(handle) - start, 0.65, 1.0 / 60);
    EXPECT_EQ(h.audio().stopTime(handle) - start, h.now() - start); // stopped in the frame it ended
}

// A looping sound in a sequence stops when the sequence moves on to the next action.
TEST_F(Toolkit, LoopingSoundStopsWhenItsSequenceMovesOn) {
    const double start = h.now();
    bool delayStarted = false;
    node->runAction(Sequence::create(SoundAction::create("loop.mp3", 0.5f, 1),
                                     CallFunc::create([&] { delayStarted = true; }), DelayTime::create(1.0f), nullptr));
    h.step(); // a sequence starts its first action on its first step
    const uint32_t handle = lastHandle("loop.mp3");
    ASSERT_NE(handle, 0u);
    h.step(28);
    EXPECT_TRUE(h.audio().isEffectPlaying(handle));
    h.step();
    EXPECT_TRUE(delayStarted);
    EXPECT_FALSE(h.audio().isEffectPlaying(handle));
    EXPECT_NEAR(h.audio().stopTime(handle) - start, 0.5, 1e-6);
    h.step(60);
    EXPECT_EQ(h.audio().effectsPlayed("loop.mp3").size(), 1u); // stopped once, not restarted
}

// Stopping the sequence (or all actions of the node, or leaving the scene) stops the sound with it.
TEST_F(Toolkit, StoppingTheSequenceStopsTheSound) {
    Action* seq = node->runAction(
        Sequence::create(SoundAction::create("loop.mp3", 2.f, 1), DelayTime::create(1.f), nullptr));
    h.step(10);
    const uint32_t a = lastHandle("loop.mp3");
    node->stopAction(seq);
    EXPECT_FALSE(h.audio().isEffectPlaying(a));

    node->runAction(RepeatForever::create(Sequence::create(SoundAction::create("loop.mp3", 0.5f, 1), nullptr)));
    h.step(10);
    const uint32_t b = lastHandle("loop.mp3");
    EXPECT_TRUE(h.audio().isEffectPlaying(b));
    node->stopAllActions();
    EXPECT_FALSE(h.audio().isEffectPlaying(b));
    EXPECT_EQ(h.audio().playingEffectCount(), 0u);
}

TEST_F(Toolkit, SoundActionsRepeatedForeverEachStopBeforeTheNextStarts) {
    node->runAction(RepeatForever::create(Sequence::create(SoundAction::create("tick.mp3", 0.25f, 1), nullptr)));
    h.step(61);
    auto played = h.audio().effectsPlayed("tick.mp3");
    ASSERT_EQ(played.size(), 5u);
    EXPECT_EQ(h.audio().playingEffectCount(), 1u);
    for (size_t i = 0; i + 1 < played.size(); ++i)
        EXPECT_NEAR(h.audio().stopTime(played[i].handle), played[i + 1].time, 1e-6);
}

// The new image shows from t + duration on, not a frame earlier, and stays.
TEST_F(Toolkit, ImageChangeSwapsWhenItsTimeIsUp) {
    Sprite* sprite = createSprite(node, "a.png", Vec2(0, 0), 1, 0);
    ASSERT_NE(sprite, nullptr);
    sprite->runAction(ImageChange::create("b.png", 0.2f));
    h.step(11);
    EXPECT_EQ(sprite->getContentSize().width, 40.f);
    h.step();
    EXPECT_EQ(sprite->getContentSize().width, 30.f);
    EXPECT_EQ(sprite->getContentSize().height, 60.f);
    h.step(30);
    EXPECT_EQ(sprite->getContentSize().width, 30.f);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
}

// The swap shows in the frame the next action of the sequence starts, even when the ImageChange began
// part-way into a frame, and whether the sequence was started between frames or by a timer.
TEST_F(Toolkit, SwapComesWithTheNextActionOfItsSequence) {
    for (bool fromTimer : {false, true}) {
        SCOPED_TRACE(fromTimer ? "started by a timer" : "started between frames");
        Sprite* sprite = createSprite(node, "a.png", Vec2(0, 0), 1, 0);
        ASSERT_NE(sprite, nullptr);
        uint64_t nextStarted = 0, swapped = 0;
        auto start = [&] {
            sprite->runAction(Sequence::create(DelayTime::create(0.04f), ImageChange::create("b.png", 0.2f),
                                               CallFunc::create([&] { nextStarted = h.frame(); }), nullptr));
        };
        if (fromTimer) node->scheduleOnce([&](float) { start(); }, 0.f, "start");
        else start();
        for (int i = 0; i < 40 && !swapped; ++i) {
            h.step();
            if (sprite->getContentSize().width == 30.f) swapped = h.frame();
        }
        EXPECT_NE(swapped, 0u);
        EXPECT_EQ(swapped, nextStarted);
        sprite->removeFromParent();
    }
}

TEST_F(Toolkit, TwoImageChangesRepeatedForeverFlipEveryTenthOfASecond) {
    Sprite* sprite = createSprite(node, "a.png", Vec2(0, 0), 1, 0);
    ASSERT_NE(sprite, nullptr);
    sprite->runAction(RepeatForever::create(
        Sequence::create(ImageChange::create("b.png", 0.1f), ImageChange::create("a.png", 0.1f), nullptr)));
    std::vector<float> widths;
    for (int i = 0; i < 8; ++i) {
        h.step(5);
        widths.push_back(sprite->getContentSize().width);
        h.step();
        widths.push_back(sprite->getContentSize().width);
    }
    const std::vector<float> expected = {40, 30, 30, 40, 40, 30, 30, 40, 40, 30, 30, 40, 40, 30, 30, 40};
    EXPECT_EQ(widths, expected);
}

TEST_F(Toolkit, StoppingOnlyTheSequenceLeavesTheSwapPending) {
    Sprite* sprite = createSprite(node, "a.png", Vec2(0, 0), 1, 0);
    Action* seq = sprite->runAction(
        Sequence::create(ImageChange::create("b.png", 0.5f), DelayTime::create(1.f), nullptr));
    h.step(6);
    sprite->stopAction(seq);
    h.step(23);
    EXPECT_EQ(sprite->getContentSize().width, 40.f);
    h.step();
    EXPECT_EQ(sprite->getContentSize().width, 30.f);
}

TEST_F(Toolkit, StoppingAllActionsCancelsTheSwap) {
    Sprite* sprite = createSprite(node, "a.png", Vec2(0, 0), 1, 0);
    sprite->runAction(Sequence::create(ImageChange::create("b.png", 0.5f), DelayTime::create(1.f), nullptr));
    h.step(6);
    sprite->stopAllActions();
    h.step(60);
    EXPECT_EQ(sprite->getContentSize().width, 40.f);
}

TEST_F(Toolkit, ImageChangeToAMissingImageKeepsTheOldOne) {
    Sprite* sprite = createSprite(node, "a.png", Vec2(0, 0), 1, 0);
    sprite->runAction(ImageChange::create("missing.png", 0.1f));
    h.step(20);
    EXPECT_EQ(sprite->getContentSize().width, 40.f);
    EXPECT_TRUE(sprite->hasTexture());
    ImageChange* copy = ImageChange::create("b.png", 0.3f)->clone();
    EXPECT_EQ(copy->getFileName(), "b.png");
    EXPECT_EQ(copy->getDuration(), 0.3f);
}

// Z-order and tag changes take no time: the action after them starts in the same frame.
TEST_F(Toolkit, ZorderAndTagChangesTakeNoTime) {
    Node* other = Node::create();
    node->addChild(other, 1);
    Node* child = Node::create();
    node->addChild(child, 0);
    uint64_t changedFrame = 0;
    int tagSeen = 0, zSeen = 0;
    child->runAction(Sequence::create(ZorderLocal::create(7), TagChange::create(4321), CallFunc::create([&] {
                                          changedFrame = h.frame();
                                          tagSeen = child->getTag();
                                          zSeen = child->getLocalZOrder();
                                      }),
                                      nullptr));
    const uint64_t startFrame = h.frame() + 1;
    h.step();
    EXPECT_EQ(changedFrame, startFrame);
    EXPECT_EQ(tagSeen, 4321);
    EXPECT_EQ(zSeen, 7);
    node->sortAllChildren();
    EXPECT_EQ(node->getChildren().back(), child); // drawn above the z-order 1 sibling now
    EXPECT_EQ(ZorderLocal::create(7)->value(), 7u);
    EXPECT_EQ(TagChange::create(9)->value(), 9u);
    EXPECT_EQ(TagChange::create(9)->getDuration(), 0.f);
}

} // namespace
