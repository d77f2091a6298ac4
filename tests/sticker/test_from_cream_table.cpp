// The hand-over from the cream table: decorated there (cream, pattern, one decorative), its next button
// writes the decoratives picture and 1.5 s later the sticker table stands in its place, drawing the
// same cream and pattern and that picture over the cake.
#include "StickerFixture.h"

#include "shell/GameState.h"
#include "workshop/Cakes.h"
#include "workshop/CreamTable.h"

using namespace engine;

TEST(StickerFromCreamTable, TheDecoratedCakeArrivesAtTheStickerTable) {
    game_test::GameHarness game;
    harness::Harness& h = game.h();
    gameState().cake = cakeKind(3);
    Director::getInstance().replaceScene(CreamTable::createScene());
    h.step();
    auto* deco = game.layer<CreamTable>();
    ASSERT_NE(deco, nullptr);
    h.advance(0.6);
    deco->applyItem(5, 6); // cream 6, revealed over 5 s
    h.advance(CreamTable::kRevealSeconds + 0.2);
    deco->applyItem(7, 4); // pattern 4
    deco->applyItem(13, 2); // a decorative
    h.advance(1.2);
    ASSERT_TRUE(deco->nextButton->isVisible());
    h.tap(deco->categoryMenu, deco->nextButton->getPosition());
    const std::string decor = h.writableDir() + CreamTable::kTreeFile;
    ASSERT_TRUE(h.stepUntil([&] { return h.logged("filepath : " + decor); }, 60));
    h.advance(1.6);

    auto* table = game.layer<::StickerTable>();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->creamSprite->getFileName(), "s_3_c_6.png");
    EXPECT_EQ(table->patternSprite->getFileName(), "s_3_p_4.png");
    ASSERT_NE(table->decorSnapshot, nullptr);
    EXPECT_EQ(table->decorSnapshot->getFileName(), decor);
    EXPECT_TRUE(Director::getInstance().getEventDispatcher().isEnabled()) << "the table takes touches";
}
