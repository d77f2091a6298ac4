// The oven: what it builds for each cake, baking each cake through taps only with the timeline on the
// frame clock, the taps that come too early or too late, the hint hand (and no hint for a step
// already done), the toolbar, and a build without its art.
#include "OvenFixture.h"

#include "workshop/CreamTable.h"
#include "workshop/CakeSelection.h"

#include <algorithm>
#include <cmath>

using namespace engine;
using namespace oven_test;

namespace {

struct CakeRow {
    int cake;
    const char* mould;
    const char* paste;
    const char* front;
    Vec2 mouldAt;
    const char* baked;
    Vec2 bakedAt;
    Vec2 flameAt; // top middle of the baked cake, in the tray
};

// Baked cakes: princess 248 x 250, brownie 304 x 164, photo 346 x 136 pixels.
const CakeRow kCakes[] = {
    {1,
     "cm_mould_princess.png",
     "cm_mould_princess_mould_paste.png",
     "cm_mould_princess_front.png",
     {261.5f, 122.f},
     "cm_baked_princess.png",
     {261.5f, 122.f},
     {261.5f, 247.f}},
    {2,
     "cm_mould_chocobrownie-.png",
     "cm_mould_chocobrownie_paste.png",
     "cm_mould_chocobrownie_front.png",
     {264.f, 93.f},
     "cm_baked_chocobrownie.png",
     {261.5f, 93.f},
     {261.5f, 175.f}},
    {3,
     "cm_mould_photo.png",
     "cm_mould_photo_paste.png",
     "cm_mould_photo_front.png",
     {265.f, 84.5f},
     "cm_baked_photo.png",
     {261.5f, 84.5f},
     {261.5f, 152.5f}},
};

void expectNear(const Vec2& got, const Vec2& want, const char* what, float tolerance = 0.01f) {
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
}

// The first sample time at which `pred` holds (negative if never).
template <typename Sample, typename Pred> double firstTime(const std::vector<Sample>& samples, Pred pred) {
    for (const Sample& s : samples)
        if (pred(s)) return s.t;
    return -1.0;
}

// Half a frame: the frame clock lands each event on one frame, so its time is exact to that.
constexpr double kHalfFrame = 0.5 / 60.0;

TEST_F(OvenTest, BuildsTheOvenForEachCake) {
    for (const CakeRow& c : kCakes) {
        SCOPED_TRACE(c.cake);
        start(c.cake);
        // The batter kitchen left input off; the build switches it on.
        EXPECT_TRUE(Director::getInstance().getEventDispatcher().isEnabled());
        auto screens = game->host().callsTo("analyticsSetScreen");
        ASSERT_EQ(screens.size(), 1u);
        EXPECT_EQ(screens[0].arg.substr(0, screens[0].arg.find('|')), "Tovanelle : OwenView");
        EXPECT_FLOAT_EQ(oven->getScaleY(), 0.75f);
        EXPECT_FLOAT_EQ(oven->getScaleX(), 1.f);

        struct Row {
            const Sprite* node;
            const Node* parent;
            const char* file;
            Vec2 at;
            int z;
            int tag;
            bool visible;
        };
        const Row rows[] = {
            {oven->background(), oven, "cm_bg.png", {384, 512}, 0, 0, true},
            {oven->nextButton(), oven, "btn_next.png", {696, 953 + 168}, 120, 0, false},
            {oven->hintHand(), oven, "hand.png", {100000, 100000}, 110, 0, true},
            {oven->oven(), oven, "cm_owen.png", {383.5f, 478}, 0, 0, true},
            {oven->timerDial(), oven, "cm_oven_btn.png", {642, 617}, 0, 0, true},
            {oven->ovenDoorOpen(), oven, "cm_oven_open.png", {383, 168.5f}, 10, 0, false},
            {oven->ovenDoorClosed(), oven, "cm_oven_closed.png", {382.5f, 369.5f}, 10, 0, true},
            {oven->tray(), oven, "cm_owen_tray.png", {1147, 331.5f}, 5, 0, true},
            {oven->mould(), oven->tray(), c.mould, c.mouldAt, 80, 0, true},
            {oven->mouldPaste(), oven->tray(), c.paste, c.mouldAt, 81, 0, true},
            {oven->bakedCake(), oven->tray(), c.baked, c.bakedAt, 81, 0, true},
            {oven->mouldFront(), oven->tray(), c.front, c.mouldAt, 83, 0, true},
        };
        for (const Row& r : rows) {
            SCOPED_TRACE(r.file);
            ASSERT_NE(r.node, nullptr);
            EXPECT_TRUE(endsWith(r.node->getFileName(), r.file));
            EXPECT_EQ(r.node->getParent(), r.parent);
            expectNear(r.node->getPosition(), r.at, r.file);
            EXPECT_EQ(r.node->getLocalZOrder(), r.z);
            EXPECT_EQ(r.node->getTag(), r.tag);
            EXPECT_EQ(r.node->isVisible(), r.visible);
        }
        // Only the closed door takes a tap at the start.
        EXPECT_EQ(oven->closedDoorState(), Oven::TapState::Ready);
        EXPECT_EQ(oven->openDoorState(), Oven::TapState::Idle);
        EXPECT_EQ(oven->dialState(), Oven::TapState::Idle);
        EXPECT_FLOAT_EQ(oven->tray()->getScaleX(), 1.2f);
        EXPECT_FLOAT_EQ(oven->tray()->getScaleY(), 1.2f);
        EXPECT_EQ(oven->mouldPaste()->getOpacity(), 255);
        EXPECT_EQ(oven->bakedCake()->getOpacity(), 0);
        EXPECT_EQ(oven->nextButton()->getNumberOfRunningActions(), 1u); // its pulse
        // Only the chosen cake's art is made.
        for (const CakeRow& other : kCakes) {
            if (other.cake == c.cake) continue;
            for (const char* file : {other.mould, other.paste, other.baked, other.front})
                EXPECT_EQ(harness::Harness::findBySpriteFile(oven->tray(), file), nullptr) << file;
        }
        EXPECT_EQ(oven->tray()->getChildrenCount(), 4u);

        const ProgressTimer* bar = oven->timerBar();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->getParent(), oven);
        EXPECT_TRUE(endsWith(bar->getSprite()->getFileName(), "cm_oven_bar.png"));
        expectNear(bar->getPosition(), {406.6f, 614.97f}, "bar");
        EXPECT_EQ(bar->getType(), ProgressTimer::Type::BAR);
        EXPECT_EQ(bar->getMidpoint(), Vec2(0.f, 0.5f));
        EXPECT_EQ(bar->getBarChangeRate(), Vec2(1.f, 0.f));
        EXPECT_EQ(bar->getPercentage(), 0.f);

        // The plain toolbar, closed, above the oven.
        ASSERT_NE(oven->toolbar().toolbarMenu(), nullptr);
        EXPECT_EQ(oven->toolbar().toolbarMenu()->getParent(), oven);
        EXPECT_EQ(oven->toolbar().toolbarMenu()->getLocalZOrder(), 110);
        EXPECT_EQ(oven->toolbar().variant(), ToolbarVariant::Plain);
        EXPECT_FLOAT_EQ(oven->toolbar().saveSlot().x, 512.48f);
        EXPECT_EQ(oven->toolbar().mapButton()->getNormalFile(), "btn_map.png");

        // The spoken prompt, once, as a plain effect that is not cut short.
        auto prompt = audio().effectsPlayed("Allow it to bake in the oven.mp3");
        ASSERT_EQ(prompt.size(), 1u);
        EXPECT_FALSE(prompt[0].loop);
        EXPECT_EQ(prompt[0].pitch, 1.f);
        EXPECT_EQ(prompt[0].pan, 0.f);
        EXPECT_EQ(prompt[0].gain, 1.f);
        h().advance(5.0);
        EXPECT_LT(audio().stopTime(prompt[0].handle), 0.0);
    }
}

TEST_F(OvenTest, TheSpokenPromptIsSilentWithEffectsOff) {
    game = std::make_unique<game_test::GameHarness>();
    gameState().effectsOn = false;
    AudioEngine::setEffectsVolume(0.f);
    audio().clear();
    Director::getInstance().replaceScene(Oven::createScene());
    h().step();
    auto prompt = audio().effectsPlayed("Allow it to bake in the oven.mp3");
    ASSERT_EQ(prompt.size(), 1u); // still played, at volume 0
    EXPECT_EQ(prompt[0].volume, 0.f);
    ASSERT_NE(game->layer<Oven>(), nullptr);
    // The toolbar's sound toggle shows the off picture first.
    const MenuItemToggle* sound = game->layer<Oven>()->toolbar().soundToggle();
    EXPECT_EQ(static_cast<MenuItemImage*>(sound->getSelectedItem())->getNormalFile(), "btn_sound_off.png");
}

// One frame of the baking timeline, relative to the dial tap.
struct Sample {
    double t;
    float bar;
    uint8_t paste, baked;
    bool doorOpen, doorClosed, next;
    size_t flames, stars;
    float dial;
};

TEST_F(OvenTest, BakesEachCakeThroughTapsOnlyAndGoesOnToDecorating) {
    for (const CakeRow& c : kCakes) {
        SCOPED_TRACE(c.cake);
        start(c.cake);

        // Step A: the door opens at once, the tray slides in from 0.2 s and is in and at scale 1.0 at 0.9 s.
        const double opened = tapOn(oven->ovenDoorClosed());
        EXPECT_FALSE(oven->ovenDoorClosed()->isVisible());
        EXPECT_TRUE(oven->ovenDoorOpen()->isVisible());
        ASSERT_EQ(played("oven_open.mp3"), 1u);
        EXPECT_NEAR(audio().effectsPlayed("oven_open.mp3")[0].time, opened, 1e-9);
        stepToJustBefore(opened + 0.2);
        expectNear(oven->tray()->getPosition(), {1147, 331.5f}, "tray waits");
        h().step();
        h().step();
        EXPECT_LT(oven->tray()->getPositionX(), 1147.f);
        stepToJustBefore(opened + 0.9);
        h().step();
        expectNear(oven->tray()->getPosition(), {379, 331.5f}, "tray inside");
        EXPECT_FLOAT_EQ(oven->tray()->getScaleX(), 1.0f);
        EXPECT_EQ(oven->tray()->getNumberOfRunningActions(), 0u);

        // Step B: the door closes, the dial takes its tap 0.2 s later.
        const double closed = tapAtTime(oven->ovenDoorOpen()->getPosition(), opened + 1.0 + kFrame);
        EXPECT_TRUE(oven->ovenDoorClosed()->isVisible());
        EXPECT_FALSE(oven->ovenDoorOpen()->isVisible());
        ASSERT_EQ(played("oven_close.mp3"), 1u);

        // Step C: bake, sampled every frame for 8 s.
        const double dial = tapAtTime(oven->timerDial()->getPosition(), closed + 0.2 + kFrame);
        const Vec2 dialAt = oven->timerDial()->getPosition();
        ASSERT_EQ(played("dial.mp3"), 1u);
        EXPECT_NEAR(audio().effectsPlayed("dial.mp3")[0].time, dial, 1e-9);
        std::vector<Sample> samples;
        auto sample = [&] {
            samples.push_back({since(dial), oven->timerBar()->getPercentage(), oven->mouldPaste()->getOpacity(),
                               oven->bakedCake()->getOpacity(), oven->ovenDoorOpen()->isVisible(),
                               oven->ovenDoorClosed()->isVisible(), oven->nextButton()->isVisible(),
                               particlesOf(oven->tray()).size(), particlesOf(oven).size(),
                               oven->timerDial()->getRotation()});
        };
        sample(); // the tap's frame was one frame ago
        while (since(dial) < 8.0) {
            h().step();
            sample();
        }

        // The bar fills from 0 to 100 % between 0.7 s and 6.7 s, steadily; the batter fades into the cake
        // over the same time.
        for (const Sample& s : samples) {
            if (s.t < 0.7 - kHalfFrame) {
                EXPECT_EQ(s.bar, 0.f) << s.t;
                EXPECT_EQ(s.paste, 255) << s.t;
                EXPECT_EQ(s.baked, 0) << s.t;
            } else if (s.t > 6.7 - kHalfFrame) {
                EXPECT_EQ(s.bar, 100.f) << s.t;
                EXPECT_EQ(s.paste, 0) << s.t;
                EXPECT_EQ(s.baked, 255) << s.t;
            } else if (s.t > 0.7 + kHalfFrame) {
                EXPECT_NEAR(s.bar, 100.0 * (s.t - 0.7) / 6.0, 0.5) << s.t;
            }
        }
        EXPECT_NEAR(firstTime(samples, [](const Sample& s) { return s.bar > 0.f; }), 0.7, kHalfFrame);
        EXPECT_NEAR(firstTime(samples, [](const Sample& s) { return s.bar >= 100.f; }), 6.7, kHalfFrame);
        // The dial turns to 92 degrees in 0.5 s and runs back to 0 over 6 s after a 0.2 s pause.
        EXPECT_NEAR(firstTime(samples, [](const Sample& s) { return s.dial >= 92.f; }), 0.5, kHalfFrame);
        EXPECT_NEAR(firstTime(samples, [](const Sample& s) { return s.t > 1.0 && s.dial <= 0.f; }), 6.7, kHalfFrame);

        // The flame at 6.5 s, the door open on the cake at 6.8 s, the next button and the stars at 7.5 s.
        EXPECT_NEAR(firstTime(samples, [](const Sample& s) { return s.flames > 0; }), 6.5, kHalfFrame);
        EXPECT_NEAR(firstTime(samples, [](const Sample& s) { return s.doorOpen; }), 6.8, kHalfFrame);
        EXPECT_NEAR(firstTime(samples, [](const Sample& s) { return !s.doorClosed; }), 6.8, kHalfFrame);
        EXPECT_NEAR(firstTime(samples, [](const Sample& s) { return s.next; }), 7.5, kHalfFrame);
        EXPECT_NEAR(firstTime(samples, [](const Sample& s) { return s.stars > 0; }), 7.5, kHalfFrame);
        for (const Sample& s : samples) EXPECT_NE(s.doorOpen, s.doorClosed) << "exactly one door shows at " << s.t;

        // The flame: the cake's own file, at the top middle of the baked cake in the tray, kept.
        auto flames = particlesOf(oven->tray());
        ASSERT_EQ(flames.size(), 1u);
        EXPECT_TRUE(endsWith(flames[0]->getFileName(), "cakeFlamePartical" + std::to_string(c.cake) + ".plist"))
            << flames[0]->getFileName();
        expectNear(flames[0]->getPosition(), c.flameAt, "flame");
        EXPECT_EQ(flames[0]->getLocalZOrder(), 10);
        EXPECT_FALSE(flames[0]->isAutoRemoveOnFinish());

        // The stars: over the middle of the screen, above everything, removed when done.
        auto stars = particlesOf(oven);
        ASSERT_EQ(stars.size(), 1u);
        EXPECT_TRUE(endsWith(stars[0]->getFileName(), "starParticle1.plist"));
        expectNear(stars[0]->getPosition(), {384, 512}, "stars");
        EXPECT_EQ(stars[0]->getLocalZOrder(), 9999);
        EXPECT_FLOAT_EQ(stars[0]->getScale(), 1.f);
        EXPECT_TRUE(stars[0]->isAutoRemoveOnFinish());

        // Sounds, on the frame clock.
        struct Heard {
            const char* file;
            std::vector<double> at;
        };
        const Heard heard[] = {
            {"oven_timer_set.mp3", {0.7, 3.7}},
            {"oven_ready.mp3", {6.5}},
            {"Oh Well the base is ready.mp3", {6.5}},
            {"particle.mp3", {7.5}},
        };
        for (const Heard& e : heard) {
            auto events = audio().effectsPlayed(e.file);
            ASSERT_EQ(events.size(), e.at.size()) << e.file;
            for (size_t i = 0; i < events.size(); ++i) {
                EXPECT_NEAR(events[i].time - dial, e.at[i], kHalfFrame) << e.file;
                EXPECT_FALSE(events[i].loop);
            }
        }
        auto timer = audio().effectsPlayed("oven_timer_set.mp3");
        EXPECT_NEAR(audio().stopTime(timer[0].handle) - dial, 3.7, kHalfFrame);
        EXPECT_NEAR(audio().stopTime(timer[1].handle) - dial, 6.7, kHalfFrame);
        EXPECT_EQ(oven->timerDial()->getPosition(), dialAt);

        // Next: a click, and the decorating scene in place at once, without a transition.
        audio().clear();
        h().touchDown(oven, oven->nextButton()->getPosition());
        h().step();
        EXPECT_EQ(played("btn.mp3"), 1u);
        h().touchUp(oven, oven->nextButton()->getPosition());
        h().step();
        Scene* running = h().runningScene();
        ASSERT_NE(running, nullptr);
        EXPECT_EQ(dynamic_cast<TransitionScene*>(running), nullptr);
        EXPECT_NE(game->layer<CreamTable>(), nullptr);
        oven = nullptr;
    }
}

// Next, tapped as soon as it shows, cuts no sound: "Oh well! The base is ready!" (3.06 s from 6.5 s),
// the stars' sound (1.07 s from 7.5 s) and the click itself are heard to their ends over the
// decorating table.
TEST_F(OvenTest, NextLetsTheSpokenLineTheStarsAndTheClickFinish) {
    start(3);
    openCloseAndBake();
    ASSERT_TRUE(h().stepUntil([&] { return oven->nextButton()->isVisible(); }, 8 * 60));
    const double tapped = tapOn(oven->nextButton());
    ASSERT_NE(game->layer<CreamTable>(), nullptr);
    h().advance(3.0);
    for (const char* file : {"Oh Well the base is ready.mp3", "oven_ready.mp3", "particle.mp3", "btn.mp3"}) {
        const auto played = audio().effectsPlayed(file);
        ASSERT_FALSE(played.empty()) << file;
        EXPECT_LE(played.back().time, tapped) << file;
        EXPECT_LT(game_test::effectCutAt(audio(), played.back().handle), 0.0) << file << " was cut";
    }
}

TEST_F(OvenTest, TheOpenDoorWaitsForTheTray) {
    start(1);
    const double opened = tapOn(oven->ovenDoorClosed());
    // Within 1.0 s the open door takes no tap.
    for (double at : {opened + 0.1, opened + 0.5, opened + 1.0 - kFrame}) {
        tapAtTime(oven->ovenDoorOpen()->getPosition(), at);
        EXPECT_TRUE(oven->ovenDoorOpen()->isVisible()) << at - opened;
        EXPECT_FALSE(oven->ovenDoorClosed()->isVisible());
        EXPECT_EQ(played("oven_close.mp3"), 0u);
    }
    EXPECT_EQ(played("oven_open.mp3"), 1u); // the closed door's tap is not taken again either
    tapAtTime(oven->ovenDoorOpen()->getPosition(), opened + 1.0 + kFrame);
    EXPECT_FALSE(oven->ovenDoorOpen()->isVisible());
    EXPECT_EQ(played("oven_close.mp3"), 1u);
}

TEST_F(OvenTest, TheDialWaitsForTheClosedDoor) {
    start(2);
    auto tapDial = [&](double at, const char* when) {
        tapAtTime(oven->timerDial()->getPosition(), at);
        EXPECT_EQ(played("dial.mp3"), 0u) << when;
        EXPECT_NE(oven->dialState(), Oven::TapState::Done) << when;
        EXPECT_EQ(oven->timerDial()->getRotation(), 0.f) << when;
    };
    tapDial(h().now() + 0.5, "before the door was opened");
    const double opened = tapOn(oven->ovenDoorClosed());
    tapDial(opened + 0.3, "while the door opens");
    tapDial(opened + 2.0, "while the door is open");
    const double closed = tapAtTime(oven->ovenDoorOpen()->getPosition(), h().now() + kFrame);
    ASSERT_EQ(played("oven_close.mp3"), 1u);
    tapDial(closed + 0.1, "0.1 s after closing");
    tapDial(closed + 0.2 - kFrame, "just under 0.2 s after closing");
    EXPECT_EQ(oven->timerBar()->getPercentage(), 0.f);
    tapAtTime(oven->timerDial()->getPosition(), closed + 0.2 + kFrame);
    EXPECT_EQ(played("dial.mp3"), 1u);
    EXPECT_EQ(oven->dialState(), Oven::TapState::Done);
}

TEST_F(OvenTest, NothingReactsTwiceNorAfterBaking) {
    start(3);
    const double dial = openCloseAndBake();
    // A second dial tap, during baking and after it.
    tapAtTime(oven->timerDial()->getPosition(), dial + 3.0);
    const float midway = oven->timerBar()->getPercentage();
    EXPECT_GT(midway, 30.f);
    EXPECT_LT(midway, 50.f);
    h().advance(8.0 - since(dial));
    tapAtTime(oven->timerDial()->getPosition(), h().now() + kFrame);
    EXPECT_EQ(played("dial.mp3"), 1u);
    EXPECT_EQ(played("oven_timer_set.mp3"), 2u);
    EXPECT_EQ(played("oven_ready.mp3"), 1u);
    EXPECT_EQ(particlesOf(oven->tray()).size(), 1u);
    EXPECT_EQ(oven->timerBar()->getPercentage(), 100.f);

    // Both doors are done: taps on either place change nothing.
    EXPECT_EQ(oven->openDoorState(), Oven::TapState::Done);
    EXPECT_EQ(oven->closedDoorState(), Oven::TapState::Done);
    for (int i = 0; i < 2; ++i) {
        tapAt(oven->ovenDoorClosed()->getPosition());
        tapAt(oven->ovenDoorOpen()->getPosition());
        tapAt({396, 145});
    }
    EXPECT_EQ(played("oven_open.mp3"), 1u);
    EXPECT_EQ(played("oven_close.mp3"), 1u);
    EXPECT_TRUE(oven->ovenDoorOpen()->isVisible());
    EXPECT_FALSE(oven->ovenDoorClosed()->isVisible());
    EXPECT_NE(game->layer<Oven>(), nullptr);
}

TEST_F(OvenTest, TheHiddenNextButtonTakesNoTap) {
    start(1);
    const Vec2 nextAt = oven->nextButton()->getPosition();
    auto tapHiddenNext = [&](const char* when) {
        const Oven::TapState tags[] = {oven->closedDoorState(), oven->openDoorState(), oven->dialState()};
        const bool doorOpen = oven->ovenDoorOpen()->isVisible();
        h().touchDown(oven, nextAt);
        h().step();
        EXPECT_EQ(played("btn.mp3"), 0u) << when;
        EXPECT_TRUE(Director::getInstance().getEventDispatcher().isEnabled()) << when;
        const Oven::TapState after[] = {oven->closedDoorState(), oven->openDoorState(), oven->dialState()};
        EXPECT_TRUE(std::equal(std::begin(tags), std::end(tags), std::begin(after))) << when;
        EXPECT_EQ(oven->ovenDoorOpen()->isVisible(), doorOpen) << when;
        h().touchUp(oven, nextAt);
        h().step();
        h().step(); // a scene change would be in place now
        EXPECT_EQ(game->layer<Oven>(), oven) << when;
    };
    tapHiddenNext("at the start");
    const double dial = openCloseAndBake();
    tapHiddenNext("while baking");
    stepToJustBefore(dial + 7.5 - kFrame);
    tapHiddenNext("just before it shows");
    EXPECT_TRUE(oven->nextButton()->isVisible());
    // Shown, it leads on.
    h().touchDown(oven, nextAt);
    h().step();
    EXPECT_EQ(played("btn.mp3"), 1u);
}

TEST_F(OvenTest, TheHintHandFollowsTheSteps) {
    start(1);
    const Sprite* hand = oven->hintHand();
    auto expectBlinkAt = [&](const Vec2& p, const char* what) {
        expectNear(hand->getPosition(), p, what);
        EXPECT_EQ(hand->getNumberOfRunningActions(), 1u) << what;
    };
    auto expectOut = [&](const char* what) {
        EXPECT_EQ(hand->getOpacity(), 0) << what;
        EXPECT_EQ(hand->getNumberOfRunningActions(), 0u) << what;
    };
    stepToJustBefore(built + 0.2);
    expectNear(hand->getPosition(), {100000, 100000}, "parked before the first hint");
    h().step();
    expectBlinkAt({364, 377}, "on the closed door");
    // The blink: 0.1 s in, 0.1 s still, 0.1 s out, again and again.
    uint8_t lowest = 255, highest = 0;
    for (int i = 0; i < 36; ++i) {
        h().step();
        lowest = std::min(lowest, hand->getOpacity());
        highest = std::max(highest, hand->getOpacity());
    }
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, 255);

    h().advance(1.0);
    const double opened = tapOn(oven->ovenDoorClosed());
    expectOut("after the closed door's tap");
    stepToJustBefore(opened + 1.0);
    expectOut("until the open door's hint");
    h().step();
    expectBlinkAt({396, 145}, "on the open door");

    h().advance(0.5);
    const double closed = tapOn(oven->ovenDoorOpen());
    expectOut("after the open door's tap");
    stepToJustBefore(closed + 0.3);
    expectOut("until the dial's hint");
    h().step();
    expectBlinkAt({662, 590}, "on the dial");
    h().advance(0.5);
    tapOn(oven->timerDial());
    expectOut("after the dial's tap");
    h().advance(8.0);
    expectOut("after baking");
}

// A player who taps where the blinking hand points: the closed door, the open door and the dial each
// take that tap, and the cake bakes.
TEST_F(OvenTest, ATapWhereTheHandPointsDoesTheStep) {
    start(1);
    auto tapTheHand = [&](const char* what) {
        const Sprite* hand = oven->hintHand();
        auto shown = [&] {
            const Vec2 at = hand->getPosition();
            return hand->getOpacity() == 255 && at.x >= 0 && at.x <= 768 && at.y >= 0 && at.y <= 1024;
        };
        ASSERT_TRUE(h().stepUntil(shown, 3 * 60)) << what;
        tapAt(hand->getPosition());
    };
    tapTheHand("the closed door");
    EXPECT_EQ(oven->closedDoorState(), Oven::TapState::Done) << "the door did not open";
    tapTheHand("the open door");
    EXPECT_EQ(oven->openDoorState(), Oven::TapState::Done) << "the door did not close";
    tapTheHand("the dial");
    EXPECT_EQ(oven->dialState(), Oven::TapState::Done) << "the dial did not turn";
    h().advance(7.0);
    EXPECT_EQ(oven->bakedCake()->getOpacity(), 255);
}

// A hint whose step is done never shows. The dial tapped in the 0.1 s between its tag and its hint:
// no hand beside the spent dial, through the baking and after it. The closed door tapped before the
// first hint: no hand on the door that is gone, and the open door's hint at its own time.
TEST_F(OvenTest, AHintWhoseStepIsDoneNeverShows) {
    auto handSeen = [&] { return oven->hintHand()->isVisible() && oven->hintHand()->getOpacity() > 0; };
    start(2);
    const double opened = tapOn(oven->ovenDoorClosed());
    const double closed = tapAtTime(oven->ovenDoorOpen()->getPosition(), opened + 1.0 + kFrame);
    const double dial = tapAtTime(oven->timerDial()->getPosition(), closed + 0.2 + kFrame);
    ASSERT_LT(dial, closed + 0.3);
    ASSERT_EQ(oven->dialState(), Oven::TapState::Done);
    double seenAt = -1.0;
    while (since(dial) < 10.0 && seenAt < 0) {
        h().step();
        if (handSeen()) seenAt = since(dial);
    }
    EXPECT_LT(seenAt, 0.0) << "the hand showed beside the spent dial " << seenAt << " s after the tap";

    start(2);
    const double early = tapAtTime(oven->ovenDoorClosed()->getPosition(), built + 0.1);
    ASSERT_LT(early, built + 0.2);
    ASSERT_EQ(oven->closedDoorState(), Oven::TapState::Done);
    stepToJustBefore(early + 1.0);
    EXPECT_FALSE(handSeen()) << "a hand before the open door's hint";
    h().step();
    h().step();
    EXPECT_TRUE(handSeen()) << "the open door's hint";
    expectNear(oven->hintHand()->getPosition(), {396, 145}, "on the open door");
    EXPECT_EQ(oven->hintHand()->getNumberOfRunningActions(), 1u);
}

TEST_F(OvenTest, TouchesTrackThePointInTheLayer) {
    start(1);
    h().touchDown(oven, {200, 300});
    h().step();
    EXPECT_EQ(oven->touchPoint(), Vec2(200, 300));
    h().touchMove(oven, {210, 333});
    h().step();
    EXPECT_EQ(oven->touchPoint(), Vec2(210, 333));
    h().touchUp(oven, {250, 700});
    h().step();
    EXPECT_EQ(oven->touchPoint(), Vec2(250, 700));
}

TEST_F(OvenTest, ThePlainToolbarPreviewsAndLeadsToTheCakeChoice) {
    start(1);
    const WorkshopToolbar& bar = oven->toolbar();
    tapAt(bar.settingsSlot());
    ASSERT_TRUE(bar.isSettingsOpen());
    h().advance(0.6);
    tapAt(bar.previewSlot());
    const std::vector<const Node*> six = {bar.musicToggle(), bar.settingsButton(), bar.shareButton(),
                                          bar.soundToggle(), bar.mapButton(),      bar.saveButton()};
    for (const Node* n : six) EXPECT_FALSE(n->isVisible());
    // The scene itself stays in view.
    for (const Node* n : std::vector<const Node*>{oven->oven(), oven->ovenDoorClosed(), oven->tray(), oven->timerDial(),
                                                  oven->timerBar()})
        EXPECT_TRUE(n->isVisible());
    tapAt(bar.previewSlot());
    for (const Node* n : six) EXPECT_TRUE(n->isVisible());

    tapAt(bar.mapSlot());
    h().step();
    EXPECT_NE(dynamic_cast<TransitionScene*>(h().runningScene()), nullptr); // a fade
    h().advance(0.6);
    EXPECT_NE(game->layer<CakeSelection>(), nullptr);
}

TEST_F(OvenTest, TheOvenTakesTapsUnderTheSavedPicturePopup) {
    start(1);
    CoveringLayer::create()->coverLayer(oven, 5000);
    tapAt(oven->toolbar().settingsSlot());
    EXPECT_FALSE(oven->toolbar().isSettingsOpen()); // the toolbar waits for the popup
    tapOn(oven->ovenDoorClosed());
    EXPECT_TRUE(oven->ovenDoorOpen()->isVisible()); // the oven does not
    EXPECT_EQ(played("oven_open.mp3"), 1u);
}

TEST_F(OvenTest, BuildsAndBakesWithoutItsArt) {
    // An empty resource folder: every sprite is missing. The scene still builds, takes taps
    // everywhere and runs its timers without a crash.
    harness::TempDir empty;
    game_test::GameOptions options;
    options.resources = empty.path();
    start(1, options);
    // Missing art is an empty sprite (the bar is one too, inside its progress timer).
    EXPECT_FALSE(oven->ovenDoorClosed()->hasTexture());
    EXPECT_FALSE(oven->timerBar()->getSprite()->hasTexture());
    for (const Vec2& p : {Vec2(382.5f, 369.5f), Vec2(383, 168.5f), Vec2(642, 617), Vec2(696, 1121)}) {
        tapAt(p);
        h().advance(1.5);
    }
    h().advance(8.0);
    EXPECT_EQ(game->layer<Oven>(), oven);

    // A cake the catalogue does not have is an error: one line, no mould; the rest of the oven works.
    start(7);
    EXPECT_EQ(h().countLogged("Cakes: there is no cake 7; it is made without its art"), 1u);
    const double dial = openCloseAndBake();
    h().advance(8.0 - since(dial));
    EXPECT_TRUE(oven->nextButton()->isVisible());
    EXPECT_TRUE(particlesOf(oven->tray()).empty());
}

} // namespace
