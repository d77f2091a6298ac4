// Boots the game headless and opens the decorating table for a chosen cake, with helpers that play it
// through real touches: category buttons, thumbnails in the strip, taps and drags on the cake.
#pragma once

#include "GameHarness.h"

#include "shell/GameState.h"
#include "cakes/Cakes.h"
#include "workshop/CreamTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace decor_test {

using namespace engine;

// The table as the game is designed to have it: 10 creams and 35 decoratives in their strips, a cream
// revealed over 5 s, the placed decoratives written to "my_cakemacker.png".
constexpr int kCreams = 10;
constexpr int kDecoratives = 35;
constexpr double kRevealSeconds = 5.0;
constexpr const char* kDecorFile = "my_cakemacker.png";

struct DecorTable : ::testing::Test {
    std::unique_ptr<game_test::GameHarness> game;
    CreamTable* deco = nullptr;
    double slideIn = 0.6; // how long open() lets the category menu slide in

    void TearDown() override { game.reset(); }

    harness::Harness& h() { return game->h(); }

    // A fresh game on the decorating table of `cake`, once the category menu has slid in.
    void open(int cake, bool gl = false) {
        game.reset();
        game_test::GameOptions o;
        o.gl = gl;
        game = std::make_unique<game_test::GameHarness>(o);
        seedRandom(1234);
        gameState().cake = cakeKind(cake);
        Director::getInstance().replaceScene(CreamTable::createScene());
        h().step();
        deco = game->layer<CreamTable>();
        ASSERT_NE(deco, nullptr);
        h().advance(slideIn);
    }

    // A press on a category-menu button where it stands now.
    void press(const MenuItem* button) { h().tap(deco->categoryMenu(), button->getPosition()); }
    // Opens a category and waits until the panel is up and the strip has slid back to its first items.
    void openCategory(const MenuItem* button) {
        press(button);
        h().advance(1.7);
    }
    void tapThumb(const ui::Button* thumb) { h().tapNode(thumb); }
    // Picks a thumbnail and waits until it is applied and the strip takes taps again.
    void choose(const ui::Button* thumb) {
        tapThumb(thumb);
        h().advance(0.55);
    }
    // Cream `n` through the strip, then the 5 s reveal.
    void applyCream(int n) {
        openCategory(deco->creamButton());
        tapThumb(deco->creamThumbs()[n - 1]);
        h().advance(0.2 + kRevealSeconds + 0.1);
    }
    // Slides the strip by `dx` with a finger that stops before it lifts (no flick).
    void slideStrip(float dx) {
        const ui::ScrollView* strip = deco->itemScroll();
        const Vec2 from(strip->getContentSize().width / 2, strip->getContentSize().height / 2);
        h().touchDown(strip, from);
        h().step();
        for (int i = 1; i <= 10; ++i) {
            h().touchMove(strip, from + Vec2(dx * float(i) / 10.f, 0));
            h().step();
        }
        h().advance(0.2);
        h().touchUp(strip, from + Vec2(dx, 0));
        h().step();
    }
    // Slides the strip until `thumb` stands in the middle of it.
    void bringIntoView(const ui::Button* thumb) {
        const ui::ScrollView* strip = deco->itemScroll();
        for (int i = 0; i < 10; ++i) {
            const Vec2 at = strip->convertToNodeSpace(thumb->convertToWorldSpace(
                Vec2(thumb->getContentSize().width / 2, thumb->getContentSize().height / 2)));
            const float dx = strip->getContentSize().width / 2 - at.x;
            if (std::abs(dx) < 5.f) return;
            slideStrip(dx > 0 ? std::min(dx, 350.f) : std::max(dx, -350.f));
        }
    }
    void tapLayer(const Vec2& point) { h().tap(deco, point); }
    size_t clicks() const { return game->audio().effectsPlayed("btn.mp3").size(); }
    // The `index`-th decorative placed (0 the first); null once tapped away.
    const Sprite* decor(int index) const { return deco->placedDecorative(index); }
    // Carries placed decorative `index` with a finger until it stands at `to` (a dragged decorative
    // floats 60 points above the finger), then lets go and waits until the quick-tap count is over.
    void carryDecor(int index, const Vec2& to) {
        const Sprite* d = decor(index);
        ASSERT_NE(d, nullptr);
        const Vec2 grab = centreOf(d);
        const Vec2 offset = d->getPosition() - grab;
        const Vec2 finger = to - offset - Vec2(0, 60);
        h().touchDown(deco, grab);
        h().step();
        ASSERT_TRUE(deco->isDragged(d)) << "decorative " << index << " was not picked up";
        // By way of the middle of the cake, so that the way stays on it.
        const Vec2 middle = deco->creamReveal()->getPosition() - offset - Vec2(0, 60);
        Vec2 from = grab;
        for (const Vec2& leg : {middle, finger}) {
            for (int i = 1; i <= 10; ++i) {
                h().touchMove(deco, from.lerp(leg, float(i) / 10.f));
                h().step();
            }
            from = leg;
        }
        h().touchUp(deco, finger);
        h().step();
        h().advance(0.5);
        ASSERT_NEAR(d->getPositionX(), to.x, 0.01f) << "decorative " << index;
        ASSERT_NEAR(d->getPositionY(), to.y, 0.01f) << "decorative " << index;
    }
    // The centre of a placed decorative's box, in the layer.
    static Vec2 centreOf(const Node* node) {
        const Rect box = node->getBoundingBox();
        return Vec2(box.getMidX(), box.getMidY());
    }
};

} // namespace decor_test
