#include "StickerFixture.h"

#include "shell/GameState.h"
#include "cakes/Cakes.h"

using namespace engine;

namespace sticker_test {

void StickerTable::TearDown() {
    table = nullptr;
    game.reset();
    CakeReady::clearSkeletonCache();
}

void StickerTable::start(int cake, bool gl, bool withDecor, const std::function<void()>& state) {
    table = nullptr;
    game.reset();
    game_test::GameOptions o;
    o.gl = gl;
    game = std::make_unique<game_test::GameHarness>(o);
    gameState().cake = cakeKind(cake);
    if (state) state();
    if (withDecor) {
        ASSERT_TRUE(writeDecorFixture(h().writableDir() + "my_cakemacker.png",
                                      cakeSpec(cakeKind(cake)).stickerTable.decorAt, cake));
    }
    h().runScene(::StickerTable::createScene());
    table = game->layer<::StickerTable>();
    ASSERT_NE(table, nullptr);
    h().advance(slideIn); // the sticker menu slides in
    game->audio().clear();
    game->host();
    h().clearLog();
}

void StickerTable::press(const MenuItem* button) {
    ASSERT_NE(button, nullptr);
    h().tap(button->getParent(), button->getPosition());
}

void StickerTable::open(const MenuItem* category) {
    press(category);
    // 1 s panel move; the strip slides back to its first items from 0.6 s on, for 1 s.
    h().advance(1.7);
}

void StickerTable::tapThumb(const Node* thumb) {
    ASSERT_NE(thumb, nullptr);
    // A thumbnail beyond the strip's right edge is first brought into view by sliding the strip.
    const ui::ScrollView* strip = table->itemScroll();
    auto onTable = [&] {
        return table->convertToNodeSpace(thumb->getParent()->convertToWorldSpace(thumb->getPosition()));
    };
    const float right = strip->getPositionX() + strip->getContentSize().width / 2.f - 80.f;
    if (onTable().x > right) {
        const float y = strip->getPositionY();
        const float dx = onTable().x - strip->getPositionX();
        // Slide, hold still (no glide), lift.
        const Vec2 from(600.f, y), to(600.f - dx, y);
        h().touchDown(table, from);
        h().step();
        for (int i = 1; i <= 30; ++i) {
            h().touchMove(table, from.lerp(to, float(i) / 30.f));
            h().step();
        }
        h().advance(0.3);
        h().touchUp(table, to);
        h().step();
    }
    h().tap(thumb->getParent(), thumb->getPosition());
}

void StickerTable::choose(const std::vector<const ui::Button*>& thumbs, int n) {
    tapThumb(thumbs[static_cast<size_t>(n - 1)]);
    h().advance(0.6);
}

void StickerTable::close() {
    press(table->closeButton());
    h().advance(1.1);
}

const CakeReady* StickerTable::finish() {
    press(table->nextButton());
    // The picture is written on a worker; the game's 1.5 s are plenty, a test's frames are not.
    const std::string written = "filepath : " + h().writableDir() + "my_cake.png";
    EXPECT_TRUE(h().stepUntil([&] { return h().logged(written); }, 80));
    h().stepUntil([&] { return table->isCakeReadyShown(); }, 120);
    return coverOn<CakeReady>(table);
}

} // namespace sticker_test
