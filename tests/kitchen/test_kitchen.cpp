// The batter kitchen played through injected touches only: the whole kitchen for each cake up to the
// oven, and again following only the pointing hand; the first second without input; the knob and the placed pan answering once; missed drops
// coming back with their hints; the melt and the mix completing on exactly the right move; the eggs
// one at a time and the third egg's hint; the saved-picture popup freezing every step; the timed
// tables frame by frame; and the layout the scene builds.
#include "KitchenPlayer.h"

#include "toolkit/SavePopup.h"
#include "toolkit/Toolbar.h"
#include "workshop/CakeSelection.h"
#include "workshop/Oven.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <vector>

using namespace engine;
using Item = BatterKitchen::Item;
using kitchen_test::centreOf;
using kitchen_test::KitchenPlayer;

namespace {

struct Kitchen : ::testing::Test, KitchenPlayer {
    void SetUp() override { open(1); }
    void TearDown() override { close(); }

    // Until the first second is over.
    void ready() { stepTo(built, 1.0); }

    // `pred` is false in the last frame before `seconds` after `since`, and true from that frame on.
    void expectSwitchAt(double since, double seconds, const std::function<bool()>& pred, const char* what) {
        stepTo(since, seconds, true);
        EXPECT_FALSE(pred()) << what << ": already at " << seconds << " s less a frame";
        stepTo(since, seconds);
        EXPECT_TRUE(pred()) << what << ": not yet at " << seconds << " s";
    }
    // When the effect `file` was played (the n-th time) and stopped, relative to `since`.
    std::pair<double, double> effectTimes(const std::string& file, double since, size_t n = 0) {
        const auto played = audio().effectsPlayed(file);
        if (played.size() <= n) return {-1.0, -1.0};
        const double stop = audio().stopTime(played[n].handle);
        return {played[n].time - since, stop < 0 ? -1.0 : stop - since};
    }
    size_t clicks() { return audio().effectsPlayed("btn.mp3").size(); }
    bool claimedByKitchen() {
        EventListenerTouchOneByOne* l = h().lastClaimer();
        return l && l->getNode() == k;
    }
    Vec2 hintFrom() const { return k->look(Item::HintHand).position; }
};

void expectNear(const Vec2& actual, const Vec2& expected, const char* what, float tolerance = 0.02f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

// ---------------------------------------------------------------------------------------------------

// Every cake of the catalogue in force (a new one included).
struct KitchenCakes : ::testing::TestWithParam<int> {};
INSTANTIATE_TEST_SUITE_P(EachCake, KitchenCakes, ::testing::ValuesIn(cakeNumbers()));

TEST_P(KitchenCakes, FromTheGasKnobToTheOven) {
    const int cake = GetParam();
    {
        KitchenPlayer p;
        p.open(cake);
        BatterKitchen* k = p.k;
        // Only the chosen cake's mould is made.
        for (int i : cakeNumbers()) {
            const CakeSpec::MouldArt& art = cakeSpec(cakeKind(i)).mould;
            EXPECT_EQ(harness::Harness::findBySpriteFile(k, art.mould) != nullptr, i == cake) << "mould " << i;
            EXPECT_EQ(harness::Harness::findBySpriteFile(k, art.paste) != nullptr, i == cake) << "paste " << i;
            EXPECT_EQ(harness::Harness::findBySpriteFile(k, art.front) != nullptr, i == cake) << "front " << i;
        }
        p.wait(1.0);
        p.makeBatter();
        p.wait(3.2);
        EXPECT_EQ(k->look(Item::MouldPaste).opacity, 255) << "the mould is full";
        expectNear(k->look(Item::Mould).position, k->look(Item::MouldPaste).position, "paste in the mould");
        EXPECT_LT(k->look(Item::Mould).position.x, 400.f) << "the mould came into the middle";
        for (const char* prompt : {"Turn on the gas and allow the butter to melt.mp3", "Mix the eggs the batter.mp3",
                                   "Pour it in the moulder.mp3"})
            EXPECT_EQ(p.audio().effectsPlayed(prompt).size(), 1u) << prompt;
        p.tapNext();
        ASSERT_FALSE(p.audio().effectsPlayed("btn.mp3").empty());
        EXPECT_EQ(p.audio().effectsPlayed("btn.mp3").back().time, p.completed) << "the click on the way out";
        p.h().step();
        EXPECT_NE(p.game->layer<Oven>(), nullptr) << "the oven scene runs";
        p.close();
    }
}

// Leaving for the oven cuts no sound: the click, and the stars' sound that starts with the next
// button, are heard to their ends while the oven is already up (0.13 s and 1.07 s long).
TEST(KitchenPlay, TheWayToTheOvenLetsTheClickAndTheStarsFinish) {
    KitchenPlayer p;
    p.open(2);
    p.wait(1.0);
    p.makeBatter();
    p.tapNext(); // in the first frame after the button shows
    const auto clicks = p.audio().effectsPlayed("btn.mp3");
    const auto stars = p.audio().effectsPlayed("particle.mp3");
    ASSERT_FALSE(clicks.empty());
    ASSERT_EQ(stars.size(), 1u);
    EXPECT_EQ(clicks.back().time, p.completed);
    EXPECT_LT(p.completed - stars[0].time, 0.1) << "the stars' sound had only just begun";
    p.wait(1.5);
    EXPECT_NE(p.game->layer<Oven>(), nullptr);
    EXPECT_LT(game_test::effectCutAt(p.audio(), clicks.back().handle), 0.0) << "the click was cut";
    EXPECT_LT(game_test::effectCutAt(p.audio(), stars[0].handle), 0.0) << "the stars' sound was cut";
    p.close();
}

// A child who does only what the pointing hand shows: finger down where the hand shows first, along
// its way in small steps, let go where it ends; for the stir and the mix, on along the same way or in
// small circles where it ends. Every hint, the steps' own and those after a missed drop, completes its
// step, for each cake: the knob's hand points at the knob, the flour and the blender end where they
// count, and the hand for the last egg starts on that egg whichever eggs went first.
TEST_P(KitchenCakes, AChildFollowingOnlyTheHandMakesTheBatter) {
    using Path = KitchenPlayer::HandPath;
    const int cake = GetParam();
    for (bool missFirst : {false, true}) {
        SCOPED_TRACE("cake " + std::to_string(cake) + (missFirst ? ", each tool dropped beside first" : ""));
        KitchenPlayer p;
        p.open(cake);
        BatterKitchen* k = p.k;
        p.wait(1.0);
        // A tool dropped where nothing takes it, to bring up the hint after a miss.
        auto miss = [&](Item tool, const Vec2& beside) {
            p.waitIdle(tool);
            p.wait(0.6);
            p.drop(k->look(tool).position, beside);
        };
        auto follow = [&](const char* step, const std::function<bool()>& done, int strokes = 0, int circles = 0,
                          const std::function<bool()>& busy = {}) {
            Path path;
            ASSERT_TRUE(p.watchHand(path)) << "no hand for " << step;
            p.followHand(path, strokes, circles, busy);
            p.wait(0.6);
            EXPECT_TRUE(done()) << step << ": following the hand from (" << path.from.x << ", " << path.from.y
                                << ") to (" << path.to.x << ", " << path.to.y << ") did not complete it";
        };

        follow("the gas knob", [&] { return k->isGasOn(); });
        if (missFirst) miss(Item::FryPan, Vec2(650, 400));
        follow("the pan", [&] { return k->stateOf(Item::FryPan) == BatterKitchen::ToolState::Placed; });
        if (missFirst) miss(Item::ButterDish, Vec2(650, 420));
        follow("the butter", [&] { return k->look(Item::ButterPiece).position.distance(Vec2(383.5f, 706)) < 1.f; });
        follow(
            "the spoon", [&] { return k->look(Item::PanButter).scale >= 1.f; }, 60, 0,
            [&] { return k->stateOf(Item::Spoon) == BatterKitchen::ToolState::Held; });
        for (int n = 1; n <= 3; ++n) {
            if (missFirst) {
                p.waitIdle(Item::EggInHand);
                for (size_t i = 0; i < 3; ++i)
                    if (k->look(BatterKitchen::egg(i)).position != kitchen_test::kParkingPoint) {
                        miss(BatterKitchen::egg(i), Vec2(150, 300));
                        break;
                    }
            }
            Path path;
            ASSERT_TRUE(p.watchHand(path)) << "no hand for egg " << n;
            bool onAnEgg = false;
            for (size_t i = 0; i < 3; ++i)
                onAnEgg |= k->look(BatterKitchen::egg(i)).position.distance(path.from) < 12.f;
            EXPECT_TRUE(onAnEgg) << "egg " << n << ": the hand starts at (" << path.from.x << ", " << path.from.y
                                 << "), not on an egg";
            p.followHand(path);
            p.wait(0.6);
            EXPECT_EQ(k->eggsBroken(), n) << "egg " << n << ": following the hand broke no egg";
        }
        if (missFirst) {
            miss(Item::FlourBag, Vec2(150, 500));
            follow("the flour",
                   [&] { return k->look(Item::BowlFlour).animating || k->look(Item::BowlFlour).opacity > 0; });
        } else {
            p.addFlour(); // no hand after the third egg
        }
        if (missFirst) miss(Item::Blender, Vec2(600, 500));
        follow(
            "the blender", [&] { return k->look(Item::BowlPaste).opacity == 255; }, 0, 40,
            [&] { return k->stateOf(Item::Blender) == BatterKitchen::ToolState::Held; });
        p.waitForTheReadyBowl();
        follow("the pour", [&] { return k->look(Item::MouldPaste).opacity > 0; });
        p.close();
    }
}

TEST_F(Kitchen, NothingAnswersATouchInTheFirstSecond) {
    const Vec2 settings = k->toolbar().settingsSlot();
    const Vec2 knob = k->look(Item::StoveKnob).position;
    stepTo(built, 0.2);
    tap(knob);
    stepTo(built, 1.0 - 1.0 / 60, true);
    down(settings); // dispatched in the last frame before the second is over
    EXPECT_NEAR(gesture - built, 1.0 - 1.0 / 60, 1e-4);
    up(settings);
    EXPECT_FALSE(k->isGasOn()) << "gas still off";
    EXPECT_FALSE(k->toolbar().isSettingsOpen());
    EXPECT_EQ(clicks(), 0u);

    ready();
    tap(settings);
    EXPECT_TRUE(k->toolbar().isSettingsOpen()) << "the toolbar answers after 1.0 s";
    tap(knob);
    EXPECT_TRUE(k->isGasOn()) << "the knob answers after 1.0 s";

    // The spoken prompt started with the scene and was cut after 3.39 s.
    wait(3.0);
    const auto prompt = effectTimes("Turn on the gas and allow the butter to melt.mp3", built);
    EXPECT_NEAR(prompt.first, 0.0, 1e-6);
    EXPECT_NEAR(prompt.second, 3.39, 1.0 / 60);
}

TEST_F(Kitchen, TheKnobAndThePlacedPanAnswerOnce) {
    ready();
    turnGas();
    wait(0.3);
    turnGas(); // the gas is on already
    EXPECT_TRUE(k->isGasOn());
    EXPECT_EQ(k->look(Item::StoveKnob).rotation, 0.f);
    EXPECT_EQ(clicks(), 1u);
    EXPECT_EQ(audio().effectsPlayed("Tool Entry.mp3").size(), 1u);
    const auto flames = harness::Harness::findAll(
        k, [](Node* n) { return dynamic_cast<ParticleSystemQuad*>(n) != nullptr && n->getLocalZOrder() == 2; });
    EXPECT_EQ(flames.size(), 1u) << "one flame";

    // The held pan follows the finger on every move.
    waitIdle(Item::FryPan);
    expectNear(k->look(Item::FryPan).position, Vec2(420, 227), "the pan slid up");
    const Vec2 from = k->look(Item::FryPan).position;
    down(from);
    for (const Vec2& p : {Vec2(430, 260), Vec2(600, 300), Vec2(250, 420), Vec2(300, 500)}) {
        move(p);
        expectNear(k->look(Item::FryPan).position, p, "pan under the finger");
    }
    move(centreOf(kitchen_test::kPanTarget));
    EXPECT_EQ(k->stateOf(Item::FryPan), BatterKitchen::ToolState::Placed);
    move(Vec2(100, 100)); // the placed pan no longer follows
    up(Vec2(100, 100));
    wait(1.0);
    expectNear(k->look(Item::FryPan).position, Vec2(479, 711), "the pan on the stove");

    const size_t before = clicks();
    drop(k->look(Item::FryPan).position, Vec2(600, 200));
    EXPECT_EQ(k->stateOf(Item::FryPan), BatterKitchen::ToolState::Placed);
    expectNear(k->look(Item::FryPan).position, Vec2(479, 711), "the placed pan stays");
    EXPECT_EQ(clicks(), before) << "the placed pan is not picked up";
}

// A tool dropped outside its target comes back in 0.5 s, and the hint for it starts 0.5 s after the
// drop. Played through the whole kitchen, missing every tool once before dropping it right.
TEST_F(Kitchen, EveryMissedDropComesBackWithItsHint) {
    const Vec2 toolHint(387, 206);
    struct Miss {
        const char* tool;
        Item grab;         // what the finger picks up
        Item carried;      // what follows the finger and comes back
        bool parksCarried; // the carried sprite waits at the parking point afterwards
        Vec2 missAt;
        Vec2 hint;
    };
    auto checkMiss = [&](const Miss& m) {
        SCOPED_TRACE(m.tool);
        const Vec2 home = k->look(m.grab).position;
        drop(home, m.missAt);
        const double t = gesture;
        EXPECT_EQ(k->stateOf(m.grab), BatterKitchen::ToolState::Idle);
        stepTo(t, 0.5, true);
        EXPECT_FALSE(hintShowing()) << "no hint before 0.5 s";
        EXPECT_EQ(k->look(Item::HintHand).opacity, 0);
        if (m.grab != m.carried) {
            EXPECT_FALSE(k->look(m.grab).visible) << "the tool is still out";
        }
        stepTo(t, 0.5);
        EXPECT_TRUE(hintShowing()) << "the hint starts at 0.5 s";
        expectNear(hintFrom(), m.hint, "hint start");
        expectNear(k->look(m.carried).position, m.parksCarried ? kitchen_test::kParkingPoint : home, "back");
        EXPECT_TRUE(k->look(m.grab).visible) << "the tool is back";
        h().step();
    };

    ready();
    turnGas();
    waitIdle(Item::FryPan);
    checkMiss({"pan", Item::FryPan, Item::FryPan, false, Vec2(650, 400), toolHint});
    placePan();
    ASSERT_EQ(k->stateOf(Item::FryPan), BatterKitchen::ToolState::Placed);

    waitIdle(Item::ButterDish);
    {
        // The dish shows empty while the butter is out, and full again 0.5 s after a miss.
        const Vec2 home = k->look(Item::ButterDish).position;
        dragTo(home, Vec2(650, 420));
        EXPECT_EQ(k->look(Item::ButterDish).picture, "cm_butter_dish_empty.png");
        expectNear(k->look(Item::ButterPiece).position, Vec2(650, 420), "butter under the finger");
        up(Vec2(650, 420));
        const double t = gesture;
        stepTo(t, 0.5, true);
        EXPECT_EQ(k->look(Item::ButterDish).picture, "cm_butter_dish_empty.png");
        expectNear(k->look(Item::ButterPiece).position, home, "butter nearly back", 15.f);
        stepTo(t, 0.5);
        h().step();
        EXPECT_EQ(k->look(Item::ButterDish).picture, "cm_butter_dish.png");
        expectNear(k->look(Item::ButterPiece).position, kitchen_test::kParkingPoint, "butter parked");
        EXPECT_TRUE(hintShowing());
        expectNear(hintFrom(), toolHint, "hint start");
    }
    addButter();
    EXPECT_EQ(k->stateOf(Item::ButterDish), BatterKitchen::ToolState::Idle);
    melt();
    waitForTheBowl();

    for (int i = 0; i < 3; ++i) {
        waitIdle(Item::EggInHand);
        checkMiss({"egg", BatterKitchen::egg(i), Item::EggInHand, true, Vec2(150, 300),
                   k->look(BatterKitchen::egg(i)).position}); // on that egg
        breakEgg(i);
    }
    waitIdle(Item::FlourBag);
    checkMiss({"flour", Item::FlourBag, Item::FlourInHand, true, Vec2(150, 500), toolHint});
    addFlour();
    waitIdle(Item::Blender);
    {
        // The blender has no drop target: letting go anywhere sends it back, in front of the bowl.
        const Vec2 home = k->look(Item::Blender).position;
        dragTo(home, centreOf(kitchen_test::kMixArea));
        EXPECT_EQ(k->look(Item::BlenderInHand).z, 99) << "inside the mixing area: behind the rim";
        move(Vec2(600, 500));
        EXPECT_EQ(k->look(Item::BlenderInHand).z, 101) << "outside: in front";
        up(Vec2(600, 500));
        EXPECT_EQ(k->stateOf(Item::Blender), BatterKitchen::ToolState::Idle);
        const double t = gesture;
        stepTo(t, 0.5, true);
        EXPECT_FALSE(k->look(Item::Blender).visible);
        EXPECT_FALSE(hintShowing());
        stepTo(t, 0.5);
        EXPECT_TRUE(k->look(Item::Blender).visible);
        expectNear(k->look(Item::BlenderInHand).position, kitchen_test::kParkingPoint, "blender parked");
        EXPECT_TRUE(hintShowing());
        expectNear(hintFrom(), toolHint, "hint start");
    }
    mixBatter();
    pourBatter();
    tapNext();
    h().step();
    EXPECT_NE(game->layer<Oven>(), nullptr);
    k = nullptr;
}

TEST_F(Kitchen, AMissedBowlComesBackReadyAndHintsOnlyToAChildWhoWaits) {
    ready();
    turnGas();
    placePan();
    addButter();
    melt();
    waitForTheBowl();
    for (int i = 0; i < 3; ++i) breakEgg(i);
    addFlour();
    mixBatter();
    waitForTheReadyBowl();
    wait(0.5); // the pouring hint has started by now
    ASSERT_TRUE(hintShowing());
    const Vec2 home = k->look(Item::Bowl).position;
    drop(home, Vec2(150, 300));
    const double t = gesture;
    EXPECT_EQ(k->stateOf(Item::Bowl), BatterKitchen::ToolState::Placed) << "still ready";
    EXPECT_FALSE(hintShowing()) << "the pick-up hid the hand";
    stepTo(t, 0.5);
    for (Item part : {Item::Bowl, Item::BowlFront, Item::BowlPaste})
        expectNear(k->look(part).position, home, "bowl back");
    stepTo(t, 8.0, true);
    EXPECT_FALSE(hintShowing()) << "no hint at once after a missed bowl";
    stepTo(t, 8.0);
    EXPECT_TRUE(hintShowing()) << "a child who waits 8 s is shown the pour again";
    expectNear(hintFrom(), Vec2(384, 209), "pour hint, from the bowl");

    pourBatter();
    EXPECT_TRUE(k->look(Item::PourBowl).visible) << "the second try pours";
}

TEST_F(Kitchen, TheMeltCompletesOnThe102ndMoveInsideTheStirringArea) {
    ready();
    turnGas();
    placePan();
    addButter();
    waitIdle(Item::Spoon);
    waitIdle(Item::ButterPiece);
    expectNear(k->look(Item::Spoon).position, Vec2(518, 762), "the spoon came in");
    down(k->look(Item::Spoon).position);
    // Stirring beside the pan: the spoon comes in front and nothing melts.
    for (int i = 0; i < 30; ++i) {
        move(Vec2(700 + float(i % 5) * 10, 860));
        EXPECT_EQ(k->look(Item::Spoon).z, 101);
    }
    EXPECT_EQ(k->look(Item::PanButter).scale, 0.f);
    EXPECT_TRUE(audio().effectsPlayed("butter_fry.mp3").empty());

    for (int i = 0; i < 60; ++i) move(stirPoint(i));
    EXPECT_EQ(k->look(Item::Spoon).z, 91) << "inside: between the butter and the rim";
    EXPECT_LT(k->look(Item::ButterPiece).scale, 0.5f) << "the piece shrinks as the butter grows";
    up(stirPoint(60)); // letting go: the spoon stays where it is, still held
    EXPECT_EQ(k->stateOf(Item::Spoon), BatterKitchen::ToolState::Held);
    expectNear(k->look(Item::Spoon).position, stirPoint(59), "spoon left in the pan");

    // A later drag from an empty spot brings the spoon to the finger and goes on stirring.
    down(Vec2(700, 300));
    move(Vec2(690, 320));
    expectNear(k->look(Item::Spoon).position, Vec2(690, 320), "spoon back under the finger");
    for (int i = 60; i < 101; ++i) move(stirPoint(i));
    EXPECT_GE(k->look(Item::PanButter).scale, 1.0f) << "101 growth steps";
    EXPECT_EQ(k->stateOf(Item::Spoon), BatterKitchen::ToolState::Held) << "not melted on the 101st move";
    EXPECT_NE(k->look(Item::BurnParticle).position.x, kitchen_test::kParkingPoint.x);
    up(stirPoint(101));
    down(stirPoint(101));
    EXPECT_EQ(k->stateOf(Item::Spoon), BatterKitchen::ToolState::Held) << "touch up and down do not stir";

    move(stirPoint(102));
    EXPECT_EQ(k->stateOf(Item::Spoon), BatterKitchen::ToolState::Idle) << "melted on the 102nd move";
    const double t = gesture;
    expectNear(k->look(Item::BurnParticle).position, kitchen_test::kParkingPoint, "flame out");
    EXPECT_FALSE(k->isStirSoundPlaying());
    const auto sizzles = audio().effectsPlayed("butter_fry.mp3");
    ASSERT_EQ(sizzles.size(), 1u) << "one stretch of sizzle so far (under 4.02 s of stirring)";
    EXPECT_NEAR(audio().stopTime(sizzles[0].handle), t, 1e-6) << "the sizzle stops with the melt";
    up(stirPoint(102));

    // The kitchen shifts at 1.0 s for 0.5 s; the eggs prompt and the egg hint start at 1.5 s.
    expectSwitchAt(
        t, 1.5, [&] { return std::abs(k->look(Item::Bowl).position.x - 379.f) < 0.01f; }, "bowl in view");
    expectNear(k->look(BatterKitchen::egg(0)).position, Vec2(366.5f, 208), "1st egg");
    EXPECT_TRUE(hintShowing());
    expectNear(hintFrom(), Vec2(366.5f, 208), "egg hint, on the 1st egg");
    const auto prompt = effectTimes("Mix the eggs the batter.mp3", t);
    EXPECT_NEAR(prompt.first, 1.5, 1e-4);
    stepTo(t, 3.7);
    EXPECT_NEAR(effectTimes("Mix the eggs the batter.mp3", t).second, 1.5 + 2.19, 1.0 / 60);
    expectNear(k->look(Item::EggInHand).position, Vec2(1134.5f, 208), "the egg in hand stays behind");
}

TEST_F(Kitchen, TheMixCompletesOnThe256thMoveAndSurvivesPuttingTheBlenderDown) {
    ready();
    turnGas();
    placePan();
    addButter();
    melt();
    waitForTheBowl();
    for (int i = 0; i < 3; ++i) breakEgg(i);
    addFlour();
    waitIdle(Item::Blender);
    const Item ingredients[] = {Item::BowlButter, BatterKitchen::yolk(0), BatterKitchen::yolk(1),
                                BatterKitchen::yolk(2), Item::BowlFlour};
    for (Item s : ingredients) ASSERT_EQ(k->look(s).opacity, 255);
    EXPECT_EQ(k->mixProgress(), 0);

    down(k->look(Item::Blender).position);
    for (int i = 0; i < 20; ++i) move(Vec2(600, 600 + float(i)));
    EXPECT_EQ(k->look(Item::BowlPaste).opacity, 0) << "mixing outside the area does nothing";
    for (int i = 0; i < 100; ++i) move(mixPoint(i));
    EXPECT_EQ(k->look(Item::BowlPaste).opacity, 100);
    EXPECT_EQ(k->mixProgress(), 100);
    for (Item s : ingredients) EXPECT_EQ(k->look(s).opacity, 155);
    EXPECT_GE(audio().effectsPlayed("mixing.mp3").size(), 1u);
    up(mixPoint(100));

    waitIdle(Item::BlenderInHand);
    // The mixer hums in stretches of 1.68 s.
    const auto hum = audio().effectsPlayed("mixing.mp3").front();
    EXPECT_NEAR(audio().stopTime(hum.handle) - hum.time, 1.68, 1.0 / 60);
    EXPECT_FALSE(k->isStirSoundPlaying());
    EXPECT_EQ(mixBatter(155), 155);
    EXPECT_EQ(k->look(Item::BowlPaste).opacity, 255) << "progress kept across the put-down";
    EXPECT_EQ(k->mixProgress(), 255);
    EXPECT_FALSE(k->isBatterMixed());
    for (Item s : ingredients) EXPECT_EQ(k->look(s).opacity, 0);
    EXPECT_EQ(k->stateOf(Item::Blender), BatterKitchen::ToolState::Idle)
        << "let go after 255 moves: not mixed, comes back";
    waitIdle(Item::BlenderInHand);

    down(k->look(Item::Blender).position);
    move(mixPoint(0));
    EXPECT_EQ(k->stateOf(Item::Blender), BatterKitchen::ToolState::Idle) << "the 256th move completes the mix";
    EXPECT_TRUE(k->isBatterMixed());
    const double t = gesture;
    expectNear(k->look(Item::Blender).position, kitchen_test::kParkingPoint, "blender away");
    expectNear(k->look(Item::BlenderInHand).position, kitchen_test::kParkingPoint, "blender in hand away");
    up(mixPoint(0));
    expectSwitchAt(
        t, 2.0, [&] { return k->stateOf(Item::Bowl) == BatterKitchen::ToolState::Placed; }, "bowl ready");
    expectNear(k->look(Item::Bowl).position, Vec2(384.01f, 255.15f), "bowl at the pouring place");
    EXPECT_NEAR(k->look(Item::Bowl).scale, 0.7f, 1e-5);
    expectNear(k->look(Item::Mould).position, Vec2(384.5f, 609), "mould in the middle");
    EXPECT_NEAR(effectTimes("Pour it in the moulder.mp3", t).first, 2.0, 1e-4);
    expectSwitchAt(
        t, 2.2, [&] { return hintShowing(); }, "pour hint");
    expectNear(hintFrom(), Vec2(384, 209), "pour hint start");
}

TEST_F(Kitchen, EggsComeOneAtATimeAndTheFlourIsShownToAChildWhoWaits) {
    ready();
    turnGas();
    placePan();
    addButter();
    melt();
    waitForTheBowl();
    breakEgg(0);
    const double t1 = completed;
    EXPECT_EQ(k->eggsBroken(), 1);
    stepTo(t1, 0.5);
    ASSERT_TRUE(k->look(Item::EggInHand).animating) << "the first egg is still flying";
    const size_t before = clicks();
    const Vec2 second = k->look(BatterKitchen::egg(1)).position;
    dragTo(second, Vec2(590, 687));
    EXPECT_EQ(k->stateOf(BatterKitchen::egg(1)), BatterKitchen::ToolState::Idle) << "no second egg while one flies";
    EXPECT_TRUE(k->look(BatterKitchen::egg(1)).visible);
    EXPECT_EQ(clicks(), before);
    EXPECT_EQ(k->eggsBroken(), 1);
    up(Vec2(590, 687));

    breakEgg(1);
    const double t2 = completed;
    EXPECT_EQ(k->eggsBroken(), 2);
    expectSwitchAt(
        t2, 1.8, [&] { return hintShowing(); }, "hint for the third egg");
    expectNear(hintFrom(), Vec2(377, 254), "egg hint, on the 3rd egg");

    breakEgg(2);
    const double t3 = completed;
    EXPECT_EQ(k->eggsBroken(), 3);
    EXPECT_FALSE(hintShowing());
    stepTo(t3, 2.3, true);
    expectNear(k->look(Item::FlourBag).position, Vec2(389.5f, -243), "the bag waits below the screen");
    stepTo(t3, 2.8);
    expectNear(k->look(Item::FlourBag).position, Vec2(389.5f, 257), "the flour bag slid up");
    EXPECT_LT(k->look(Item::EggDish).position.y, -170.f) << "the egg dish left";
    stepTo(t3, 8.0, true);
    EXPECT_FALSE(hintShowing()) << "no hint at once after the third egg";
    stepTo(t3, 8.0);
    ASSERT_TRUE(hintShowing()) << "a child who waits 8 s is shown the flour";
    EXPECT_TRUE(k->look(Item::FlourBag).box.containsPoint(hintFrom())) << "the hand starts on the bag";
}

// A tool on its way is not taken: a finger on the pan while it slides up (0.5 s from the knob), on the
// spoon while it comes in (0.5 to 1.0 s after the butter drops) or on the next egg while the egg in hand
// still flies and breaks (1.3 s) picks nothing up and clicks nothing; once the tool is still, the same
// touch takes it.
TEST_F(Kitchen, AToolOnItsWayIsNotPickedUp) {
    struct Try {
        const char* what;
        Item tool;
        double after; // seconds after the gesture that set the tool moving
    };
    auto tryWhileMoving = [&](const Try& t) {
        SCOPED_TRACE(t.what);
        stepTo(completed, t.after);
        ASSERT_TRUE(k->look(t.tool).animating) << "the tool should still be on its way";
        const size_t before = clicks();
        const Vec2 at = k->look(t.tool).position;
        down(at);
        EXPECT_NE(k->stateOf(t.tool), BatterKitchen::ToolState::Held);
        EXPECT_EQ(clicks(), before) << "nothing was picked up";
        move(at + Vec2(5, 5));
        up(at + Vec2(5, 5));
    };
    ready();
    turnGas();
    tryWhileMoving({"the pan sliding up", Item::FryPan, 0.25});
    placePan();
    EXPECT_EQ(k->stateOf(Item::FryPan), BatterKitchen::ToolState::Placed) << "still, the pan is taken";
    addButter();
    tryWhileMoving({"the spoon coming in", Item::Spoon, 0.75});
    waitIdle(Item::Spoon);
    down(k->look(Item::Spoon).position);
    EXPECT_EQ(k->stateOf(Item::Spoon), BatterKitchen::ToolState::Held) << "still, the spoon is taken";
    up(k->look(Item::Spoon).position);
    melt();
    waitForTheBowl();
    breakEgg(0);
    {
        SCOPED_TRACE("the second egg while the first one breaks");
        stepTo(completed, 0.6);
        ASSERT_TRUE(k->look(Item::EggInHand).animating);
        const size_t before = clicks();
        down(k->look(BatterKitchen::egg(1)).position);
        EXPECT_NE(k->stateOf(BatterKitchen::egg(1)), BatterKitchen::ToolState::Held);
        EXPECT_TRUE(k->look(BatterKitchen::egg(1)).visible) << "the egg stays on the dish";
        EXPECT_EQ(clicks(), before);
        up(k->look(BatterKitchen::egg(1)).position);
    }
    breakEgg(1);
    EXPECT_EQ(k->eggsBroken(), 2) << "once the first egg is in, the second is taken";
}

// The pan, the butter dish, the flour bag and the blender wait just below the screen until their step.
// A finger anywhere along the bottom edge of the screen must not pick one up early (a blender taken
// before the flour would mix an empty bowl and never come back).
// An egg caught while the kitchen still slides (1.0 to 1.5 s after the melt) and broken at once stays
// broken: once the kitchen has settled, its place on the dish is empty, a finger there picks nothing
// up, and the bowl has one yolk.
TEST_F(Kitchen, AnEggBrokenWhileTheKitchenSlidesStaysBroken) {
    ready();
    turnGas();
    placePan();
    addButter();
    melt();
    const double melted = completed;
    stepTo(melted, 1.25); // half way through the shift
    const Item egg = BatterKitchen::egg(0);
    const Vec2 caught = k->look(egg).position;
    ASSERT_LT(caught.x, 768.f) << "the egg is coming into view";
    ASSERT_GT(caught.x, 400.f) << "the egg is still sliding";
    dragTo(caught, autoplay::kitchen::eggDropPoint(), 3);
    up(autoplay::kitchen::eggDropPoint());
    ASSERT_EQ(k->eggsBroken(), 1);
    stepTo(melted, 1.6);
    waitIdle(Item::EggInHand);
    wait(1.0);

    // Where the 1st egg sat on the dish once the kitchen settled (the 2nd and 3rd are still there).
    const Vec2 dishPlace(1134.5f - 768.f, 208.f);
    expectNear(k->look(BatterKitchen::egg(1)).position, Vec2(1195.5f - 768.f, 228.5f), "the 2nd egg on the dish");
    EXPECT_FALSE(k->look(egg).visible && k->look(egg).box.containsPoint(dishPlace)) << "the broken egg is back";
    drop(dishPlace + Vec2(0, -30), autoplay::kitchen::eggDropPoint());
    wait(2.5);
    EXPECT_EQ(k->eggsBroken(), 1) << "the same egg broke twice";
    int yolks = 0;
    for (size_t i = 0; i < 3; ++i) yolks += k->look(BatterKitchen::yolk(i)).opacity > 0 ? 1 : 0;
    EXPECT_EQ(yolks, 1);
}

TEST_F(Kitchen, ToolsWaitingBelowTheScreenAreOutOfReach) {
    auto sweepBottomEdge = [&](const char* stage) {
        SCOPED_TRACE(stage);
        const size_t before = clicks();
        for (float y : {-170.f, -150.f, -130.f, -110.f, -90.f})
            for (float x = 0.f; x <= 768.f; x += 16.f) {
                down(Vec2(x, y));
                for (Item tool : {Item::FryPan, Item::ButterDish, Item::FlourBag, Item::Blender})
                    ASSERT_NE(k->stateOf(tool), BatterKitchen::ToolState::Held) << "picked up at " << x << "," << y;
                up(Vec2(x, y));
            }
        EXPECT_EQ(clicks(), before) << "nothing was picked up";
    };
    ready();
    sweepBottomEdge("before the gas");
    turnGas();
    placePan();
    addButter();
    melt();
    waitForTheBowl();
    for (int i = 0; i < 3; ++i) breakEgg(i);
    sweepBottomEdge("the eggs in the bowl, the blender still below");
    addFlour();
    mixBatter();
    EXPECT_EQ(k->stateOf(Item::Blender), BatterKitchen::ToolState::Idle);
    EXPECT_EQ(k->look(Item::BowlPaste).opacity, 255) << "the blender mixed the batter after the flour";
}

TEST_F(Kitchen, NoStepAnswersWhileTheSavedPopupIsOpen) {
    auto openPopup = [&] {
        CoveringLayer* popup = CoveringLayer::create();
        popup->coverLayer(k, 1111);
        return popup;
    };
    ready();
    Node* popup = openPopup();
    turnGas();
    EXPECT_FALSE(claimedByKitchen()) << "touch down declines the touch";
    EXPECT_FALSE(k->isGasOn());
    EXPECT_EQ(clicks(), 0u);
    popup->removeFromParent();
    turnGas();
    EXPECT_TRUE(claimedByKitchen());
    EXPECT_TRUE(k->isGasOn());

    // Mid-drag: the popup stops the pan from following, dropping and coming back.
    waitIdle(Item::FryPan);
    down(k->look(Item::FryPan).position);
    move(Vec2(500, 300));
    popup = openPopup();
    move(centreOf(kitchen_test::kPanTarget));
    expectNear(k->look(Item::FryPan).position, Vec2(500, 300), "the pan stays put");
    EXPECT_EQ(k->stateOf(Item::FryPan), BatterKitchen::ToolState::Held);
    up(Vec2(500, 300));
    EXPECT_EQ(k->stateOf(Item::FryPan), BatterKitchen::ToolState::Held) << "no return under the popup";
    EXPECT_FALSE(k->look(Item::FryPan).animating);
    EXPECT_EQ(k->touchPoint(), Vec2(500, 300)) << "touch up takes the point even under the popup";
    popup->removeFromParent();

    // Stirring under the popup melts nothing.
    placePan();
    addButter();
    waitIdle(Item::Spoon);
    down(k->look(Item::Spoon).position);
    popup = openPopup();
    for (int i = 0; i < 120; ++i) move(stirPoint(i));
    EXPECT_EQ(k->look(Item::PanButter).scale, 0.f);
    up(stirPoint(0));
    popup->removeFromParent();
    EXPECT_GT(melt(), 100);
    EXPECT_EQ(k->stateOf(Item::Spoon), BatterKitchen::ToolState::Idle);
}

TEST_F(Kitchen, TimedTablesOfTheEggsAndThePour) {
    ready();
    turnGas();
    placePan();
    addButter();
    melt();
    waitForTheBowl();
    breakEgg(0);
    const double t = completed;
    expectNear(k->look(BatterKitchen::egg(0)).position, kitchen_test::kParkingPoint, "the egg is used");
    expectSwitchAt(
        t, 0.5, [&] { return k->look(Item::EggInHand).picture == "cm_egg_move_crack.png"; }, "crack");
    expectNear(k->look(Item::EggInHand).position, Vec2(583, 699), "over the bowl");
    expectSwitchAt(
        t, 1.3, [&] { return k->look(Item::BrokenEgg).visible && k->look(Item::YolkDrop).visible; }, "shell and yolk");
    expectNear(k->look(Item::EggInHand).position, kitchen_test::kParkingPoint, "the egg in hand parked");
    expectSwitchAt(
        t, 1.8, [&] { return !k->look(Item::YolkDrop).visible; }, "the yolk drop landed");
    expectNear(k->look(Item::YolkDrop).position, Vec2(374, 655), "in the bowl");
    stepTo(t, 1.8 + 4.0 / 60);
    EXPECT_EQ(k->look(BatterKitchen::yolk(0)).opacity, 255) << "yolk 1 in the bowl";
    EXPECT_EQ(k->look(BatterKitchen::yolk(1)).opacity, 0);
    expectSwitchAt(
        t, 2.3, [&] { return !k->look(Item::BrokenEgg).visible; }, "shell gone");
    const auto broke = effectTimes("egg_broke.mp3", t), fall = effectTimes("egg_fall.mp3", t);
    EXPECT_NEAR(broke.first, 0.5, 1e-4);
    EXPECT_NEAR(broke.second, 1.27, 1.0 / 60);
    EXPECT_NEAR(fall.first, 1.57, 1.0 / 60);
    EXPECT_NEAR(fall.second, 2.13, 1.0 / 60);

    breakEgg(1);
    breakEgg(2);
    addFlour();
    const double f = completed;
    expectSwitchAt(
        f, 0.5, [&] { return std::abs(k->look(Item::FlourParticle).position.x - 481.f) < 0.01f; }, "dust");
    expectSwitchAt(
        f, 2.5, [&] { return k->look(Item::FlourParticle).position.x == kitchen_test::kParkingPoint.x; }, "dust");
    expectSwitchAt(
        f, 3.0, [&] { return k->look(Item::FlourBag).visible; }, "bag back");
    EXPECT_EQ(k->look(Item::BowlFlour).opacity, 255);
    expectSwitchAt(
        f, 4.0, [&] { return std::abs(k->look(Item::Blender).position.y - 229.f) < 0.01f; }, "blender in");
    expectSwitchAt(
        f, 4.3, [&] { return hintShowing(); }, "blender hint");
    expectNear(hintFrom(), Vec2(384, 209), "blender hint start");

    mixBatter();
    waitForTheReadyBowl();
    const Vec2 home = k->look(Item::Bowl).position;
    drop(home, k->look(Item::PourBowl).position, 8,
         [&] { return k->stateOf(Item::Bowl) == BatterKitchen::ToolState::Idle; });
    const double p = completed;
    EXPECT_FALSE(k->look(Item::Bowl).visible);
    EXPECT_TRUE(k->look(Item::PourBowl).visible);
    EXPECT_EQ(k->look(Item::MouldFront).z, 105);
    expectNear(k->look(Item::BowlPaste).position, kitchen_test::kParkingPoint, "the batter left the bowl");
    // A tap on the next button's place before it shows does nothing.
    tap(k->look(Item::NextButton).position);
    EXPECT_EQ(game->layer<BatterKitchen>(), k);
    expectSwitchAt(
        p, 3.2, [&] { return k->look(Item::Bowl).visible && !k->look(Item::PourBowl).visible; }, "bowl back");
    EXPECT_EQ(k->look(Item::MouldFront).z, 83);
    EXPECT_EQ(k->look(Item::MouldPaste).opacity, 255);
    stepTo(p, 3.7);
    expectNear(k->look(Item::Bowl).position, home, "bowl home");
    expectSwitchAt(
        p, 4.0, [&] { return k->look(Item::NextButton).visible; }, "next button");
    EXPECT_NEAR(effectTimes("particle.mp3", p).first, 4.0, 1e-4);
    const auto stars = harness::Harness::findAll(k, [](Node* n) { return n->getLocalZOrder() == 9999; });
    EXPECT_EQ(stars.size(), 1u) << "the star burst";
    const auto pourSound = effectTimes("pour_fall.mp3", p);
    EXPECT_NEAR(pourSound.first, 0.2, 1e-4);
    EXPECT_NEAR(pourSound.second, 3.2, 1.0 / 60);

    tapNext();
    h().step();
    EXPECT_NE(game->layer<Oven>(), nullptr);
    k = nullptr;
}

TEST_F(Kitchen, BuildsTheLayout) {
    struct Row {
        const char* what;
        Item item;
        const char* file;
        Vec2 position;
        int z;
        bool visible;
        int opacity;
    };
    const Vec2 park = kitchen_test::kParkingPoint;
    const Row rows[] = {
        {"bgLeft", Item::BackgroundLeft, "cm_bg.png", {384, 512}, 0, true, 255},
        {"bgRight", Item::BackgroundRight, "cm_bg.png", {1152, 512}, 0, true, 255},
        {"nextButton", Item::NextButton, "btn_next.png", {696, 1121}, 120, false, 255},
        {"stove", Item::Stove, "cm_stove.png", {389.5f, 589}, 0, true, 255},
        {"stoveKnob", Item::StoveKnob, "cm_stove_btn.png", {385.5f, 549.58f}, 0, true, 255},
        {"fryPan", Item::FryPan, "cm_fry_pan.png", {420, -273}, 10, true, 255},
        {"fryPanFront", Item::FryPanFront, "cm_fry_pan_front.png", {479, 711}, 100, false, 255},
        {"butterDish", Item::ButterDish, "cm_butter_dish.png", {420, -273}, 0, true, 255},
        {"butterPiece", Item::ButterPiece, "cm_butter_move.png", park, 101, true, 255},
        {"panButter", Item::PanButter, "cm_butter_melt.png", {385.51f, 691.24f}, 90, true, 255},
        {"bowl", Item::Bowl, "cm_bowl.png", {1147, 626.5f}, 90, true, 255},
        {"bowlButter", Item::BowlButter, "cm_butter_melt.png", {1148.5f, 601}, 90, true, 255},
        {"yolk 1", BatterKitchen::yolk(0), "cm_egg_yolk.png", {316.71f, 618.25f}, 90, true, 0},
        {"yolk 2", BatterKitchen::yolk(1), "cm_egg_yolk.png", {430.71f, 604.25f}, 90, true, 0},
        {"yolk 3", BatterKitchen::yolk(2), "cm_egg_yolk.png", {394.71f, 624.25f}, 90, true, 0},
        {"bowlPaste", Item::BowlPaste, "cm_cake_paste_1.png", {379, 626.5f}, 99, true, 0},
        {"bowlFront", Item::BowlFront, "cm_bowl_front.png", {1147, 626.5f}, 100, true, 255},
        {"eggDish", Item::EggDish, "cm_egg_dish.png", {1153, 212}, 100, true, 255},
        {"egg 3", BatterKitchen::egg(2), "cm_egg_3.png", {1145, 254}, 100, true, 255},
        {"egg 2", BatterKitchen::egg(1), "cm_egg_2.png", {1195.5f, 228.5f}, 100, true, 255},
        {"egg 1", BatterKitchen::egg(0), "cm_egg_1.png", {1134.5f, 208}, 100, true, 255},
        {"eggInHand", Item::EggInHand, "cm_egg_move.png", {1134.5f, 208}, 100, true, 255},
        {"brokenEgg", Item::BrokenEgg, "cm_break_egg.png", {372, 862}, 100, false, 255},
        {"yolkDrop", Item::YolkDrop, "cm_egg_yolk_drop.png", {373, 824}, 100, false, 255},
        {"spoon", Item::Spoon, "cm_spoon.png", {918, 1162}, 91, true, 255},
        {"flourBag", Item::FlourBag, "cm_gram_flour.png", {389.5f, -243}, 100, true, 255},
        {"flourInHand", Item::FlourInHand, "cm_gram_flour_move.png", park, 100, true, 255},
        {"bowlFlour", Item::BowlFlour, "cm_gram_flour_mix.png", {383.5f, 617.5f}, 93, true, 0},
        {"blender", Item::Blender, "cm_blender.png", {397, -271}, 100, true, 255},
        {"blenderInHand", Item::BlenderInHand, "cm_blender_move.png", park, 100, true, 255},
        {"pourBowl", Item::PourBowl, "cm_bowl_move.png", {565, 828.5f}, 100, false, 255},
        {"pourPaste", Item::PourPaste, "cm_cake_paste.png", {565, 828.5f}, 100, false, 255},
        {"pourBowlFront", Item::PourBowlFront, "cm_bowl_front_move.png", {565, 828.5f}, 102, false, 255},
        {"pourStream", Item::PourStream, "cm_cake_paste_move.png", {473, 683.5f}, 102, false, 255},
        {"mould", Item::Mould, "cm_mould_princess.png", {1152.5f, 609}, 80, true, 255},
        {"mould paste", Item::MouldPaste, "cm_mould_princess_mould_paste.png", {1152.5f, 609}, 81, true, 0},
        {"mould front", Item::MouldFront, "cm_mould_princess_front.png", {1152.5f, 609}, 83, true, 255},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const BatterKitchen::Look look = k->look(r.item);
        ASSERT_TRUE(look.exists);
        EXPECT_EQ(look.picture, r.file);
        expectNear(look.position, r.position, "position");
        EXPECT_EQ(look.z, r.z);
        EXPECT_EQ(look.visible, r.visible);
        EXPECT_EQ(look.opacity, r.opacity);
    }
    EXPECT_EQ(k->look(Item::StoveKnob).rotation, 90.f);
    EXPECT_FALSE(k->isGasOn());
    EXPECT_EQ(k->look(Item::PanButter).scale, 0.f);
    expectNear(k->look(Item::BlenderInHand).anchor, Vec2(0.5f, 1.0f), "hangs below the finger");
    EXPECT_EQ(k->look(Item::FlourParticle).z, 99);
    expectNear(k->look(Item::FlourParticle).position, kitchen_test::kParkingPoint, "flour dust parked");
    EXPECT_FALSE(k->look(Item::BurnParticle).exists) << "no flame before the gas is on";
    EXPECT_EQ(k->look(Item::HintHand).z, 110);
    expectNear(k->look(Item::HintHand).position, Vec2(402, 538), "first hint, its fingertip on the knob");
    EXPECT_EQ(k->getScaleY(), 0.75f);
    EXPECT_EQ(k->getScaleX(), 1.f);
    EXPECT_EQ(k->toolbar().toolbarMenu()->getLocalZOrder(), 110);
    ASSERT_FALSE(game->host().callsTo("analyticsSetScreen").empty());
    EXPECT_EQ(game->host().callsTo("analyticsSetScreen").back().arg.rfind("Tovanelle : CakeMaking", 0), 0u);
    // The next button pulses while it waits.
    wait(0.3);
    EXPECT_GT(k->look(Item::NextButton).scale, 1.05f);
}

TEST_F(Kitchen, ThePreviewHidesTheToolbarAndTheMapLeadsToTheCakeChoice) {
    ready();
    const WorkshopToolbar& bar = k->toolbar();
    tap(bar.settingsSlot());
    ASSERT_TRUE(bar.isSettingsOpen());
    wait(0.7);
    tap(bar.previewSlot());
    for (const Node* button :
         std::initializer_list<const Node*>{bar.musicToggle(), bar.settingsButton(), bar.shareButton(),
                                            bar.soundToggle(), bar.mapButton(), bar.saveButton()})
        EXPECT_FALSE(button->isVisible());
    EXPECT_TRUE(bar.previewToggle()->isVisible());
    EXPECT_TRUE(k->look(Item::Stove).visible && k->look(Item::BackgroundLeft).visible) << "the kitchen stays in view";
    tap(bar.previewSlot());
    EXPECT_TRUE(bar.mapButton()->isVisible());
    tap(bar.mapSlot());
    wait(0.6);
    EXPECT_NE(game->layer<CakeSelection>(), nullptr) << "the map leads to the cake choice";
    k = nullptr;
}

// The real saved notice: the save button mid-way through the kitchen opens it, every step waits
// while it is open, and the kitchen goes on once it is closed. The pointing hand is back after the shot.
TEST_F(Kitchen, TheSavedNoticeFromTheSaveButtonHoldsTheKitchen) {
    ready();
    turnGas();
    placePan();
    wait(1.2); // the butter hint is showing
    ASSERT_TRUE(hintShowing());
    const WorkshopToolbar& bar = k->toolbar();
    tap(bar.settingsSlot());
    wait(0.7);
    tap(bar.saveSlot());
    const auto* popup = coverOn<SavePopup>(k);
    ASSERT_NE(popup, nullptr) << "the saved notice is open";
    EXPECT_TRUE(k->look(Item::HintHand).visible) << "the hand is back after the picture";
    EXPECT_TRUE(bar.settingsButton()->isVisible()) << "the toolbar is back after the picture";
    EXPECT_TRUE(h().stepUntil([&] { return k->getScaleY() == 0.75f; })) << "squeezed again once the file is written";

    const Vec2 dish = k->look(Item::ButterDish).position;
    drop(dish, centreOf(kitchen_test::kButterTarget));
    EXPECT_EQ(k->stateOf(Item::ButterDish), BatterKitchen::ToolState::Idle);
    EXPECT_EQ(k->look(Item::ButterDish).picture, "cm_butter_dish.png") << "the butter was not picked up";
    expectNear(k->look(Item::ButterPiece).position, kitchen_test::kParkingPoint, "the butter stays put");

    tap(popup->closeMenu(), popup->closeButton()->getPosition());
    wait(1.0);
    ASSERT_FALSE(isLayerCovered(k)) << "the notice closed";
    addButter();
    EXPECT_NE(k->look(Item::ButterPiece).position.x, kitchen_test::kParkingPoint.x) << "the butter went in";
}

TEST(KitchenBuild, TogglesShowTheSwitchStates) {
    KitchenPlayer p;
    p.open(2, /*effects*/ false, /*music*/ false);
    auto fileOf = [](const MenuItemToggle* t) {
        return static_cast<MenuItemImage*>(t->getSelectedItem())->getNormalFile();
    };
    EXPECT_EQ(fileOf(p.k->toolbar().musicToggle()), "btn_music_off.png");
    EXPECT_EQ(fileOf(p.k->toolbar().soundToggle()), "btn_sound_off.png");
    EXPECT_EQ(p.k->look(Item::Mould).picture, "cm_mould_chocobrownie-.png");
    expectNear(p.k->look(Item::Mould).position, Vec2(1155, 579), "brownie mould");
    // The prompt is played even with effects off (the effects volume silences it).
    EXPECT_EQ(p.audio().effectsPlayed("Turn on the gas and allow the butter to melt.mp3").size(), 1u);
    p.close();
}

} // namespace

namespace {

// A packaged root holding every shipped file but `missing` (links to the repository's files).
std::string resourcesWithout(const harness::TempDir& dir, const std::vector<std::string>& missing) {
    namespace fs = std::filesystem;
    for (const auto& entry : fs::directory_iterator(harness::Harness::repositoryResources())) {
        const std::string name = entry.path().filename().string();
        if (std::find(missing.begin(), missing.end(), name) != missing.end()) continue;
        fs::create_symlink(entry.path(), fs::path(dir.path()) / name);
    }
    return dir.path();
}

// Without the melting butter and the batter art, those are empty sprites: the melt and the mix take
// their usual stirs, unseen, and the kitchen goes on to the oven.
TEST(KitchenBuild, MissingStepArtStillLeadsToTheOven) {
    harness::TempDir dir;
    KitchenPlayer p;
    p.open(3, true, true, resourcesWithout(dir, {"cm_butter_melt.png", "cm_cake_paste_1.png"}));
    for (Item missing : {Item::PanButter, Item::BowlPaste, Item::BowlButter})
        ASSERT_FALSE(p.k->look(missing).hasPicture);
    p.wait(1.0);
    p.turnGas();
    p.placePan();
    p.addButter();
    EXPECT_GT(p.melt(), 100);
    p.waitForTheBowl();
    for (int i = 0; i < 3; ++i) p.breakEgg(i);
    p.addFlour();
    EXPECT_GT(p.mixBatter(), 255);
    p.pourBatter();
    p.tapNext();
    p.h().step();
    EXPECT_NE(p.game->layer<Oven>(), nullptr);
    p.close();
}

// With no art at all the kitchen is an empty layer that takes every gesture without harm.
TEST(KitchenBuild, NoArtAtAllStillTakesTouches) {
    harness::TempDir dir;
    KitchenPlayer p;
    p.open(1, true, true, dir.path());
    ASSERT_NE(p.k, nullptr);
    EXPECT_FALSE(p.k->look(Item::FryPan).hasPicture); // missing art is an empty sprite
    EXPECT_FALSE(p.k->look(Item::HintHand).hasPicture);
    p.wait(1.0);
    p.tap(Vec2(385.5f, 549.58f));
    p.drop(Vec2(420, 227), centreOf(kitchen_test::kPanTarget));
    p.dragTo(Vec2(518, 762), centreOf(kitchen_test::kStirArea), 120);
    p.up(centreOf(kitchen_test::kStirArea));
    p.drop(Vec2(384, 255), Vec2(565, 828.5f));
    p.tap(Vec2(696, 1121));
    p.wait(5.0);
    EXPECT_EQ(p.game->layer<BatterKitchen>(), p.k);
    p.close();
}

} // namespace

namespace {

// Every tool let go over the middle of what it is drawn going into: the stove, the pan on it, the bowl
// (eggs, flour, the blender's whisk), the mould. The middles are the items' places after the kitchen
// has shifted one screen left: the stove (389.5, 589), the pan on it (479, 711), the bowl (1147 - 768,
// 626.5), and each cake's mould slid in by 768.
TEST(KitchenDrops, OverTheMiddleOfWhatTheToolGoesIntoCount) {
    const Vec2 stove(389.5f, 589.f), pan(479.f, 711.f), bowl(379.f, 626.5f);
    const Vec2 moulds[4] = {{}, {1152.5f - 768.f, 609.f}, {1155.f - 768.f, 579.f}, {1156.f - 768.f, 571.5f}};
    for (int cake = 1; cake <= 3; ++cake) {
        SCOPED_TRACE("cake " + std::to_string(cake));
        KitchenPlayer p;
        p.open(cake);
        BatterKitchen* k = p.k;
        p.wait(1.0);
        p.turnGas();

        p.waitIdle(Item::FryPan);
        p.drop(k->look(Item::FryPan).position, stove);
        EXPECT_EQ(k->stateOf(Item::FryPan), BatterKitchen::ToolState::Placed) << "the pan over the stove";

        p.waitIdle(Item::ButterDish);
        p.drop(k->look(Item::ButterDish).position, pan);
        p.wait(0.6);
        EXPECT_NEAR(k->look(Item::ButterPiece).position.x, 383.5f, 1.f) << "the butter over the pan";

        // Stirring round the middle of the pan melts the butter.
        p.waitIdle(Item::Spoon);
        p.down(k->look(Item::Spoon).position);
        for (int i = 0; i < 300 && k->stateOf(Item::Spoon) == BatterKitchen::ToolState::Held; ++i)
            p.move(pan + Vec2(40.f * std::cos(float(i) * 0.5f), 25.f * std::sin(float(i) * 0.5f)));
        p.up(pan);
        EXPECT_GE(k->look(Item::PanButter).scale, 1.f) << "stirred round the middle of the pan";

        p.waitForTheBowl();
        for (int i = 0; i < 3; ++i) {
            p.waitIdle(Item::EggInHand);
            p.waitIdle(BatterKitchen::egg(i));
            p.drop(k->look(BatterKitchen::egg(i)).position, bowl);
            EXPECT_EQ(k->eggsBroken(), i + 1) << "egg " << i + 1 << " over the middle of the bowl";
        }

        p.waitIdle(Item::FlourBag);
        p.drop(k->look(Item::FlourBag).position, bowl);
        EXPECT_TRUE(k->look(Item::FlourInHand).animating) << "the flour over the middle of the bowl";

        // The blender hangs below the finger: the finger holds it so that the middle of the blender
        // as drawn is over the middle of the bowl, and circles there.
        p.waitIdle(Item::Blender);
        p.down(k->look(Item::Blender).position);
        const float half = k->look(Item::BlenderInHand).size.height / 2.f;
        for (int i = 0; i < 600 && k->stateOf(Item::Blender) == BatterKitchen::ToolState::Held; ++i)
            p.move(bowl + Vec2(30.f * std::cos(float(i) * 0.5f), half + 20.f * std::sin(float(i) * 0.5f)));
        p.up(bowl + Vec2(0, half));
        EXPECT_EQ(k->look(Item::BowlPaste).opacity, 255) << "mixed in the middle of the bowl";

        p.waitForTheReadyBowl();
        p.drop(k->look(Item::Bowl).position, moulds[cake]);
        EXPECT_TRUE(k->look(Item::PourBowl).visible) << "the bowl over the middle of the mould pours";
        p.close();
    }
}

} // namespace
