// Plays the batter kitchen the way a player does: every gesture is a touch injected at the live
// positions of the kitchen's nodes (tap the knob where it is, drag the pan from where it lies into its
// target, stir inside the stirring area...). Gesture times are kept so tests can check the timed
// reactions frame by frame on the fixed 1/60 s clock.
#pragma once

#include "Autoplay.h"
#include "GameHarness.h"

#include "shell/GameState.h"
#include "cakes/Cakes.h"
#include "workshop/BatterKitchen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace kitchen_test {

using namespace engine;
using Item = BatterKitchen::Item;

inline Vec2 centreOf(const Rect& r) { return Vec2(r.getMidX(), r.getMidY()); }

// The kitchen's parking point and targets as the game is designed to have them, in design units (the
// layer's own in a 768 x 1024 window); Rect(x, y, w, h) from the lower left corner.
inline const Vec2 kParkingPoint(100000, 100000);
inline const Rect kPanTarget(320, 525, 150, 200);    // the pan's position, onto the stove
inline const Rect kButterTarget(310, 590, 150, 200); // the butter piece's position, into the pan
inline const Rect kStirArea(373, 740, 197, 55);      // the touch point, stirring
inline const Rect kFlourTarget(532, 526, 200, 300);  // the flour in hand's position, over the bowl
inline const Rect kMixArea(309, 906, 170, 78);       // the touch point, mixing

struct KitchenPlayer {
    std::unique_ptr<game_test::GameHarness> game;
    BatterKitchen* k = nullptr;
    double built = 0.0;     // frame time at which the kitchen started running
    double gesture = 0.0;   // frame time of the last touch event
    double completed = 0.0; // frame time of the event that completed the last step a helper played

    // Boots the game, picks `cake` and opens the kitchen the way cake selection does.
    // `resources` replaces the packaged root (empty: the repository's Resources/).
    void open(int cake, bool effects = true, bool music = true, const std::string& resources = {}) {
        game.reset();
        game_test::GameOptions options;
        options.resources = resources;
        game = std::make_unique<game_test::GameHarness>(options);
        gameState().cake = cakeKind(cake);
        gameState().effectsOn = effects;
        gameState().musicOn = music;
        Director::getInstance().replaceScene(BatterKitchen::createScene());
        h().step();
        k = game->layer<BatterKitchen>();
        ASSERT_NE(k, nullptr) << "the kitchen did not start";
        built = h().now();
    }
    void close() {
        k = nullptr;
        game.reset();
    }

    harness::Harness& h() { return game->h(); }
    RecordingAudioBackend& audio() { return game->audio(); }

    // ---- touches in the kitchen layer's own coordinates, one frame each ----
    void down(const Vec2& p) { send(&harness::Harness::touchDown, p); }
    void move(const Vec2& p) { send(&harness::Harness::touchMove, p); }
    void up(const Vec2& p) { send(&harness::Harness::touchUp, p); }
    void tap(const Vec2& p) {
        down(p);
        up(p);
    }
    // A tap at a point in `node`'s own coordinates (a popup's button).
    void tap(const Node* node, const Vec2& p) {
        h().tap(node, p);
        gesture = h().now();
    }
    // Down at `from`, then `moves` moves along the way, the last one at `to` (the finger stays down).
    // `done` (when given) tells when the step is complete: the time of that event goes to `completed`.
    void dragTo(const Vec2& from, const Vec2& to, int moves = 8, const std::function<bool()>& done = {}) {
        down(from);
        bool was = done && done();
        for (int i = 1; i <= moves; ++i) {
            move(from.lerp(to, float(i) / float(moves)));
            if (done && !was && done()) completed = gesture;
            was = done && done();
        }
    }
    void drop(const Vec2& from, const Vec2& to, int moves = 8, const std::function<bool()>& done = {}) {
        dragTo(from, to, moves, done);
        up(to);
    }

    // ---- the clock ----
    // Frames until `seconds` after `since` (a gesture time): the last frame before it when `before`.
    void stepTo(double since, double seconds, bool before = false) {
        const long frames = std::lround(seconds * 60.0) - (before ? 1 : 0);
        const long done = std::lround((h().now() - since) * 60.0);
        for (long i = done; i < frames; ++i) h().step();
    }
    void wait(double seconds) { h().advance(seconds); }
    // Steps until `item` stands still (what a player waits for before touching a moving tool).
    void waitIdle(Item item, double limit = 10.0) {
        ASSERT_TRUE(k->look(item).exists);
        const double end = h().now() + limit;
        while (k->look(item).animating && h().now() < end) h().step();
        ASSERT_FALSE(k->look(item).animating) << "still moving after " << limit << " s";
    }
    static void expectOnScreen(const Vec2& p) {
        // The layer is drawn at 0.75 of its height about y = 512: it shows layer heights -170.7 to 1194.7.
        EXPECT_TRUE(p.x >= 0.f && p.x <= 768.f && p.y >= -170.f && p.y <= 1194.f) << p.x << "," << p.y;
    }

    // ---- the steps, as a player does them ----
    void turnGas() {
        down(k->look(Item::StoveKnob).position);
        completed = gesture;
        up(k->look(Item::StoveKnob).position);
    }
    void placePan() {
        waitIdle(Item::FryPan);
        expectOnScreen(k->look(Item::FryPan).position);
        drop(k->look(Item::FryPan).position, centreOf(kPanTarget), 8,
             [this] { return k->stateOf(Item::FryPan) == BatterKitchen::ToolState::Placed; });
    }
    void addButter() {
        waitIdle(Item::ButterDish);
        expectOnScreen(k->look(Item::ButterDish).position);
        drop(k->look(Item::ButterDish).position, centreOf(kButterTarget), 8,
             [this] { return k->look(Item::ButterPiece).animating; });
    }
    // Picks up the spoon and stirs to and fro inside the stirring area until the butter has melted;
    // returns the number of moves inside the area.
    int melt() {
        waitIdle(Item::Spoon);
        expectOnScreen(k->look(Item::Spoon).position);
        down(k->look(Item::Spoon).position);
        int moves = 0;
        while (k->stateOf(Item::Spoon) == BatterKitchen::ToolState::Held && moves < 400) {
            move(stirPoint(moves));
            ++moves;
        }
        completed = gesture;
        up(stirPoint(moves));
        return moves;
    }
    // Points inside the stirring and mixing areas as designed, swinging from side to side.
    static Vec2 stirPoint(int i) {
        const float t = 0.5f + 0.4f * std::sin(float(i) * 0.7f);
        return Vec2(kStirArea.getMinX() + kStirArea.size.width * t,
                    kStirArea.getMidY() + 10.f * std::cos(float(i) * 0.7f));
    }
    static Vec2 mixPoint(int i) {
        const float t = 0.5f + 0.4f * std::sin(float(i) * 0.9f);
        return Vec2(kMixArea.getMinX() + kMixArea.size.width * t, kMixArea.getMidY() + 20.f * std::cos(float(i) * 0.9f));
    }
    void waitForTheBowl() {
        waitIdle(Item::Bowl);
        waitIdle(BatterKitchen::egg(0));
    }
    // The egg number i (0 to 2) dropped over the bowl, where the hint points.
    void breakEgg(int i) {
        waitIdle(Item::EggInHand);
        waitIdle(BatterKitchen::egg(i));
        expectOnScreen(k->look(BatterKitchen::egg(i)).position);
        const int broken = k->eggsBroken();
        drop(k->look(BatterKitchen::egg(i)).position, autoplay::kitchen::eggDropPoint(), 8,
             [this, broken] { return k->eggsBroken() > broken; });
    }
    void addFlour() {
        waitIdle(Item::FlourBag);
        ASSERT_TRUE(k->look(Item::FlourBag).visible);
        expectOnScreen(k->look(Item::FlourBag).position);
        drop(k->look(Item::FlourBag).position, centreOf(kFlourTarget), 8,
             [this] { return k->look(Item::FlourInHand).animating; });
    }
    // Picks up the blender, mixes until the batter is done (or `limit` moves), and lets go.
    int mixBatter(int limit = 1000) {
        waitIdle(Item::Blender);
        expectOnScreen(k->look(Item::Blender).position);
        down(k->look(Item::Blender).position);
        int moves = 0;
        while (k->stateOf(Item::Blender) == BatterKitchen::ToolState::Held && moves < limit) {
            move(mixPoint(moves));
            ++moves;
        }
        completed = gesture;
        up(mixPoint(moves));
        return moves;
    }
    void waitForTheReadyBowl() {
        const double end = h().now() + 5.0;
        while (k->stateOf(Item::Bowl) != BatterKitchen::ToolState::Placed && h().now() < end) h().step();
        ASSERT_EQ(k->stateOf(Item::Bowl), BatterKitchen::ToolState::Placed);
        waitIdle(Item::Bowl);
    }
    void pourBatter() {
        waitForTheReadyBowl();
        drop(k->look(Item::Bowl).position, k->look(Item::PourBowl).position, 8,
             [this] { return k->stateOf(Item::Bowl) == BatterKitchen::ToolState::Idle; });
    }
    void tapNext() {
        const double end = h().now() + 6.0;
        while (!k->look(Item::NextButton).visible && h().now() < end) h().step();
        ASSERT_TRUE(k->look(Item::NextButton).visible);
        expectOnScreen(k->look(Item::NextButton).position);
        down(k->look(Item::NextButton).position);
        completed = gesture;
        up(k->look(Item::NextButton).position);
    }
    // Everything up to the poured mould.
    void makeBatter() {
        turnGas();
        placePan();
        addButter();
        melt();
        waitForTheBowl();
        for (int i = 0; i < 3; ++i) breakEgg(i);
        addFlour();
        mixBatter();
        pourBatter();
    }

    // ---- a player who does only what the pointing hand shows ----
    // The hand's way in one blink, as it is seen: where it shows first and where it is last seen before
    // it fades out.
    struct HandPath {
        Vec2 from, to;
    };
    // Steps frames until the hand has shown and faded out again; false if it did not show within
    // `limit` seconds. A blink already under way is let go by: its start was not seen.
    bool watchHand(HandPath& path, double limit = 6.0) {
        const double end = h().now() + limit;
        auto seen = [this] { return k->look(Item::HintHand).visible && k->look(Item::HintHand).opacity > 0; };
        while (seen() && h().now() < end) h().step();
        while (!seen() && h().now() < end) h().step();
        if (!seen()) return false;
        path.from = path.to = k->look(Item::HintHand).position;
        while (seen() && h().now() < end + 3.0) {
            path.to = k->look(Item::HintHand).position;
            h().step();
        }
        return true;
    }
    // Puts the finger where the hand showed first, drags along its way in small steps and lets go
    // where it ended. `strokes` more times back and forth along the way, or `circles` small circles
    // where it ended, before letting go (a stir or a mix, as long as `busy` holds).
    void followHand(const HandPath& path, int strokes = 0, int circles = 0, const std::function<bool()>& busy = {}) {
        down(path.from);
        constexpr int kSteps = 20;
        for (int i = 1; i <= kSteps; ++i) move(path.from.lerp(path.to, float(i) / kSteps));
        for (int s = 0; s < strokes && (!busy || busy()); ++s)
            for (int i = 1; i <= kSteps && (!busy || busy()); ++i) {
                const float t = float(i) / kSteps;
                move(s % 2 == 0 ? path.to.lerp(path.from, t) : path.from.lerp(path.to, t));
            }
        for (int i = 0; i < circles * 12 && (!busy || busy()); ++i) {
            const float a = float(i) * 6.2831853f / 12.f;
            move(path.to + Vec2(20.f * std::cos(a), 12.f * std::sin(a)));
        }
        up(path.to);
    }

    // The pointing hand's state: shown (running its loop) and where it started.
    bool hintShowing() const { return k->isHintShowing(); }

private:
    void send(void (harness::Harness::*touch)(const Node*, const Vec2&, int), const Vec2& p) {
        (h().*touch)(k, p, 0);
        h().step();
        gesture = h().now();
    }
};

} // namespace kitchen_test
