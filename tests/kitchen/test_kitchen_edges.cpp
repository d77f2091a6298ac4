// The kitchen's targets, timings and prompts against the numbers the game is designed to, written out
// here: each drop target and stirring area tried just inside and just outside each edge, the sizzle's
// and the whirr's stretches just before and after their ends, and every prompt heard to its length.
#include "KitchenPlayer.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

using namespace engine;
using Item = BatterKitchen::Item;
using kitchen_test::KitchenPlayer;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Rect(x, y, w, h) in design units: lower left corner, width, height; a point on an edge is inside.
// The kitchen runs in a 768 x 1024 window here, where design units are the layer's own.
struct Box {
    float x, y, w, h;
    Vec2 centre() const { return Vec2(x + w / 2, y + h / 2); }
};
constexpr Box kPanTarget{320, 525, 150, 200};    // the pan's position, onto the stove
constexpr Box kButterTarget{310, 590, 150, 200}; // the butter piece's position, into the pan
constexpr Box kStirArea{373, 740, 197, 55};      // the touch point, stirring
constexpr Box kEggTarget{432, 526, 400, 400};    // the egg in hand's position, over the bowl
constexpr Box kFlourTarget{532, 526, 200, 300};  // the flour in hand's position, over the bowl
constexpr Box kMixArea{309, 906, 170, 78};       // the touch point, mixing

// A point just inside or just outside one edge of a box.
struct Probe {
    Vec2 at;
    bool inside;
    std::string edge;
};

// Just inside (0.5 units) and just outside (1 unit) each edge. Along the edge the probe sits in the
// middle, unless that outside point lies in `drawn` (the drawn item the target stands for, which counts
// as part of the target too): then the first place along the edge outside it; an edge wholly covered
// by the drawn item keeps only its inside probe.
std::vector<Probe> probesOf(const Box& b, const Rect& drawn = Rect()) {
    std::vector<Probe> probes;
    const float along[] = {0.5f, 0.02f, 0.98f, 0.1f, 0.9f, 0.25f, 0.75f};
    auto edge = [&](const char* name, auto pointAt, float in, float out) {
        for (float t : along) {
            const Vec2 outside = pointAt(out, t);
            if (drawn.size.width > 0 && drawn.containsPoint(outside)) continue;
            probes.push_back({pointAt(in, t), true, name});
            probes.push_back({outside, false, name});
            return;
        }
        probes.push_back({pointAt(in, 0.5f), true, name});
    };
    auto vertical = [&](float x) { return [&b, x](float dx, float t) { return Vec2(x + dx, b.y + b.h * t); }; };
    auto horizontal = [&](float y) { return [&b, y](float dy, float t) { return Vec2(b.x + b.w * t, y + dy); }; };
    edge("left", vertical(b.x), 0.5f, -1.f);
    edge("right", vertical(b.x + b.w), -0.5f, 1.f);
    edge("bottom", horizontal(b.y), 0.5f, -1.f);
    edge("top", horizontal(b.y + b.h), -0.5f, 1.f);
    return probes;
}

// Just outside (1 unit) each edge of `drawn`, the drawn item a target also counts over: where the
// target ends for the player. Each point is as near the target's middle as the edge allows (so a target
// grown past the drawn item is found); points inside the target's own box are left out.
std::vector<Probe> aroundDrawn(const Rect& drawn, const Box& target) {
    const Rect own(target.x, target.y, target.w, target.h);
    const float x = std::clamp(target.centre().x, drawn.getMinX(), drawn.getMaxX());
    const float y = std::clamp(target.centre().y, drawn.getMinY(), drawn.getMaxY());
    std::vector<Probe> out;
    const std::pair<Vec2, const char*> points[] = {
        {Vec2(drawn.getMinX() - 1, y), "left of the drawn item"},
        {Vec2(drawn.getMaxX() + 1, y), "right of the drawn item"},
        {Vec2(x, drawn.getMinY() - 1), "below the drawn item"},
        {Vec2(x, drawn.getMaxY() + 1), "above the drawn item"},
    };
    for (const auto& [at, where] : points)
        if (!own.containsPoint(at)) out.push_back({at, false, where});
    return out;
}

std::string describe(const Probe& p) {
    return std::string(p.inside ? "just inside " : "just outside ") + p.edge + " edge at (" + std::to_string(p.at.x) +
           ", " + std::to_string(p.at.y) + ")";
}

struct KitchenEdges : ::testing::Test, KitchenPlayer {
    void TearDown() override { close(); }

    void start() {
        open(1);
        stepTo(built, 1.0);
    }
    // The steps up to a tool, each done the way a player does it, at the middle of its target.
    void toThePan() {
        start();
        turnGas();
        waitIdle(Item::FryPan);
    }
    void toTheButter() {
        toThePan();
        drop(k->look(Item::FryPan).position, kPanTarget.centre());
        ASSERT_EQ(k->stateOf(Item::FryPan), BatterKitchen::ToolState::Placed);
        waitIdle(Item::FryPan);
        waitIdle(Item::ButterDish);
    }
    void toTheSpoon() {
        toTheButter();
        drop(k->look(Item::ButterDish).position, kButterTarget.centre());
        waitIdle(Item::Spoon);
        waitIdle(Item::ButterPiece);
    }
    void toTheEggs() {
        toTheSpoon();
        down(k->look(Item::Spoon).position);
        for (int i = 0; i < 400 && k->stateOf(Item::Spoon) == BatterKitchen::ToolState::Held; ++i)
            move(Vec2(kStirArea.x + 20 + float(i % 8) * 20, kStirArea.centre().y));
        up(kStirArea.centre());
        ASSERT_EQ(k->stateOf(Item::Spoon), BatterKitchen::ToolState::Idle) << "the butter did not melt";
        waitIdle(Item::Bowl);
        waitIdle(BatterKitchen::egg(0));
    }
    void breakEggAt(int i, const Vec2& at) {
        waitIdle(Item::EggInHand);
        waitIdle(BatterKitchen::egg(i));
        drop(k->look(BatterKitchen::egg(i)).position, at);
    }
    void toTheFlour() {
        toTheEggs();
        for (int i = 0; i < 3; ++i) breakEggAt(i, kEggTarget.centre());
        ASSERT_EQ(k->eggsBroken(), 3);
        waitIdle(Item::FlourBag);
    }
    void toTheBlender() {
        toTheFlour();
        drop(k->look(Item::FlourBag).position, kFlourTarget.centre());
        waitIdle(Item::Blender);
    }
};

// ---------------------------------------------------------------------------------------------------
// Drops: the held tool goes to the finger and counts when its position is inside the target. The
// outside probes of one drag come first (none may count); an inside probe ends the drag and must count,
// so each inside probe gets a kitchen of its own (the eggs: one per egg).

TEST_F(KitchenEdges, ThePanCountsOnTheStoveInsideItsRectangleOnly) {
    toThePan();
    const Rect panPlace = k->look(Item::FryPanFront).box; // where the placed pan is drawn
    auto probes = probesOf(kPanTarget, panPlace);
    for (const Probe& p : aroundDrawn(panPlace, kPanTarget)) probes.insert(probes.begin(), p);
    int outside = 0;
    down(k->look(Item::FryPan).position);
    for (const Probe& p : probes) {
        if (p.inside) continue;
        move(p.at);
        ++outside;
        EXPECT_EQ(k->stateOf(Item::FryPan), BatterKitchen::ToolState::Held) << "placed " << describe(p);
    }
    up(probes.back().at);
    EXPECT_GE(outside, 3) << "every edge but the one under the placed pan is tried from outside";
    for (const Probe& p : probes) {
        if (!p.inside) continue;
        toThePan();
        drop(k->look(Item::FryPan).position, p.at, 1);
        EXPECT_EQ(k->stateOf(Item::FryPan), BatterKitchen::ToolState::Placed) << "missed " << describe(p);
    }
}

TEST_F(KitchenEdges, TheButterCountsInThePanInsideItsRectangleOnly) {
    toTheButter();
    const auto probes = probesOf(kButterTarget, k->look(Item::FryPan).box);
    int outside = 0;
    down(k->look(Item::ButterDish).position);
    for (const Probe& p : probes) {
        if (p.inside) continue;
        move(p.at);
        ++outside;
        EXPECT_EQ(k->stateOf(Item::ButterDish), BatterKitchen::ToolState::Held) << "went in " << describe(p);
    }
    up(probes.back().at);
    EXPECT_GE(outside, 3);
    for (const Probe& p : probes) {
        if (!p.inside) continue;
        toTheButter();
        drop(k->look(Item::ButterDish).position, p.at, 1);
        // In: the piece slides to (383.5, 706) in the pan over 0.5 s (a miss would take it home).
        wait(0.6);
        EXPECT_NEAR(k->look(Item::ButterPiece).position.x, 383.5f, 0.5f) << "bounced back " << describe(p);
        EXPECT_NEAR(k->look(Item::ButterPiece).position.y, 706.f, 0.5f) << "bounced back " << describe(p);
    }
}

TEST_F(KitchenEdges, AnEggBreaksOverTheBowlInsideItsRectangleOnly) {
    toTheEggs();
    const auto probes = probesOf(kEggTarget, k->look(Item::Bowl).box);
    int outside = 0;
    waitIdle(BatterKitchen::egg(0));
    down(k->look(BatterKitchen::egg(0)).position);
    for (const Probe& p : probes) {
        if (p.inside) continue;
        move(p.at);
        ++outside;
        EXPECT_EQ(k->eggsBroken(), 0) << "broken " << describe(p);
    }
    up(probes.back().at);
    EXPECT_GE(outside, 4);
    std::vector<Probe> inside;
    for (const Probe& p : probes)
        if (p.inside) inside.push_back(p);
    for (size_t n = 0; n < inside.size(); ++n) {
        const int egg = int(n % 3);
        if (egg == 0) {
            close();
            toTheEggs();
        }
        waitIdle(Item::EggInHand);
        waitIdle(BatterKitchen::egg(egg));
        drop(k->look(BatterKitchen::egg(egg)).position, inside[n].at, 1);
        EXPECT_EQ(k->eggsBroken(), egg + 1) << "bounced back " << describe(inside[n]);
    }
}

TEST_F(KitchenEdges, TheFlourPoursOverTheBowlInsideItsRectangleOnly) {
    toTheFlour();
    const auto probes = probesOf(kFlourTarget, k->look(Item::Bowl).box);
    int outside = 0;
    down(k->look(Item::FlourBag).position);
    for (const Probe& p : probes) {
        if (p.inside) continue;
        move(p.at);
        ++outside;
        EXPECT_EQ(k->stateOf(Item::FlourBag), BatterKitchen::ToolState::Held) << "poured " << describe(p);
    }
    up(probes.back().at);
    EXPECT_GE(outside, 4);
    for (const Probe& p : probes) {
        if (!p.inside) continue;
        toTheFlour();
        drop(k->look(Item::FlourBag).position, p.at, 1);
        // In: the flour heap in the bowl fades in from 0.5 s on (a miss leaves it transparent).
        wait(0.8);
        EXPECT_GT(k->look(Item::BowlFlour).opacity, 0) << "bounced back " << describe(p);
    }
}

// Stirring and mixing test the finger itself: one unit of progress per move inside, none outside. The
// pan on the stove counts for stirring too, and the bowl for mixing: the blender hangs below the finger,
// so the finger counts where the blender's whisk (its lowest quarter, the middle of it a quarter of the
// way up: three quarters of its height below the finger) is over the bowl.
TEST_F(KitchenEdges, StirringAndMixingCountInsideTheirAreasOnly) {
    toTheSpoon();
    down(k->look(Item::Spoon).position);
    auto stirs = probesOf(kStirArea, k->look(Item::FryPan).box);
    for (const Probe& p : aroundDrawn(k->look(Item::FryPan).box, kStirArea)) stirs.push_back(p);
    for (const Probe& p : stirs) {
        const float before = k->look(Item::PanButter).scale;
        move(p.at);
        EXPECT_NEAR(k->look(Item::PanButter).scale - before, p.inside ? 0.01f : 0.f, 1e-4f) << describe(p);
        EXPECT_EQ(k->look(Item::Spoon).z, p.inside ? 91 : 101) << describe(p);
    }
    up(kStirArea.centre());
    close();

    toTheBlender();
    down(k->look(Item::Blender).position);
    Rect whiskOverBowl = k->look(Item::Bowl).box;
    whiskOverBowl.origin.y += k->look(Item::BlenderInHand).size.height * 0.75f;
    for (const Probe& p : probesOf(kMixArea, whiskOverBowl)) {
        const int before = k->look(Item::BowlPaste).opacity;
        move(p.at);
        EXPECT_EQ(k->look(Item::BowlPaste).opacity - before, p.inside ? 1 : 0) << describe(p);
        EXPECT_EQ(k->look(Item::BlenderInHand).z, p.inside ? 99 : 101) << describe(p);
    }
    up(kMixArea.centre());
}

// ---------------------------------------------------------------------------------------------------
// Sound stretches: the sizzle is stopped 4.02 s after it starts, the whirr 1.68 s after, while the
// player keeps stirring; the next move after a stop starts the next stretch.

TEST_F(KitchenEdges, TheSizzleAndTheWhirrPlayInTheirStretchesWhileThePlayerKeepsGoing) {
    struct Stretch {
        const char* file;
        double length;
    };
    auto check = [this](const Stretch& s, const std::function<void()>& oneSlowMove) {
        // Slow moves (one every 4 frames) so the stretch ends while the work goes on.
        oneSlowMove();
        const auto first = audio().effectsPlayed(s.file);
        ASSERT_EQ(first.size(), 1u) << s.file;
        const double started = first[0].time;
        const double end = started + s.length;
        while (h().now() + 5 * kFrame < end - 1e-9) oneSlowMove();
        // The last frame before the end: still heard.
        while (h().now() + kFrame < end - 1e-9) h().step();
        EXPECT_TRUE(audio().isEffectPlaying(first[0].handle)) << s.file << " stopped before " << s.length << " s";
        h().step();
        h().step();
        const double stop = audio().stopTime(first[0].handle);
        ASSERT_GE(stop, 0.0) << s.file << " not stopped by " << s.length << " s";
        EXPECT_GE(stop - started, s.length - 1e-6) << s.file;
        EXPECT_LE(stop - started, s.length + kFrame + 1e-6) << s.file;
        oneSlowMove();
        const auto next = audio().effectsPlayed(s.file);
        ASSERT_EQ(next.size(), 2u) << s.file << ": the next stretch starts with the next move";
        EXPECT_TRUE(audio().isEffectPlaying(next[1].handle));
    };

    toTheSpoon();
    down(k->look(Item::Spoon).position);
    int i = 0;
    check({"butter_fry.mp3", 4.02}, [&] {
        move(Vec2(kStirArea.x + 20 + float(i++ % 8) * 20, kStirArea.centre().y));
        h().step(3);
    });
    ASSERT_EQ(k->stateOf(Item::Spoon), BatterKitchen::ToolState::Held) << "melted before the stretch was over";
    close();

    toTheBlender();
    down(k->look(Item::Blender).position);
    check({"mixing.mp3", 1.68}, [&] {
        move(Vec2(kMixArea.x + 20 + float(i++ % 7) * 20, kMixArea.centre().y));
        h().step(3);
    });
}

// ---------------------------------------------------------------------------------------------------
// Every prompt and sound of the kitchen, from the first prompt to the oven: each is a file the game
// ships, and each is heard to its length (a timed one is stopped exactly then, nothing cuts it before)
// or, played directly, to its own end (nothing stops it).

TEST_F(KitchenEdges, EveryPromptIsHeardToItsLength) {
    struct Sound {
        const char* file;
        double length; // 0: played directly, to its end
        size_t plays;
    };
    const Sound sounds[] = {
        {"Turn on the gas and allow the butter to melt.mp3", 3.39, 1},
        {"Tool Entry.mp3", 0.65, 3}, // after the pan (a direct one after the gas), after the eggs, after the flour
        {"Mix the eggs the batter.mp3", 2.19, 1},
        {"egg_broke.mp3", 0.77, 3},
        {"egg_fall.mp3", 0.56, 3},
        {"flour_3sec.mp3", 2.0, 1},
        {"Pour it in the moulder.mp3", 1.43, 1},
        {"pour_fall.mp3", 3.0, 1},
        {"add_butter.mp3", 0, 1},
        {"particle.mp3", 0, 1},
    };
    start();
    makeBatter();
    wait(5.0);
    tapNext();
    h().step(2);

    namespace fs = std::filesystem;
    for (const Sound& s : sounds) {
        SCOPED_TRACE(s.file);
        EXPECT_TRUE(fs::is_regular_file(fs::path(harness::Harness::repositoryResources()) / s.file))
            << "not a file the game ships: nothing is heard";
        auto played = audio().effectsPlayed(s.file);
        if (std::string(s.file) == "Tool Entry.mp3") {
            // The gas's own entry sound is direct: the timed ones follow it.
            ASSERT_GE(played.size(), 1u);
            EXPECT_LT(game_test::effectCutAt(audio(), played[0].handle), 0.0) << "the gas's entry sound was cut";
            played.erase(played.begin());
        }
        ASSERT_EQ(played.size(), s.plays);
        for (const AudioEvent& e : played) {
            const double cut = game_test::effectCutAt(audio(), e.handle);
            if (s.length == 0) {
                EXPECT_LT(cut, 0.0) << "cut " << cut - e.time << " s after it started";
            } else {
                ASSERT_GE(cut, 0.0) << "never stopped at its length";
                EXPECT_NEAR(cut - e.time, s.length, kFrame + 1e-6) << "heard for " << cut - e.time << " s";
            }
        }
    }
}

} // namespace

namespace {

// ---------------------------------------------------------------------------------------------------
// The pointing hand after each step: when it shows (not a frame before its delay), and where it starts
// and ends, as the player sees it. The egg hint starts on the egg to pick up (wherever it lies), the
// blender's and the missed flour's end in the middle of the area where they count.

struct KitchenHintEnds : KitchenEdges {
    struct Expected {
        double delay;
        Vec2 from, to;
        bool checkFrom = true;
    };
    // Drags from `from` to `to` and lets go; the time of the move on which `done` came true (a drop
    // counts on the first move inside its target), or of the touch up.
    double dropAt(const Vec2& from, const Vec2& to, const std::function<bool()>& done = {}) {
        completed = -1;
        dragTo(from, to, 8, done);
        up(to);
        return completed >= 0 ? completed : gesture;
    }
    void expectHint(const char* step, double since, const Expected& e) {
        SCOPED_TRACE(step);
        stepTo(since, e.delay, true);
        EXPECT_FALSE(hintShowing()) << "the hand shows before " << e.delay << " s: " << h().now() - since
                                    << " s after, opacity " << int(k->look(Item::HintHand).opacity) << " at "
                                    << k->look(Item::HintHand).position.x << "," << k->look(Item::HintHand).position.y;
        stepTo(since, e.delay);
        EXPECT_TRUE(hintShowing()) << "the hand does not show at " << e.delay << " s";
        HandPath path;
        ASSERT_TRUE(watchHand(path)) << "the hand never showed";
        if (e.checkFrom) {
            EXPECT_NEAR(path.from.x, e.from.x, 1.f) << "starts at " << path.from.x << "," << path.from.y;
            EXPECT_NEAR(path.from.y, e.from.y, 1.f) << "starts at " << path.from.x << "," << path.from.y;
        }
        EXPECT_NEAR(path.to.x, e.to.x, 1.f) << "ends at " << path.to.x << "," << path.to.y;
        EXPECT_NEAR(path.to.y, e.to.y, 1.f) << "ends at " << path.to.x << "," << path.to.y;
    }
};

TEST_F(KitchenHintEnds, EachStepsHandStartsAndEndsWhereTheNextGestureDoes) {
    start();
    turnGas();
    expectHint("after the gas", completed, {0.5, {387, 206}, {381, 674}});
    waitIdle(Item::FryPan);
    double at = dropAt(k->look(Item::FryPan).position, kPanTarget.centre(),
                       [this] { return k->stateOf(Item::FryPan) == BatterKitchen::ToolState::Placed; });
    expectHint("after the pan", at, {1.0, {387, 206}, {381, 674}});
    waitIdle(Item::ButterDish);
    at = dropAt(k->look(Item::ButterDish).position, kButterTarget.centre(),
                [this] { return k->look(Item::ButterPiece).animating; });
    expectHint("after the butter", at, {1.0, {459, 785}, {592, 790}});

    waitIdle(Item::Spoon);
    down(k->look(Item::Spoon).position);
    for (int i = 0; i < 400 && k->stateOf(Item::Spoon) == BatterKitchen::ToolState::Held; ++i)
        move(Vec2(kStirArea.x + 20 + float(i % 8) * 20, kStirArea.centre().y));
    at = gesture; // the move that melted the butter
    up(kStirArea.centre());
    expectHint("after the melt", at, {1.5, {}, {590, 687}, false});

    for (int i = 0; i < 3; ++i) breakEggAt(i, kEggTarget.centre());
    waitIdle(Item::FlourBag);
    // A missed flour bag: back, and the hand from below to the middle of the flour's target.
    at = dropAt(k->look(Item::FlourBag).position, Vec2(200, 400));
    expectHint("after a missed flour", at, {0.5, {387, 206}, kFlourTarget.centre()});
    waitIdle(Item::FlourBag);
    at = dropAt(k->look(Item::FlourBag).position, kFlourTarget.centre(),
                [this] { return k->look(Item::FlourInHand).animating; });
    expectHint("after the flour", at, {4.3, {384, 209}, kMixArea.centre()});

    waitIdle(Item::Blender);
    down(k->look(Item::Blender).position);
    for (int i = 0; i < 400 && k->stateOf(Item::Blender) == BatterKitchen::ToolState::Held; ++i)
        move(Vec2(kMixArea.x + 20 + float(i % 7) * 20, kMixArea.centre().y));
    at = gesture; // the move that finished the batter
    up(kMixArea.centre());
    expectHint("after the mix", at, {2.2, {384, 209}, {565, 833}});
}

} // namespace

namespace {

// ---------------------------------------------------------------------------------------------------
// Each cake's mould trio as designed: the chosen cake's mould, batter and rim, where they stand in the
// right half of the kitchen and, once the batter is mixed, one screen further left, in view.

struct MouldRow {
    int cake;
    const char* mould;
    const char* paste;
    const char* front;
    Vec2 at;
};
const MouldRow kMoulds[] = {
    {1, "cm_mould_princess.png", "cm_mould_princess_mould_paste.png", "cm_mould_princess_front.png", {1152.5f, 609}},
    {2, "cm_mould_chocobrownie-.png", "cm_mould_chocobrownie_paste.png", "cm_mould_chocobrownie_front.png", {1155, 579}},
    {3, "cm_mould_photo.png", "cm_mould_photo_paste.png", "cm_mould_photo_front.png", {1156, 571.5f}},
};

TEST_F(KitchenEdges, EachCakesMouldStandsInItsPlaceAndComesIntoViewForThePour) {
    for (const MouldRow& row : kMoulds) {
        SCOPED_TRACE(row.mould);
        open(row.cake);
        stepTo(built, 1.0);
        const Item parts[] = {Item::Mould, Item::MouldPaste, Item::MouldFront};
        const char* files[] = {row.mould, row.paste, row.front};
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(k->look(parts[i]).exists);
            EXPECT_EQ(k->look(parts[i]).picture, files[i]);
            EXPECT_EQ(k->look(parts[i]).position, row.at);
        }
        EXPECT_EQ(k->look(Item::MouldPaste).opacity, 0);
        makeBatter();
        wait(4.0);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(k->look(parts[i]).position.x, row.at.x - 768.f, 0.01f) << files[i];
            EXPECT_NEAR(k->look(parts[i]).position.y, row.at.y, 0.01f) << files[i];
        }
        EXPECT_EQ(k->look(Item::MouldPaste).opacity, 255) << "the batter is not in the mould";
        close();
    }
}

} // namespace

namespace {

// ---------------------------------------------------------------------------------------------------
// The gas knob answers a tap inside its drawn box only: its picture (the size the art file has), turned
// 90 degrees, centred at (385.5, 549.58).

// Width and height of a PNG file of the shipped art, from its header.
Size pngSize(const std::string& file) {
    std::ifstream f(harness::Harness::repositoryResources() + file, std::ios::binary);
    unsigned char header[24] = {};
    f.read(reinterpret_cast<char*>(header), sizeof header);
    auto be32 = [&](int at) {
        return float(uint32_t(header[at]) << 24 | uint32_t(header[at + 1]) << 16 | uint32_t(header[at + 2]) << 8 |
                     header[at + 3]);
    };
    return Size(be32(16), be32(20));
}

TEST_F(KitchenEdges, TheGasKnobAnswersATapInsideItsTurnedPictureOnly) {
    const Size art = pngSize("cm_stove_btn.png");
    ASSERT_GT(art.width, 0.f);
    const Vec2 centre(385.5f, 549.58f);
    // Turned a quarter: the picture's height lies across.
    const Box knob{centre.x - art.height / 2, centre.y - art.width / 2, art.height, art.width};
    const auto probes = probesOf(knob);
    start();
    for (const Probe& p : probes) {
        if (p.inside) continue;
        tap(p.at);
        EXPECT_FALSE(k->isGasOn()) << "the gas came on at a tap " << describe(p);
    }
    for (const Probe& p : probes) {
        if (!p.inside) continue;
        start();
        tap(p.at);
        EXPECT_TRUE(k->isGasOn()) << "a tap " << describe(p) << " missed the knob";
    }
}

} // namespace
