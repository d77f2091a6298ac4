// A child player: from the cake choice to the finished cake, doing only what the screen shows. It
// never knows the steps: it waits for the pointing hand, puts its finger where the hand starts (or taps
// where the hand taps), carries what comes along with the finger over the middle of the thing the hand
// points to (the stove, the pan, the bowl, the mould: the drawn middle of what it carries over the
// drawn middle of that thing) and circles there a while, and lets go. A step the hand does not show
// within the time a child waits is where it would be stuck, and the test fails there, naming the scene.
#include "Autoplay.h"
#include "GameHarness.h"

#include "shell/GameState.h"
#include "workshop/BatterKitchen.h"
#include "workshop/CakeReady.h"
#include "cakes/Cakes.h"
#include "workshop/CreamTable.h"
#include "workshop/Oven.h"
#include "workshop/StickerTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace engine;
using Item = BatterKitchen::Item;

namespace {

// How long a child waits for the hand before it is stuck: the hints for a child who waits come 8 s
// after there is something to do (the oven's next button comes 7.5 s after the dial is turned).
constexpr double kPatience = 18.0;

struct ChildPlayer {
    game_test::GameHarness& game;
    harness::Harness& h;
    double waited = 0.0; // seconds spent waiting for hands, over the whole cake

    explicit ChildPlayer(game_test::GameHarness& g) : game(g), h(g.h()) {}

    Layer* layer() const {
        Scene* scene = h.runningScene();
        if (!scene || scene->getChildren().empty()) return nullptr;
        return dynamic_cast<Layer*>(scene->getChildren().front());
    }
    // Every pointing hand of the running scene (the table's layer included when one covers it).
    std::vector<Sprite*> hands() const {
        std::vector<Sprite*> found;
        for (Node* n : harness::Harness::findAll(h.runningScene(), [](Node* node) {
                 auto* s = dynamic_cast<Sprite*>(node);
                 return s && s->getFileName() == "hand.png";
             }))
            found.push_back(static_cast<Sprite*>(n));
        return found;
    }
    static bool shows(const Sprite* hand) { return hand->isVisible() && hand->getOpacity() > 0; }

    struct Seen {
        Sprite* hand = nullptr;
        Vec2 from, to; // in the hand's parent's space
    };
    // Waits for a hand to show and fade out once; false if none shows within kPatience or the scene
    // changes first.
    bool watch(Seen& seen) {
        const autoplay::Stage start = autoplay::currentStage();
        const double end = h.now() + kPatience;
        const double began = h.now();
        // A blink already under way is let go by: its start was not seen.
        for (Sprite* hand : hands())
            while (shows(hand) && h.now() < end) h.step();
        while (h.now() < end && autoplay::currentStage() == start) {
            for (Sprite* hand : hands())
                if (shows(hand)) {
                    seen.hand = hand;
                    seen.from = seen.to = hand->getPosition();
                    while (shows(hand) && h.now() < end + 3.0) {
                        seen.to = hand->getPosition();
                        h.step();
                    }
                    waited += h.now() - began;
                    return true;
                }
            h.step();
        }
        waited += h.now() - began;
        return false;
    }

    void down(const Node* space, const Vec2& p) { h.touchDown(space, p), h.step(); }
    void move(const Node* space, const Vec2& p) { h.touchMove(space, p), h.step(); }
    void up(const Node* space, const Vec2& p) { h.touchUp(space, p), h.step(); }
    void tap(const Node* space, const Vec2& p) {
        down(space, p);
        up(space, p);
    }

    // ---- the kitchen ----
    // What the finger carries: the kitchen item that follows it (the one whose place moved with it).
    static std::vector<Item> carriable() {
        return {Item::FryPan,      Item::ButterPiece,   Item::Spoon, Item::EggInHand,
                Item::FlourInHand, Item::BlenderInHand, Item::Bowl};
    }
    static Vec2 middleOf(const Rect& b) { return Vec2(b.getMidX(), b.getMidY()); }
    // The things the kitchen's tools go into, as the child sees them: on the screen and shown.
    static std::vector<Item> places(const BatterKitchen* k) {
        std::vector<Item> all;
        for (Item s : {Item::Stove, Item::FryPan, Item::Bowl, Item::Mould}) {
            const BatterKitchen::Look look = k->look(s);
            const Vec2 c = middleOf(look.box);
            if (look.visible && c.x > 0 && c.x < 768 && c.y > -170 && c.y < 1194) all.push_back(s);
        }
        return all;
    }

    void kitchenStep(BatterKitchen* k, const Seen& seen) {
        if (seen.from.distance(seen.to) < 5.f) { // a hand that taps in place
            tap(k, seen.to);
            return;
        }
        // The finger where the hand starts; a little nudge shows what comes along with it.
        std::vector<Vec2> before;
        for (Item s : carriable()) before.push_back(k->look(s).position);
        down(k, seen.from);
        const Vec2 nudge = seen.from + Vec2(0, 4);
        move(k, nudge);
        bool carries = false;
        Item carried = Item::FryPan;
        for (size_t i = 0; i < before.size(); ++i) {
            const BatterKitchen::Look look = k->look(carriable()[i]);
            if (look.position != before[i] && !look.animating && look.box.containsPoint(nudge)) {
                carried = carriable()[i];
                carries = true;
            }
        }
        if (!carries) { // nothing came along: the hand shows something to tap where it ends
            up(k, nudge);
            tap(k, seen.to);
            return;
        }
        // The place nearest to where the hand points (never the thing carried).
        bool found = false;
        Item place = Item::Stove;
        for (Item s : places(k))
            if (s != carried && (!found || middleOf(k->look(s).box).distance(seen.to) <
                                               middleOf(k->look(place).box).distance(seen.to))) {
                place = s;
                found = true;
            }
        ASSERT_TRUE(found) << "nothing to carry to near (" << seen.to.x << ", " << seen.to.y << ")";
        // The finger moves so that the middle of what it carries comes over the middle of the place.
        const Vec2 offset = middleOf(k->look(carried).box) - nudge;
        const Vec2 aim = middleOf(k->look(place).box) - offset;
        Vec2 finger = nudge;
        for (int i = 1; i <= 12; ++i) {
            finger = nudge.lerp(aim, float(i) / 12.f);
            move(k, finger);
        }
        // Circles there while the thing still follows the finger (a stir, a mix), a few at most.
        for (int i = 0; i < 700; ++i) {
            const BatterKitchen::Look now = k->look(carried);
            if (now.animating || !now.visible) break;
            if (middleOf(now.box).distance(finger + offset) > 2.f) break; // it stays behind: done
            const float a = float(i) * 0.5f;
            finger = aim + Vec2(24.f * std::cos(a), 14.f * std::sin(a));
            move(k, finger);
        }
        up(k, finger);
    }

    // ---- the decorating tables and the oven: the hand taps where the next step is ----
    void tapWhereTheHandTaps(const Seen& seen) { tap(seen.hand->getParent(), seen.to); }

    // Plays the running scene as a child until another scene runs. False: stuck (no hand came).
    bool playScene() {
        const autoplay::Stage start = autoplay::currentStage();
        for (int steps = 0; steps < 80 && autoplay::currentStage() == start; ++steps) {
            Seen seen;
            if (!watch(seen)) return autoplay::currentStage() != start;
            if (std::getenv("CHILD_TRACE"))
                std::fprintf(stderr, "%.1f s: hand from (%.0f, %.0f) to (%.0f, %.0f)\n", h.now(), seen.from.x,
                             seen.from.y, seen.to.x, seen.to.y);
            if (auto* k = dynamic_cast<BatterKitchen*>(layer())) kitchenStep(k, seen);
            else tapWhereTheHandTaps(seen);
            h.advance(0.3);
        }
        return autoplay::currentStage() != start;
    }
};

struct ChildPlayerCakes : ::testing::TestWithParam<int> {
    void TearDown() override { CakeReady::clearSkeletonCache(); }
};

TEST_P(ChildPlayerCakes, MakesTheCakeFollowingOnlyTheHandAndDroppingOnWhatItSees) {
    const int cake = GetParam();
    game_test::GameHarness game;
    game.reachMainMenu();
    autoplay::FixedFrames frames;
    autoplay::Player guide(frames);
    // The choice of the cake is the child's own; the autoplay makes it, up to the kitchen.
    for (int i = 0; i < 4 && autoplay::currentStage() != autoplay::Stage::Kitchen; ++i) guide.playStage(cake);
    ASSERT_EQ(autoplay::currentStage(), autoplay::Stage::Kitchen);
    ASSERT_EQ(cakeNumber(gameState().cake), cake);

    ChildPlayer child(game);
    const double started = game.h().now();
    struct Stage {
        autoplay::Stage stage;
        const char* name;
    };
    for (const Stage& s :
         {Stage{autoplay::Stage::Kitchen, "kitchen"}, Stage{autoplay::Stage::Oven, "oven"},
          Stage{autoplay::Stage::Decorating, "cream table"}, Stage{autoplay::Stage::StickerTable, "sticker table"}}) {
        // The sticker table's cake-ready layer comes over it: the table's part ends there.
        ASSERT_EQ(autoplay::currentStage(), s.stage) << "before the " << s.name;
        ASSERT_TRUE(child.playScene()) << "the child was left with nothing pointing in the " << s.name;
    }
    EXPECT_EQ(autoplay::currentStage(), autoplay::Stage::CakeReady);
    RenderTexture::waitForPendingSaves(); // the dressed cake's picture is written off the main thread
    EXPECT_TRUE(FileUtils::getInstance().isFileExist(game.h().writableDir() + "my_cake.png"));
    EXPECT_GE(gameState().cream, 1);
    EXPECT_GE(gameState().sticker, 1);
    std::printf("cake %d made by the child in %.0f s of game time, %.0f s of it waiting for the hand\n", cake,
                game.h().now() - started, child.waited);
}

INSTANTIATE_TEST_SUITE_P(EachCake, ChildPlayerCakes, ::testing::ValuesIn(cakeNumbers()));

} // namespace
