// The decorating table through real touches: what the build lays out for each cake, the panels and the
// strip (what each category shows, presses during a panel move, the apply lock, dragging the strip),
// the cream with its closed input, patterns, decoratives (where they land, which one a finger picks,
// the triple tap, the drag regions), the next button and the way to the sticker table.
#include "DecorFixture.h"
#include "toolkit/DesignUnits.h"
#include "toolkit/SavePopup.h"

#include "workshop/StickerTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

using namespace engine;
using decor_test::DecorTable;

namespace {

// The most pattern thumbnails a cake offers.
constexpr int kMaxPatternCount = 10;

int scaledThumbs(const std::vector<const ui::Button*>& thumbs, int count) {
    int n = 0;
    for (int i = 0; i < count && i < static_cast<int>(thumbs.size()); ++i)
        if (thumbs[static_cast<size_t>(i)]->getScale() > 0.f) ++n;
    return n;
}


} // namespace

TEST_F(DecorTable, BuildsTheCakeAndThePanelForEachCake) {
    struct Row {
        int cake;
        Vec2 shape, cream, pattern;
        float patternButtonY;
        int patterns;
        float patternFactor;
    };
    const Row rows[] = {
        {1, {385, 766}, {383.5f, 697}, {384.5f, 768.5f}, 170.78f, 7, 6.3f},
        {2, {384.5f, 623}, {384.5f, 626}, {384, 623.5f}, 143.63f, 10, 9.f},
        {3, {382, 606}, {383, 613.5f}, {382, 605}, 136.54f, 10, 9.f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.cake);
        open(r.cake);
        ASSERT_NE(deco->shapeSprite(), nullptr);
        EXPECT_EQ(deco->shapeSprite()->getFileName(), "shape_" + std::to_string(r.cake) + ".png");
        EXPECT_EQ(deco->shapeSprite()->getPosition(), r.shape);
        EXPECT_EQ(deco->creamReveal()->getPosition(), r.cream);
        EXPECT_EQ(deco->creamReveal()->getPercentage(), 0.f);
        EXPECT_EQ(deco->creamReveal()->getSprite()->getFileName(), "s_" + std::to_string(r.cake) + "_c_1.png");
        EXPECT_EQ(deco->patternSprite()->getPosition(), r.pattern);
        EXPECT_FALSE(deco->patternSprite()->isVisible());
        EXPECT_EQ(deco->patternButton()->getPositionY(), r.patternButtonY);
        EXPECT_EQ(deco->patternButton()->getNormalFile(), "btn_shape_" + std::to_string(r.cake) + "_pattern.png");
        EXPECT_EQ(deco->creamTool()->getPosition(), Vec2(50000, -48976));
        EXPECT_FALSE(deco->nextButton()->isVisible());
        EXPECT_EQ(deco->closeButton()->getPosition(), Vec2(727, 281.5f - 500));
        EXPECT_FLOAT_EQ(deco->getScaleY(), 0.75f);
        EXPECT_EQ(deco->lastButton(), std::nullopt);
        EXPECT_TRUE(deco->isTouchAllowed());
        EXPECT_EQ(deco->patternCount(), r.patterns);
        EXPECT_EQ(deco->patternThumbs().size(), static_cast<size_t>(r.patterns)); // no more are made

        // Every thumbnail starts hidden on the strip's middle line, spaced by its category.
        const Size visible = deco->itemScroll()->getContentSize();
        EXPECT_FLOAT_EQ(visible.width, 256 * 3.2f);
        for (int n = 1; n <= decor_test::kDecoratives; ++n) {
            const ui::Button* t = deco->decorThumbs()[n - 1];
            EXPECT_EQ(t->getTag(), 1300 + n);
            EXPECT_EQ(t->getScale(), 0.f);
            EXPECT_NEAR(t->getPositionX(), visible.width / 5 + 210.f * float(n - 1), 0.01);
            EXPECT_EQ(t->getPositionY(), visible.height / 2);
        }
        EXPECT_NEAR(deco->creamThumbs()[9]->getPositionX(), visible.width / 5 + 170 * 9, 0.01);
        EXPECT_EQ(deco->patternThumbs()[r.patterns - 1]->getTag(), 700 + r.patterns);

        // The pattern category shows this cake's patterns only, on a strip of its own width.
        openCategory(deco->patternButton());
        EXPECT_EQ(deco->lastButton(), CreamTable::Button::Pattern);
        EXPECT_EQ(scaledThumbs(deco->patternThumbs(), kMaxPatternCount), r.patterns);
        EXPECT_EQ(scaledThumbs(deco->creamThumbs(), decor_test::kCreams), 0);
        EXPECT_EQ(scaledThumbs(deco->decorThumbs(), decor_test::kDecoratives), 0);
        EXPECT_NEAR(deco->itemScroll()->getInnerContainerSize().width, 256 * r.patternFactor, 0.01);
        // The strip slid back to its first items.
        EXPECT_NEAR(deco->itemScroll()->getInnerContainerPosition().x, 0, 0.01);
        EXPECT_EQ(deco->itemScroll()->getPosition(), Vec2(364, 152));
    }
    EXPECT_TRUE(game->audio().effectsPlayed("Let us now stuff and decorate it with cream.mp3").size() >= 1);
}

TEST_F(DecorTable, CategoriesOpenAndCloseThePanel) {
    open(1);
    // A fresh start: cream 1 is the current cream and bobs; no decorative has been chosen yet.
    openCategory(deco->creamButton());
    EXPECT_EQ(scaledThumbs(deco->creamThumbs(), decor_test::kCreams), 10);
    EXPECT_TRUE(deco->isThumbBobbing(CreamTable::Button::Cream, 1));
    EXPECT_FALSE(deco->isThumbBobbing(CreamTable::Button::Cream, 2));
    EXPECT_NEAR(deco->itemScroll()->getInnerContainerSize().width, 256 * 7.f, 0.01);
    EXPECT_EQ(game->audio().effectsPlayed("Garnish it with a yummy cream.mp3").size(), 1u);
    EXPECT_EQ(deco->lastButton(), CreamTable::Button::Cream);
    EXPECT_TRUE(deco->isPanelOpen());

    // Close: the strip goes below the screen, the thumbnails stay hidden.
    press(deco->closeButton());
    h().advance(1.1);
    EXPECT_EQ(deco->lastButton(), CreamTable::Button::Close);
    EXPECT_EQ(deco->itemScroll()->getPosition(), Vec2(384, -500));
    EXPECT_EQ(scaledThumbs(deco->creamThumbs(), decor_test::kCreams), 0);
    EXPECT_NEAR(deco->creamButton()->getPositionY(), 135.95f, 0.01);

    openCategory(deco->decorButton());
    EXPECT_EQ(scaledThumbs(deco->decorThumbs(), decor_test::kDecoratives), 35);
    EXPECT_EQ(scaledThumbs(deco->creamThumbs(), decor_test::kCreams), 0);
    EXPECT_NEAR(deco->itemScroll()->getInnerContainerSize().width, 256 * 29.5f, 0.01);
    for (int n = 1; n <= decor_test::kDecoratives; ++n)
        EXPECT_FALSE(deco->isThumbBobbing(CreamTable::Button::Decor, n));
    EXPECT_EQ(game->audio().effectsPlayed("Stuff it with the fruits  decoratives.mp3").size(), 1u);
}

TEST_F(DecorTable, PressDuringAPanelMoveIsIgnored) {
    open(1);
    press(deco->creamButton());
    h().advance(0.5); // the panel is still moving
    ASSERT_FALSE(deco->isPanelAtRest());
    const size_t before = clicks();
    press(deco->closeButton());
    EXPECT_EQ(deco->lastButton(), CreamTable::Button::Cream);
    EXPECT_EQ(clicks(), before);
    EXPECT_TRUE(deco->isPanelOpen());
    // Once it has settled the same press counts.
    h().advance(0.6);
    press(deco->closeButton());
    EXPECT_EQ(deco->lastButton(), CreamTable::Button::Close);
}

// The menu slides in with an overshoot that lifts the resting close button over the bottom edge for a
// moment. A finger on it then must not "close" the closed panel: that pushed the category buttons up
// out of reach, and the next category opened a strip with its close button below the screen.
TEST_F(DecorTable, TheCloseButtonPeepingInDuringTheSlideInDoesNotAnswer) {
    slideIn = 0.0;
    open(1);
    auto closeBox = [&] {
        Rect box = deco->closeButton()->getBoundingBox();
        box.origin = box.origin + deco->categoryMenu()->getPosition();
        return box;
    };
    const float screenBottom = -512.f / 3.f; // the lowest layer height the squeezed layer shows
    for (int frame = 0; frame < 60 && closeBox().getMaxY() < screenBottom + 10.f; ++frame) h().step();
    ASSERT_GT(closeBox().getMaxY(), screenBottom + 10.f) << "the close button never showed";
    const Vec2 cream = Vec2(deco->creamButton()->getPositionX(), 135.95f);
    tapLayer(Vec2(closeBox().getMidX(), closeBox().getMaxY() - 5.f));
    EXPECT_NE(deco->lastButton(), CreamTable::Button::Close);
    EXPECT_EQ(deco->lastButton(), std::nullopt);
    h().advance(1.2);
    EXPECT_NEAR(deco->creamButton()->getPositionY(), cream.y, 0.01) << "the category buttons stay in view";
    EXPECT_EQ(deco->closeButton()->getPosition(), Vec2(727, 281.5f - 500));
    EXPECT_LT(closeBox().getMaxY(), screenBottom) << "at rest the close button is out of sight";

    // The panel opens and closes as ever.
    openCategory(deco->creamButton());
    press(deco->closeButton());
    EXPECT_EQ(deco->lastButton(), CreamTable::Button::Close);
    EXPECT_FALSE(deco->isPanelOpen());
    h().advance(1.1);
    EXPECT_NEAR(deco->creamButton()->getPositionY(), cream.y, 0.01);
    EXPECT_EQ(deco->itemScroll()->getPosition(), Vec2(384, -500));
}

TEST_F(DecorTable, SecondThumbnailTapWithinHalfASecondAppliesNothing) {
    open(2);
    openCategory(deco->patternButton());
    tapThumb(deco->patternThumbs()[0]);
    const double first = h().now();
    h().advance(0.3);
    tapThumb(deco->patternThumbs()[1]); // bobs, applies nothing, does not push the unlock back
    EXPECT_TRUE(deco->isThumbBobbing(CreamTable::Button::Pattern, 2));
    EXPECT_FALSE(deco->isThumbBobbing(CreamTable::Button::Pattern, 1));
    EXPECT_EQ(gameState().pattern, 1);
    EXPECT_EQ(deco->patternSprite()->getFileName(), "s_2_p_1.png");
    EXPECT_TRUE(deco->patternSprite()->isVisible());
    EXPECT_EQ(deco->usedCategoryCount(), 1);

    while (h().now() < first + 0.52) h().step();
    EXPECT_FALSE(deco->isApplying());
    tapThumb(deco->patternThumbs()[2]);
    h().advance(0.25);
    EXPECT_EQ(gameState().pattern, 3);
    EXPECT_EQ(deco->patternSprite()->getFileName(), "s_2_p_3.png");
    EXPECT_EQ(deco->usedCategoryCount(), 1); // the pattern category counts once
    EXPECT_EQ(game->audio().effectsPlayed("particle.mp3").size(), 2u);
}

TEST_F(DecorTable, DraggingTheStripScrollsAndAppliesNothing) {
    open(1);
    openCategory(deco->decorButton());
    const size_t before = clicks();
    const float startX = deco->itemScroll()->getInnerContainerPosition().x;
    // From the second thumbnail leftwards across the first ones (the finger in the strip's frame, which
    // stays put while the thumbnails move).
    const ui::ScrollView* strip = deco->itemScroll();
    const Vec2 from = strip->convertToNodeSpace(deco->decorThumbs()[1]->convertToWorldSpace(Vec2(65, 70)));
    h().drag(strip, from, from - Vec2(300, 0), 12);
    h().advance(1.0);
    EXPECT_LT(deco->itemScroll()->getInnerContainerPosition().x, startX - 200);
    EXPECT_EQ(clicks(), before);
    EXPECT_EQ(deco->currentItem(), 0);
    EXPECT_EQ(deco->placedCount(), 0);
    EXPECT_EQ(deco->usedCategoryCount(), 0);
    // A later thumbnail scrolled into view is tapped as usual.
    const ui::Button* later = deco->decorThumbs()[4];
    bringIntoView(later);
    ASSERT_TRUE(later->hitTest(later->convertToWorldSpace(Vec2(65, 70))));
    choose(later);
    EXPECT_EQ(deco->selectedDecorative(), 5);
    EXPECT_NE(decor(0), nullptr);
}

TEST_F(DecorTable, CreamRevealClosesInputForFiveSeconds) {
    struct Row {
        int cake;
        Vec2 toolStart;
        Rect halfShown; // the revealed part of the cream image halfway through
    };
    const Row rows[] = {
        {1, {392, 903}, Rect(0, 0.5f, 1, 0.5f)}, // from the top edge down
        {2, {268, 631}, Rect(0, 0, 0.5f, 1)},    // from the left edge rightwards
        {3, {239, 621}, Rect(0, 0, 0.5f, 1)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.cake);
        open(r.cake);
        openCategory(deco->creamButton());
        tapThumb(deco->creamThumbs()[3]);
        h().advance(0.2);
        ASSERT_FALSE(deco->isTouchAllowed());
        EXPECT_EQ(gameState().cream, 4);
        EXPECT_EQ(deco->creamTool()->getFileName(), "thumb_cream_4.png");
        EXPECT_EQ(deco->creamReveal()->getSprite()->getFileName(), "s_" + std::to_string(r.cake) + "_c_4.png");
        EXPECT_LT(deco->creamTool()->getPosition().distance(r.toolStart), 40.f);

        // Everything the player could touch is ignored while the cream goes on.
        h().advance(0.6);
        const size_t before = clicks();
        // A thumbnail that shows in the strip's window, where a player taps.
        const ui::Button* another = deco->creamThumbs()[2];
        ASSERT_TRUE(
            deco->itemScroll()->isInVisibleArea(another->getParent()->convertToWorldSpace(another->getPosition())));
        tapThumb(another);
        press(deco->closeButton());
        h().tap(deco->toolbar().toolbarMenu(), deco->toolbar().settingsButton()->getPosition());
        EXPECT_EQ(clicks(), before);
        EXPECT_EQ(gameState().cream, 4);
        EXPECT_EQ(deco->lastButton(), CreamTable::Button::Cream);
        EXPECT_FALSE(deco->toolbar().isSettingsOpen());

        while (deco->creamReveal()->getPercentage() < 50.f) h().step();
        const Rect shown = deco->creamReveal()->getVisibleUnitRect();
        EXPECT_NEAR(shown.origin.x, r.halfShown.origin.x, 0.02);
        EXPECT_NEAR(shown.origin.y, r.halfShown.origin.y, 0.02);
        EXPECT_NEAR(shown.size.width, r.halfShown.size.width, 0.02);
        EXPECT_NEAR(shown.size.height, r.halfShown.size.height, 0.02);

        h().advance(2.6);
        EXPECT_TRUE(deco->isTouchAllowed());
        EXPECT_EQ(deco->usedCategoryCount(), 1);
        EXPECT_EQ(deco->creamReveal()->getPercentage(), 99.f);
        EXPECT_EQ(deco->shapeSprite()->getFileName(), "s_" + std::to_string(r.cake) + "_c_4.png");
        EXPECT_EQ(deco->shapeSprite()->getPosition(), deco->creamReveal()->getPosition());
        // The tool stays parked, even on the cake whose path outlasts the reveal.
        h().advance(0.5);
        EXPECT_EQ(deco->creamTool()->getPosition(), Vec2(50000, 50000));

        // Input is back: a second cream starts over the first.
        tapThumb(deco->creamThumbs()[2]);
        h().advance(0.25);
        EXPECT_FALSE(deco->isTouchAllowed());
        EXPECT_LT(deco->creamReveal()->getPercentage(), 10.f);
        EXPECT_EQ(deco->creamReveal()->getSprite()->getFileName(), "s_" + std::to_string(r.cake) + "_c_3.png");
        h().advance(5.1);
        EXPECT_EQ(deco->usedCategoryCount(), 1); // the cream category counts once
    }
}

TEST_F(DecorTable, DecorativesLandOnTheCake) {
    struct Row {
        int cake;
        int minX, maxX, minY, maxY;
    };
    const Row rows[] = {{1, 295, 475, 610, 760}, {2, 250, 510, 580, 670}, {3, 250, 520, 580, 660}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.cake);
        open(r.cake);
        openCategory(deco->decorButton());
        for (int i = 0; i < 4; ++i) choose(deco->decorThumbs()[i]);
        for (int i = 0; i < 4; ++i) {
            const Sprite* d = decor(i);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->getFileName(), "cake_decorative_" + std::to_string(i + 1) + ".png");
            EXPECT_EQ(d->getLocalZOrder(), 5);
            const Vec2 p = d->getPosition();
            EXPECT_EQ(p.x, std::floor(p.x));
            EXPECT_GE(p.x, r.minX);
            EXPECT_LE(p.x, r.maxX);
            EXPECT_GE(p.y, r.minY);
            EXPECT_LE(p.y, r.maxY);
        }
        EXPECT_EQ(deco->usedCategoryCount(), 1);
        EXPECT_TRUE(deco->isThumbBobbing(CreamTable::Button::Decor, 4)); // the last chosen bobs
    }
    // Emitters at the new decorative, on top of everything.
    const auto emitters = harness::Harness::findAll(deco, [](Node* n) { return dynamic_cast<ParticleSystem*>(n); });
    EXPECT_FALSE(emitters.empty());
}

TEST_F(DecorTable, AnimatedDecorativesStandOnTheirBase) {
    open(1);
    openCategory(deco->decorButton());
    // Items 10, 12 and 20 are further along the strip: drag it until each is in view.
    const int items[] = {10, 12, 20};
    for (int item : items) {
        const ui::Button* thumb = deco->decorThumbs()[item - 1];
        bringIntoView(thumb);
        choose(thumb);
    }
    const Sprite* ten = decor(0);
    const Sprite* twelve = decor(1);
    const Sprite* twenty = decor(2);
    ASSERT_TRUE(ten && twelve && twenty);
    EXPECT_EQ(ten->getAnchorPoint(), Vec2(0.5f, 0));
    EXPECT_EQ(twelve->getAnchorPoint(), Vec2(0.5f, 0));
    EXPECT_EQ(twenty->getAnchorPoint(), Vec2(0.5f, 0));
    EXPECT_EQ(twenty->getFileName(), "cake_decorative_20.png");
    // The two-frame decoratives alternate their pictures every 0.2 s.
    bool sawFirst = false, sawSecond = false;
    for (int i = 0; i < 40; ++i) {
        h().step();
        sawFirst |= ten->getFileName() == "cake_decorative_10_1.png";
        sawSecond |= ten->getFileName() == "cake_decorative_10_2.png";
    }
    EXPECT_TRUE(sawFirst && sawSecond);
}

struct PlacedDecor : DecorTable {
    // Cake 1 with two decoratives placed, carried by a finger to chosen points.
    void place(const Vec2& a, const Vec2& b) {
        open(1);
        openCategory(deco->decorButton());
        choose(deco->decorThumbs()[0]);
        choose(deco->decorThumbs()[1]);
        ASSERT_TRUE(decor(0) && decor(1));
        carryDecor(0, a);
        carryDecor(1, b);
    }
};

TEST_F(PlacedDecor, FingerPicksTheOlderOfTwoOverlapping) {
    place(Vec2(380, 650), Vec2(390, 655));
    h().touchDown(deco, Vec2(385, 652));
    h().step();
    EXPECT_TRUE(deco->isDragged(decor(0)));
    EXPECT_EQ(decor(0)->getLocalZOrder(), 6);
    EXPECT_FALSE(deco->isDragged(decor(1)));
    EXPECT_TRUE(deco->hintSprite()->isVisible());
    EXPECT_EQ(deco->tapCount(), 1);
    h().touchMove(deco, Vec2(400, 620));
    h().step();
    EXPECT_EQ(decor(0)->getPosition(), Vec2(400, 680)); // 60 above the finger
    EXPECT_EQ(decor(1)->getPosition(), Vec2(390, 655));
    h().touchUp(deco, Vec2(400, 620));
    h().step();
    EXPECT_FALSE(deco->isDragged(decor(0)));
    EXPECT_EQ(decor(0)->getLocalZOrder(), 5);
    EXPECT_FALSE(deco->hintSprite()->isVisible());
    EXPECT_EQ(deco->touchPoint(), Vec2(400, 620));
}

TEST_F(PlacedDecor, TripleTapRemovesTheOneUnderTheThirdTap) {
    const Vec2 a(330, 640), b(440, 640);
    place(a, b);
    tapLayer(a);
    tapLayer(a);
    tapLayer(b);
    EXPECT_EQ(decor(1), nullptr); // the third tap, on the second decorative, removed it
    ASSERT_NE(decor(0), nullptr);
    EXPECT_EQ(deco->tapCount(), 0);
    h().advance(0.5);
    EXPECT_FALSE(deco->hintSprite()->isVisible());

    // Taps spread wider than 0.4 s from the first do not add up.
    tapLayer(a);
    tapLayer(a);
    h().advance(0.45);
    tapLayer(a);
    EXPECT_NE(decor(0), nullptr);
    EXPECT_EQ(deco->tapCount(), 1);
    // A new decorative takes a fresh tag; the removed one leaves a gap.
    choose(deco->decorThumbs()[2]);
    EXPECT_EQ(deco->placedCount(), 3);
    EXPECT_NE(decor(2), nullptr);
}

TEST_F(PlacedDecor, DragStopsAtTheEdgeOfTheCakeWithoutSnappingBack) {
    place(Vec2(380, 600), Vec2(330, 640));
    // From the lower tier rightwards past its edge at x = 537: the decorative follows the finger, 60
    // points above it, and stops before it would stick out of the cake; it stays there.
    h().touchDown(deco, Vec2(380, 600));
    h().step();
    Vec2 last = decor(0)->getPosition();
    bool stopped = false;
    int followed = 0;
    for (float x = 390; x <= 600; x += 5) {
        h().touchMove(deco, Vec2(x, 600));
        h().step();
        const Vec2 now = decor(0)->getPosition();
        if (now == Vec2(x, 660)) {
            EXPECT_FALSE(stopped) << "it went on at x = " << x << " after it had stopped";
            ++followed;
        } else {
            // Short of the finger: as close to the edge as it stays whole, never back.
            EXPECT_GE(now.x, last.x) << "at x = " << x;
            if (stopped) {
                EXPECT_NEAR(now.x, last.x, 1.f) << "at x = " << x;
            }
            EXPECT_FLOAT_EQ(now.y, 660.f);
            stopped = true;
        }
        last = now;
    }
    EXPECT_GT(followed, 3) << "it followed the finger first";
    EXPECT_TRUE(stopped);
    EXPECT_LT(last.x, 537.f) << "stopped inside the drag region";
    h().touchUp(deco, Vec2(600, 600));
    h().step();
    EXPECT_EQ(decor(0)->getPosition(), last);
    EXPECT_EQ(decor(1)->getPosition(), Vec2(330, 640));
}

TEST(DecorDragRegion, BoundsPerCake) {
    struct Row {
        int cake;
        Vec2 p;
        bool inside;
    };
    const Row rows[] = {
        {1, {246, 503}, true},  {1, {245, 600}, false}, {1, {536, 679}, true},  {1, {300, 502}, false},
        {1, {296, 700}, false}, {1, {298, 700}, true},  {1, {471, 792}, true},  {1, {400, 793}, false},
        {1, {500, 700}, false}, // beside the upper tier
        {2, {219, 497}, true},  {2, {218, 600}, false}, {2, {555, 681}, true},  {2, {400, 682}, false},
        {3, {207, 505}, true},  {3, {559, 600}, false}, {3, {400, 634}, false}, {3, {400, 504}, false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(cakeSpec(cakeKind(r.cake)).creamTable.isInDragRegion(r.p), r.inside)
            << r.cake << " (" << r.p.x << "," << r.p.y << ")";
}

TEST_F(DecorTable, NextShowsAfterAllThreeCategoriesAndStaysAfterRemovals) {
    open(3);
    applyCream(2);
    press(deco->closeButton());
    h().advance(1.1);
    openCategory(deco->patternButton());
    choose(deco->patternThumbs()[1]);
    EXPECT_EQ(deco->usedCategoryCount(), 2);
    EXPECT_FALSE(deco->nextButton()->isVisible());
    press(deco->closeButton());
    h().advance(1.1);
    openCategory(deco->decorButton());
    tapThumb(deco->decorThumbs()[0]);
    ASSERT_TRUE(h().stepUntil([this] { return deco->nextButton()->isVisible(); }, 30));
    EXPECT_TRUE(deco->isStarsShown());
    const auto stars = [this] {
        return harness::Harness::findAll(deco, [](Node* n) {
            auto* p = dynamic_cast<ParticleSystem*>(n);
            return p && p->getLocalZOrder() == 9999 && p->getScale() == designX(1) &&
                   std::abs(p->getPositionY() - 512) < 0.01f;
        });
    };
    h().advance(0.9);
    EXPECT_TRUE(stars().empty());
    h().advance(0.2);
    EXPECT_FALSE(stars().empty());

    // Removing every decorative leaves the next button up.
    const Vec2 at = decor(0)->getPosition();
    tapLayer(at);
    tapLayer(at);
    tapLayer(at);
    ASSERT_EQ(decor(0), nullptr);
    h().advance(0.5);
    EXPECT_TRUE(deco->nextButton()->isVisible());
}

TEST_F(DecorTable, NextSavesThePictureAndLeavesForTheStickerTable) {
    open(2);
    applyCream(1);
    press(deco->closeButton());
    h().advance(1.1);
    openCategory(deco->patternButton());
    choose(deco->patternThumbs()[0]);
    press(deco->closeButton());
    h().advance(1.1);
    openCategory(deco->decorButton());
    choose(deco->decorThumbs()[0]);
    press(deco->closeButton());
    h().advance(1.1);
    ASSERT_TRUE(deco->nextButton()->isVisible());

    const std::string file = FileUtils::getInstance().getWritablePath() + decor_test::kDecorFile;
    h().tap(deco->categoryMenu(), deco->nextButton()->getPosition());
    EXPECT_FALSE(Director::getInstance().getEventDispatcher().isEnabled());
    EXPECT_EQ(deco->nextButton()->getOpacity(), 250);
    EXPECT_EQ(deco->lastButton(), CreamTable::Button::Next);
    EXPECT_TRUE(deco->isNextPressed());
    ASSERT_TRUE(h().stepUntil([&] { return h().logged("filepath : " + file); }, 30));
    EXPECT_TRUE(FileUtils::getInstance().isFileExist(file));
    // 1.5 s after the press the sticker table runs, and input is on again.
    h().advance(1.6);
    EXPECT_NE(game->layer<StickerTable>(), nullptr);
    EXPECT_TRUE(Director::getInstance().getEventDispatcher().isEnabled());
}

TEST_F(DecorTable, BuildRemovesAnOldTreePicture) {
    open(1);
    const std::string old = FileUtils::getInstance().getWritablePath() + "my_tree.png";
    ASSERT_TRUE(game_test::writeFixturePng(old, 4, 4));
    Director::getInstance().replaceScene(CreamTable::createScene());
    h().step();
    EXPECT_FALSE(FileUtils::getInstance().isFileExist(old));
}

TEST_F(DecorTable, PreviewHidesThePanelStripAndCategoryMenu) {
    open(1);
    h().tap(deco->toolbar().toolbarMenu(), deco->toolbar().settingsButton()->getPosition());
    h().advance(1.2);
    ASSERT_TRUE(deco->toolbar().isSettingsOpen());
    h().tap(deco->toolbar().toolbarMenu(), deco->toolbar().previewToggle()->getPosition());
    EXPECT_FALSE(deco->bottomPanel()->isVisible());
    EXPECT_FALSE(deco->itemScroll()->isVisible());
    EXPECT_FALSE(deco->categoryMenu()->isVisible());
    EXPECT_TRUE(deco->shapeSprite()->isVisible());
    h().tap(deco->toolbar().toolbarMenu(), deco->toolbar().previewToggle()->getPosition());
    EXPECT_TRUE(deco->bottomPanel()->isVisible());
    EXPECT_TRUE(deco->itemScroll()->isVisible());
    EXPECT_TRUE(deco->categoryMenu()->isVisible());
}

// Art that did not ship leaves empty nodes; every step still runs and next still leads on. Only the
// panel, its buttons and the thumbnails are there (a finger needs something to press): the table, the
// cake, its creams, patterns and decoratives are all missing.
TEST_F(DecorTable, WithoutTheCakesArtEveryStepRunsAndNextLeadsOn) {
    harness::TempDir resources;
    namespace fs = std::filesystem;
    for (const fs::directory_entry& file : fs::directory_iterator(harness::Harness::repositoryResources())) {
        const std::string name = file.path().filename().string();
        if (name.rfind("btn_", 0) == 0 || name.rfind("thumb_", 0) == 0 || name == "BottomPanelCakeDecor.png")
            fs::copy_file(file.path(), resources.path() + name);
    }
    game.reset();
    game_test::GameOptions o;
    o.resources = resources.path();
    game = std::make_unique<game_test::GameHarness>(o);
    gameState().cake = cakeKind(2);
    Director::getInstance().replaceScene(CreamTable::createScene());
    h().step();
    deco = game->layer<CreamTable>();
    ASSERT_NE(deco, nullptr);
    h().advance(slideIn);
    EXPECT_FALSE(deco->bgSprite()->hasTexture()); // missing art is an empty sprite
    EXPECT_FALSE(deco->shapeSprite()->hasTexture());

    applyCream(2);
    EXPECT_TRUE(deco->isTouchAllowed());
    press(deco->closeButton());
    h().advance(1.1);
    openCategory(deco->patternButton());
    choose(deco->patternThumbs()[2]);
    press(deco->closeButton());
    h().advance(1.1);
    openCategory(deco->decorButton());
    // Item 10 flips between two pictures, both missing; item 4 is a plain one.
    bringIntoView(deco->decorThumbs()[9]);
    choose(deco->decorThumbs()[9]);
    bringIntoView(deco->decorThumbs()[3]);
    choose(deco->decorThumbs()[3]);
    EXPECT_EQ(deco->usedCategoryCount(), 3); // the decoratives have no size, but the category counts
    EXPECT_EQ(deco->placedCount(), 2);
    press(deco->closeButton());
    h().advance(1.1);
    h().tap(deco, Vec2(380, 620));
    h().step();
    ASSERT_TRUE(deco->isNextShown());
    press(deco->nextButton());
    h().advance(1.6);
    EXPECT_NE(game->layer<StickerTable>(), nullptr);
}

TEST_F(DecorTable, SaveAndShareTakeThePictureAndThePopupBlocksTheTable) {
    open(1);
    h().tap(deco->toolbar().toolbarMenu(), deco->toolbar().settingsButton()->getPosition());
    h().advance(1.2);
    h().tap(deco->toolbar().toolbarMenu(), deco->toolbar().shareButton()->getPosition());
    ASSERT_TRUE(h().stepUntil([this] { return game->host().count("OpenShareActivityWithScore") == 1; }, 30));
    EXPECT_TRUE(FileUtils::getInstance().isFileExist(FileUtils::getInstance().getWritablePath() + "my_image.jpg"));
    EXPECT_FLOAT_EQ(deco->getScaleY(), 0.75f);
    EXPECT_TRUE(deco->itemScroll()->isVisible());
    EXPECT_TRUE(deco->categoryMenu()->isVisible());

    h().tap(deco->toolbar().toolbarMenu(), deco->toolbar().saveButton()->getPosition());
    ASSERT_TRUE(isLayerCovered(deco));
    ASSERT_TRUE(h().stepUntil([this] { return game->host().count("saveImageToLibrary") == 1; }, 30));
    // While the saved notice is up the table takes no presses, taps or drags.
    press(deco->creamButton());
    EXPECT_EQ(deco->lastButton(), std::nullopt);
    h().step(10);
    // Its close button gives the table back.
    const auto* popup = coverOn<SavePopup>(deco);
    ASSERT_NE(popup, nullptr);
    const Node* close = popup->closeButton();
    ASSERT_NE(close, nullptr);
    h().tap(close->getParent(), close->getPosition());
    h().advance(0.3);
    EXPECT_FALSE(isLayerCovered(deco));
    press(deco->creamButton());
    EXPECT_EQ(deco->lastButton(), CreamTable::Button::Cream);
}

TEST_F(DecorTable, NoPictureWhileACreamGoesOn) {
    open(1);
    h().tap(deco->toolbar().toolbarMenu(), deco->toolbar().settingsButton()->getPosition());
    h().advance(1.2);
    openCategory(deco->creamButton());
    tapThumb(deco->creamThumbs()[1]);
    h().advance(1.0);
    ASSERT_FALSE(deco->isTouchAllowed());
    h().tap(deco->toolbar().toolbarMenu(), deco->toolbar().saveButton()->getPosition());
    h().tap(deco->toolbar().toolbarMenu(), deco->toolbar().shareButton()->getPosition());
    h().step(5);
    EXPECT_FALSE(isLayerCovered(deco));
    EXPECT_EQ(game->host().count("OpenShareActivityWithScore"), 0u);
    EXPECT_EQ(game->host().count("saveImageToLibrary"), 0u);
}

namespace decor_test {
namespace {

bool inStripWindow(CreamTable* deco, const ui::Button* thumb) {
    return deco->itemScroll()->isInVisibleArea(thumb->getParent()->convertToWorldSpace(thumb->getPosition()));
}

// A thumbnail passing under the finger while its strip slides up or scrolls back to its start is not a
// choice; nor is one tapped under the saved notice or while a cream is piped. Each tap is where a player
// taps: on a thumbnail in the strip's window, or on the place of the button just pressed again.
TEST_F(DecorTable, TapsOnAMovingCoveredOrBusyStripChooseNothing) {
    open(1);
    const Vec2 creamAt = deco->creamButton()->getPosition();
    press(deco->creamButton());
    const double pressed = h().now();
    // The strip slides up for 1 s (taps on the button's place and on a thumbnail in the window), then
    // its thumbnails scroll back to the first one until 1.6 s (a tap there stops them, and takes none).
    for (double t : {0.4, 1.2}) {
        while (h().now() < pressed + t) h().step();
        h().tap(deco->categoryMenu(), creamAt);
        if (t > 1.0) break;
        for (const ui::Button* thumb : deco->creamThumbs())
            if (thumb->getScale() > 0.f && inStripWindow(deco, thumb)) {
                tapThumb(thumb);
                break;
            }
    }
    h().advance(0.5);
    EXPECT_EQ(gameState().cream, 1) << "a thumbnail passing by was taken";
    EXPECT_TRUE(game->audio().effectsPlayed("particle.mp3").empty());
    EXPECT_TRUE(deco->isTouchAllowed()) << "a cream is being piped";

    // Once the strip rests, the same tap chooses.
    while (h().now() < pressed + 1.7) h().step();
    tapThumb(deco->creamThumbs()[2]);
    h().advance(0.3);
    EXPECT_EQ(gameState().cream, 3);
    ASSERT_FALSE(deco->isTouchAllowed());
    // During the piping a tap on another cream neither restarts the reveal nor moves the tool.
    h().advance(1.0);
    const float shown = deco->creamReveal()->getPercentage();
    tapThumb(deco->creamThumbs()[1]);
    h().advance(0.3);
    EXPECT_EQ(gameState().cream, 3);
    EXPECT_GT(deco->creamReveal()->getPercentage(), shown) << "the reveal restarted";
    h().advance(5.0); // the piping takes 5 s
    ASSERT_TRUE(deco->isTouchAllowed());

    // Under the saved notice a decorative thumbnail places nothing.
    press(deco->closeButton());
    h().advance(1.1);
    openCategory(deco->decorButton());
    h().tap(deco->toolbar().toolbarMenu(), deco->toolbar().settingsButton()->getPosition());
    h().advance(1.2);
    h().tap(deco->toolbar().toolbarMenu(), deco->toolbar().saveButton()->getPosition());
    ASSERT_TRUE(isLayerCovered(deco));
    ASSERT_TRUE(inStripWindow(deco, deco->decorThumbs()[0]));
    tapThumb(deco->decorThumbs()[0]);
    h().advance(0.5);
    EXPECT_EQ(deco->placedCount(), 0) << "a decorative was placed under the notice";
}

// A child who has used the cream and the decoratives but not the pattern is shown it after 8 s of
// nothing: the hand comes up over the pattern button, not earlier; a press sends it away and the wait
// starts again; once all three are used the hand shows the next button.
TEST_F(DecorTable, AChildWhoWaitsIsShownTheCategoryStillUnusedThenNext) {
    open(2);
    applyCream(1);
    press(deco->closeButton());
    h().advance(1.1);
    openCategory(deco->decorButton());
    choose(deco->decorThumbs()[0]);
    press(deco->closeButton());
    h().advance(1.1);
    const double lastPress = h().now() - 1.1;
    EXPECT_FALSE(deco->nextButton()->isVisible()) << "cream and decoratives are not the whole cake yet";

    // The pointing hand, as the kitchen's and the oven's: "hand.png" on the table.
    Sprite* hand = harness::Harness::findBySpriteFile(deco, "hand.png");
    ASSERT_NE(hand, nullptr) << "the table has no pointing hand";
    auto handShows = [&] { return hand->isVisible() && hand->getOpacity() > 0; };
    auto handOver = [&](const MenuItem* button, float within) {
        const Vec2 at = deco->convertToNodeSpace(deco->categoryMenu()->convertToWorldSpace(button->getPosition()));
        return hand->getPosition().distance(at) < within;
    };
    // (The panel's closing second does not count as waiting.)
    while (h().now() < lastPress + 7.9) {
        h().step();
        ASSERT_FALSE(handShows()) << "the hand came before 8 s, at " << h().now() - lastPress;
    }
    while (!handShows() && h().now() < lastPress + 9.5) h().step();
    ASSERT_TRUE(handShows()) << "no hand after 8 s";
    h().advance(0.75); // the tap's end
    EXPECT_TRUE(handOver(deco->patternButton(), 15.f)) << "the hand does not point at the pattern button";

    openCategory(deco->patternButton());
    EXPECT_FALSE(handShows()) << "the press did not send the hand away";
    tapThumb(deco->patternThumbs()[0]);
    const double chosen = h().now();
    h().advance(0.3);
    ASSERT_TRUE(deco->nextButton()->isVisible());
    while (!handShows() && h().now() < chosen + 10.0) h().step();
    ASSERT_TRUE(handShows());
    EXPECT_GE(h().now() - chosen, 8.0);
    h().advance(0.75);
    EXPECT_TRUE(handOver(deco->nextButton(), 15.f)) << "the hand does not point at next";
}

} // namespace
} // namespace decor_test
