// The players in-process, on the game harness (fixed 1/60 s clock, a host that records every call):
// each cake played from the main menu to the saved cake and home, with the moments the storyboard is
// taken at in order; and a player that picks a kitchen up half-way, after a random finger turned the gas
// on and carried the pan about.
#include "Autoplay.h"
#include "GameHarness.h"

#include "front/MainScreen.h"
#include "shell/GameState.h"
#include "cakes/Cakes.h"
#include "workshop/BatterKitchen.h"
#include "workshop/CakeReady.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using Item = BatterKitchen::Item;

namespace {

struct Players : ::testing::TestWithParam<int> {
    void TearDown() override { CakeReady::clearSkeletonCache(); }
};

TEST_P(Players, PlayEachCakeFromTheMainMenuToTheSavedCakeAndHome) {
    const int cake = GetParam();
    game_test::GameHarness game;
    game.reachMainMenu();
    autoplay::FixedFrames frames;
    autoplay::Player player(frames);
    std::vector<std::string> moments;
    player.onMoment = [&](autoplay::Stage, const std::string& m) { moments.push_back(m); };
    ASSERT_NO_THROW(player.playCake(cake));

    EXPECT_EQ(moments,
              (std::vector<std::string>{"main-menu", "cake-selection", "kitchen", "kitchen-batter-poured", "oven",
                                        "oven-baked", "decorating", "decorating-done", "sticker-table",
                                        "sticker-table-dressed", "cake-ready", "cake-ready-saved", "main-menu-home"}));
    EXPECT_NE(game.layer<MainScreen>(), nullptr);
    EXPECT_EQ(cakeNumber(gameState().cake), cake);
    EXPECT_GE(gameState().cream, 1);
    EXPECT_GE(gameState().pattern, 1);
    EXPECT_GE(gameState().sticker, 1);
    if (cake == 1) {
        EXPECT_GE(gameState().doll, 1);
    }
    if (cake == 3) {
        EXPECT_GE(gameState().photo, 1);
    }
    EXPECT_EQ(game.host().count("saveImageToLibrary"), 1u);
    EXPECT_EQ(game.host().count("OpenURL"), 0u);
    const std::string dir = game.h().writableDir();
    for (const char* file : {"my_cakemacker.png", "my_cake.png", "my_image.jpg"})
        EXPECT_TRUE(FileUtils::getInstance().isFileExist(dir + file)) << file;
    EXPECT_TRUE(player.cakeSaved());
    EXPECT_EQ(player.cakesFinished(), 1);
}

INSTANTIATE_TEST_SUITE_P(EachCake, Players, ::testing::ValuesIn(cakeNumbers()));

TEST(PlayersPickUp, AKitchenHalfDoneByAnotherFinger) {
    game_test::GameHarness game;
    gameState().cake = cakeKind(2);
    Director::getInstance().replaceScene(BatterKitchen::createScene());
    game.h().step();
    auto* k = game.layer<BatterKitchen>();
    ASSERT_NE(k, nullptr);
    game.h().advance(1.1); // input comes on after 1.0 s
    // Gas on; the pan carried half-way and dropped short of the stove (it slides back).
    game.h().tap(k, k->look(Item::StoveKnob).position);
    game.h().advance(0.6);
    game.h().drag(k, k->look(Item::FryPan).position, k->look(Item::FryPan).position + Vec2(0, 120), 4);
    ASSERT_NE(k->stateOf(Item::FryPan), BatterKitchen::ToolState::Placed);

    autoplay::FixedFrames frames;
    autoplay::Player player(frames);
    EXPECT_EQ(player.playStage(2), autoplay::Stage::Oven);
    EXPECT_EQ(autoplay::currentStage(), autoplay::Stage::Oven);
}

} // namespace
