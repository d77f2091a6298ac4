// The hand-over from the cream table: decorated there (cream, pattern, one decorative), its next button
// writes the decoratives picture and 1.5 s later the sticker table stands in its place, drawing the
// same cream and pattern and that picture over the cake. When that picture cannot be written (a full
// disk), the next table draws no decoratives rather than an earlier cake's.
#include "StickerFixture.h"

#include "shell/GameState.h"
#include "cakes/Cakes.h"
#include "workshop/CreamTable.h"

#include <csignal>
#include <filesystem>

#include <sys/resource.h>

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
    h.advance(5.0 + 0.2);
    deco->applyItem(7, 4);  // pattern 4
    deco->applyItem(13, 2); // a decorative
    h.advance(1.2);
    ASSERT_TRUE(deco->nextButton()->isVisible());
    h.tap(deco->categoryMenu(), deco->nextButton()->getPosition());
    const std::string decor = h.writableDir() + "my_cakemacker.png";
    ASSERT_TRUE(h.stepUntil([&] { return h.logged("filepath : " + decor); }, 60));
    h.advance(1.6);

    auto* table = game.layer<::StickerTable>();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->creamSprite()->getFileName(), "s_3_c_6.png");
    EXPECT_EQ(table->patternSprite()->getFileName(), "s_3_p_4.png");
    ASSERT_NE(table->decorSnapshot(), nullptr);
    EXPECT_EQ(table->decorSnapshot()->getFileName(), decor);
    EXPECT_TRUE(Director::getInstance().getEventDispatcher().isEnabled()) << "the table takes touches";
}

// A disk that takes no more bytes while the decoratives picture is written: the process's file size
// limit at 0 (as root too), so every write of the picture fails as on a full disk.
class FullDisk {
public:
    FullDisk() {
        ::getrlimit(RLIMIT_FSIZE, &_old);
        _oldHandler = std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead of killing
        struct rlimit none = _old;
        none.rlim_cur = 0;
        ::setrlimit(RLIMIT_FSIZE, &none);
    }
    ~FullDisk() {
        ::setrlimit(RLIMIT_FSIZE, &_old);
        std::signal(SIGXFSZ, _oldHandler);
    }

private:
    struct rlimit _old {};
    void (*_oldHandler)(int) = nullptr;
};

TEST(StickerFromCreamTable, ADecoratedCakeWhosePictureCannotBeWrittenShowsNoEarlierCakesDecoratives) {
    game_test::GameHarness game;
    harness::Harness& h = game.h();
    const std::string decor = h.writableDir() + "my_cakemacker.png";
    // Decorates cake `cake` with one decorative and presses next; true when the picture was written.
    auto decorate = [&](int cake, int decorative) {
        gameState().cake = cakeKind(cake);
        Director::getInstance().replaceScene(CreamTable::createScene());
        h.step();
        auto* deco = game.layer<CreamTable>();
        EXPECT_NE(deco, nullptr);
        if (!deco) return false;
        h.advance(0.6);
        deco->applyItem(5, 2); // cream 2
        h.advance(5.0 + 0.2);
        deco->applyItem(7, 1); // pattern 1
        deco->applyItem(13, decorative);
        h.advance(1.2);
        EXPECT_TRUE(deco->nextButton()->isVisible());
        h.tap(deco->categoryMenu(), deco->nextButton()->getPosition());
        const bool written = h.stepUntil(
            [&] { return h.logged("filepath : " + decor) || h.logged("CreamTable: could not write " + decor); }, 60);
        EXPECT_TRUE(written);
        return h.logged("filepath : " + decor);
    };

    // The first cake's picture is written and drawn on its table.
    ASSERT_TRUE(decorate(1, 3));
    h.advance(1.6);
    auto* first = game.layer<StickerTable>();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->decorSnapshot(), nullptr);
    EXPECT_EQ(first->decorSnapshot()->getFileName(), decor);

    // The next cake on a full disk: its picture fails, and its table shows no decoratives at all.
    h.clearLog();
    {
        FullDisk full;
        EXPECT_FALSE(decorate(2, 5));
    }
    EXPECT_FALSE(std::filesystem::exists(decor)) << "the earlier cake's picture is gone";
    h.advance(1.6);
    auto* second = game.layer<StickerTable>();
    ASSERT_NE(second, nullptr);
    // A second table was built (the first one's memory may hold it: its address says nothing).
    size_t tables = 0;
    for (const auto& call : game.host().callsTo("analyticsSetScreen"))
        tables += call.arg.rfind("Tovanelle : CakeDecoreWithSicker", 0) == 0 ? 1 : 0;
    EXPECT_EQ(tables, 2u);
    EXPECT_FALSE(second->decorSnapshot()->hasTexture()); // no decoratives picture: an empty sprite
}
