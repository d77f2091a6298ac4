// The decorating table's timings as designed: its spoken welcome heard to its 4.15 s, and a cream
// closing the table for its 5 s exactly.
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

namespace {

// A cream goes on over 5 s: from the frame it starts the table takes no touch, and it takes touches
// again when the cream is whole, 5 s later (a frame's leeway), not before.
TEST_F(DecorTable, ACreamClosesTheTableForItsFiveSecondsExactly) {
    constexpr double kReveal = 5.0;
    constexpr double kFrame = 1.0 / 60.0;
    open(2);
    openCategory(deco->creamButton());
    tapThumb(deco->creamThumbs()[0]);
    const double tapped = h().now();
    while (deco->isTouchAllowed() && h().now() < tapped + 2.0) h().step();
    ASSERT_FALSE(deco->isTouchAllowed()) << "the cream did not start";
    const double started = h().now();
    while (h().now() + kFrame < started + kReveal - 1e-9) {
        h().step();
        ASSERT_FALSE(deco->isTouchAllowed()) << "touches are back " << h().now() - started << " s into the cream";
    }
    EXPECT_LT(deco->creamReveal()->getPercentage(), 100.f);
    h().step(2);
    EXPECT_TRUE(deco->isTouchAllowed()) << "touches are not back " << kReveal << " s after the cream began";
}

} // namespace
