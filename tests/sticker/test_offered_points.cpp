// The points the sticker table offers the autoplay (where a button or a thumbnail is pressed) are on
// what the player sees there: a tap at each one presses that button or takes that thumbnail, and the
// thumbnails it lists are the ones the strip's window shows.
#include "StickerFixture.h"

#include "Screen.h"

#include <gtest/gtest.h>

using namespace engine;

namespace sticker_test {

TEST_F(StickerTable, EachOfferedPointPressesWhatIsDrawnThere) {
    using Button = ::StickerTable::Button;
    // Cake 1 offers dolls, cake 3 photos; both offer birthday tags.
    for (const auto& [cake, offered] : {std::pair{1, Button::Doll}, std::pair{3, Button::Photo}}) {
        SCOPED_TRACE(cake);
        start(cake);
        EXPECT_EQ(table->lastButton(), std::nullopt);
        for (Button category : {offered, Button::Tag}) {
            SCOPED_TRACE(static_cast<int>(category));
            const MenuItem* node = category == Button::Doll    ? table->dollButton()
                                   : category == Button::Photo ? table->photoButton()
                                                               : table->tagButton();
            const Vec2 at = table->buttonPoint(category);
            EXPECT_TRUE(harness::onScreen(node).containsPoint(table->convertToWorldSpace(at)));
            EXPECT_TRUE(table->shownThumbs(category).empty()) << "a closed strip shows no thumbnail";
            h().tap(table, at);
            h().advance(1.7);
            EXPECT_EQ(table->lastButton(), category);
            ASSERT_TRUE(table->isPanelOpen());
            ASSERT_TRUE(table->isPanelAtRest());

            const std::vector<std::pair<int, Vec2>> shown = table->shownThumbs(category);
            ASSERT_GE(shown.size(), 2u);
            const std::vector<const ui::Button*> thumbs = category == Button::Doll    ? table->dollThumbs()
                                                          : category == Button::Photo ? table->photoThumbs()
                                                                                      : table->tagThumbs();
            const Rect strip = harness::onScreen(table->itemScroll());
            int previous = 0;
            for (const auto& [item, point] : shown) {
                SCOPED_TRACE(item);
                EXPECT_GT(item, previous) << "left to right";
                previous = item;
                const Vec2 world = table->convertToWorldSpace(point);
                EXPECT_TRUE(harness::onScreen(thumbs[static_cast<size_t>(item - 1)]).containsPoint(world));
                EXPECT_TRUE(strip.containsPoint(world));
            }
            EXPECT_LT(shown.back().first, static_cast<int>(thumbs.size())) << "a thumbnail beyond the window";

            h().tap(table, shown.back().second);
            EXPECT_EQ(table->currentItem(), shown.back().first);
            h().advance(0.6);
            h().tap(table, table->buttonPoint(Button::Close));
            h().advance(1.1);
            EXPECT_EQ(table->lastButton(), Button::Close);
            EXPECT_FALSE(table->isPanelOpen());
        }
        // A tag on the cake: the turn buttons and next are where their points are.
        ASSERT_TRUE(table->isTagOnCake());
        EXPECT_TRUE(harness::onScreen(table->tagSprite()).containsPoint(table->convertToWorldSpace(table->tagPoint())));
        for (const auto& [button, node] :
             {std::pair{Button::RotateLeft, table->rotateLeftButton()},
              std::pair{Button::RotateRight, table->rotateRightButton()}, std::pair{Button::Next, table->nextButton()}})
            EXPECT_TRUE(harness::onScreen(node).containsPoint(table->convertToWorldSpace(table->buttonPoint(button))));
        h().tap(table, table->buttonPoint(Button::RotateRight));
        h().advance(0.3);
        EXPECT_EQ(table->lastButton(), Button::Close) << "a turn leaves the category alone";
        EXPECT_NEAR(table->tagSprite()->getRotation(), 10.f, 0.01f);
        h().tap(table, table->buttonPoint(Button::Next));
        EXPECT_TRUE(table->isNextPressed());
        EXPECT_TRUE(h().stepUntil([&] { return table->isCakeReadyShown(); }, 200));
    }
}

} // namespace sticker_test
