// The decorating table's spoken welcome is heard to its length: it starts with the table and is
// stopped 4.15 s later, not before (a frame's leeway), and it is a file the game ships.
#include "DecorFixture.h"

#include <filesystem>

using namespace engine;
using decor_test::DecorTable;

namespace {

TEST_F(DecorTable, TheWelcomePromptIsHeardToItsLength) {
    constexpr const char* kPrompt = "Let us now stuff and decorate it with cream.mp3";
    constexpr double kLength = 4.15;
    constexpr double kFrame = 1.0 / 60.0;
    slideIn = 0.0;
    open(1);
    const auto played = game->audio().effectsPlayed(kPrompt);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_TRUE(
        std::filesystem::is_regular_file(std::filesystem::path(harness::Harness::repositoryResources()) / kPrompt));
    const double started = played[0].time;
    while (h().now() + kFrame < started + kLength - 1e-9) h().step();
    EXPECT_LT(game_test::effectCutAt(game->audio(), played[0].handle), 0.0) << "cut before " << kLength << " s";
    h().step(2);
    const double cut = game_test::effectCutAt(game->audio(), played[0].handle);
    ASSERT_GE(cut, 0.0) << "not stopped at its length";
    EXPECT_NEAR(cut - started, kLength, kFrame + 1e-6);
}

} // namespace
