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

namespace {

using Button = CreamTable::Button;

// A press on one of the cream table's menu buttons, where the player sees it; then the wait for the
// panel's move (and, for a category, for the strip's slide back to its first thumbnails).
void press(harness::Harness& h, CreamTable* deco, Button button) {
    h.tap(deco, deco->buttonPoint(button));
    h.advance(button == Button::Close ? 1.1 : 1.7);
}

// Takes thumbnail `item` of the open strip, sliding the strip with a finger (held still before it
// lifts) until the thumbnail shows; then waits until the choice is applied and the strip takes taps.
void take(harness::Harness& h, CreamTable* deco, Button category, int item) {
    for (int slide = 0; slide < 12; ++slide) {
        const std::vector<std::pair<int, Vec2>> shown = deco->shownThumbs(category);
        ASSERT_FALSE(shown.empty()) << "no thumbnail shows";
        for (const auto& [n, at] : shown)
            if (n == item) {
                h.tap(deco, at);
                h.advance(0.6);
                return;
            }
        const Vec2 from = shown.front().second;
        const Vec2 to = from + Vec2(item > shown.back().first ? -250.f : 250.f, 0);
        h.touchDown(deco, from);
        h.step();
        for (int i = 1; i <= 10; ++i) {
            h.touchMove(deco, from.lerp(to, float(i) / 10.f));
            h.step();
        }
        h.advance(0.3);
        h.touchUp(deco, to);
        h.step();
    }
    FAIL() << "thumbnail " << item << " never showed";
}

// Cream `cream` (its 5 s reveal waited for), pattern `pattern` and decorative `decorative`, each
// through its category and its thumbnail, the panel closed again.
void decorateCake(harness::Harness& h, CreamTable* deco, int cream, int pattern, int decorative) {
    press(h, deco, Button::Cream);
    take(h, deco, Button::Cream, cream);
    h.advance(5.0);
    press(h, deco, Button::Close);
    press(h, deco, Button::Pattern);
    take(h, deco, Button::Pattern, pattern);
    press(h, deco, Button::Close);
    press(h, deco, Button::Decor);
    take(h, deco, Button::Decor, decorative);
    press(h, deco, Button::Close);
}

} // namespace

TEST(StickerFromCreamTable, TheDecoratedCakeArrivesAtTheStickerTable) {
    game_test::GameHarness game;
    harness::Harness& h = game.h();
    gameState().cake = cakeKind(3);
    Director::getInstance().replaceScene(CreamTable::createScene());
    h.step();
    auto* deco = game.layer<CreamTable>();
    ASSERT_NE(deco, nullptr);
    h.advance(0.6);
    decorateCake(h, deco, 6, 4, 2);
    ASSERT_TRUE(deco->isNextShown());
    h.tap(deco, deco->buttonPoint(Button::Next));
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
        decorateCake(h, deco, 2, 1, decorative);
        EXPECT_TRUE(deco->isNextShown());
        h.tap(deco, deco->buttonPoint(Button::Next));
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
