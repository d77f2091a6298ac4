// The splash as the player sees it, drawn with a real GL context: the white "Loading..." caption at
// the bottom edge stands on a calm, dark enough band of the picture to be read.
#include "GameHarness.h"
#include "Screen.h"

#include "front/Splash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace engine;

TEST(SplashLook, TheLoadingCaptionCanBeReadAgainstThePicture) {
    game_test::GameOptions options;
    options.gl = true;
    game_test::GameHarness game(options);
    HARNESS_REQUIRE_GL(game.h());
    auto* splash = game.layer<Splash>();
    ASSERT_NE(splash, nullptr);
    ASSERT_EQ(splash->getChildrenCount(), 2u);
    Node* caption = splash->getChildren()[1];

    Image with, without;
    ASSERT_TRUE(harness::frameWithAndWithout(game.h(), caption, with, without));
    const harness::Shown glyphs = harness::shownPixels(with, without);
    ASSERT_GT(glyphs.count, 300) << "the caption does not show";
    const Rect box = harness::onScreen(caption);
    EXPECT_GE(box.getMinY(), 0.f);
    EXPECT_LE(box.getMaxX(), 768.f);

    // The picture behind the caption (its whole box), its lighter parts counted: the white letters
    // must stand out from them by a contrast of at least 3 to 1 (large text).
    std::vector<double> behind;
    for (int row = 0; row < without.height; ++row)
        for (int col = 0; col < without.width; ++col)
            if (box.containsPoint(Vec2(float(col) + 0.5f, float(without.height - row) - 0.5f)))
                behind.push_back(harness::luminance(harness::Harness::pixelAt(without, col, row)));
    ASSERT_GT(behind.size(), 1000u);
    std::sort(behind.begin(), behind.end());
    const double light = behind[behind.size() * 9 / 10];
    // The letters themselves: the lightest of the caption's own pixels.
    std::vector<double> letters;
    for (int row = 0; row < glyphs.height; ++row)
        for (int col = 0; col < glyphs.width; ++col)
            if (glyphs.at(col, row)) letters.push_back(harness::luminance(harness::Harness::pixelAt(with, col, row)));
    std::sort(letters.begin(), letters.end());
    const double letter = letters[letters.size() * 9 / 10];
    EXPECT_GE(harness::contrast(letter, light), 3.0)
        << "the caption (luminance " << letter << ") on the picture behind it (luminance " << light << ")";
}
