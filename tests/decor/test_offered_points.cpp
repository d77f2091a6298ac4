// The points the decorating table offers the autoplay (where a button or a thumbnail is pressed) are
// on what the player sees there: a tap at each one presses that button or takes that thumbnail, and
// the thumbnails it lists are the ones the strip's window shows.
#include "DecorFixture.h"

#include "Screen.h"

#include <gtest/gtest.h>

using namespace engine;
using decor_test::DecorTable;
using Button = CreamTable::Button;

TEST_F(DecorTable, EachOfferedPointPressesWhatIsDrawnThere) {
    for (int cake : {1, 2, 3}) {
        SCOPED_TRACE(cake);
        open(cake);
        EXPECT_EQ(deco->lastButton(), std::nullopt);
        const struct {
            Button button;
            const MenuItem* node;
        } categories[] = {{Button::Cream, deco->creamButton()},
                          {Button::Pattern, deco->patternButton()},
                          {Button::Decor, deco->decorButton()}};
        for (const auto& category : categories) {
            SCOPED_TRACE(static_cast<int>(category.button));
            const Vec2 at = deco->buttonPoint(category.button);
            EXPECT_TRUE(harness::onScreen(category.node).containsPoint(deco->convertToWorldSpace(at)));
            EXPECT_TRUE(deco->shownThumbs(category.button).empty()) << "a closed strip shows no thumbnail";
            h().tap(deco, at);
            h().advance(1.7);
            EXPECT_EQ(deco->lastButton(), category.button);
            ASSERT_TRUE(deco->isPanelOpen());
            ASSERT_TRUE(deco->isPanelAtRest());

            // What the window shows: each listed point on its thumbnail's picture, inside the strip.
            const std::vector<std::pair<int, Vec2>> shown = deco->shownThumbs(category.button);
            ASSERT_GE(shown.size(), 2u);
            const std::vector<const ui::Button*> thumbs = category.button == Button::Cream     ? deco->creamThumbs()
                                                          : category.button == Button::Pattern ? deco->patternThumbs()
                                                                                               : deco->decorThumbs();
            const Rect strip = harness::onScreen(deco->itemScroll());
            int previous = 0;
            for (const auto& [item, point] : shown) {
                SCOPED_TRACE(item);
                EXPECT_GT(item, previous) << "left to right";
                previous = item;
                const Vec2 world = deco->convertToWorldSpace(point);
                EXPECT_TRUE(harness::onScreen(thumbs[static_cast<size_t>(item - 1)]).containsPoint(world));
                EXPECT_TRUE(strip.containsPoint(world));
            }
            // A thumbnail beyond the window is not listed.
            EXPECT_LT(shown.back().first, static_cast<int>(thumbs.size()));

            // A tap at the last listed point takes that thumbnail.
            h().tap(deco, shown.back().second);
            EXPECT_EQ(deco->currentItem(), shown.back().first);
            h().advance(category.button == Button::Cream ? 0.2 + decor_test::kRevealSeconds + 0.1 : 0.6);

            h().tap(deco, deco->buttonPoint(Button::Close));
            h().advance(1.1);
            EXPECT_EQ(deco->lastButton(), Button::Close);
            EXPECT_FALSE(deco->isPanelOpen());
        }
        // All three used: next shows where its point is, and a tap there leads on.
        h().step();
        ASSERT_TRUE(deco->isNextShown());
        EXPECT_TRUE(harness::onScreen(deco->nextButton())
                        .containsPoint(deco->convertToWorldSpace(deco->buttonPoint(Button::Next))));
        h().tap(deco, deco->buttonPoint(Button::Next));
        EXPECT_TRUE(deco->isNextPressed());
    }
}
