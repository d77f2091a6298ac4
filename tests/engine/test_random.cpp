// The shared random generator draws the same numbers on every standard library: checked here against
// the desktop's own (libstdc++'s distributions over the same Mersenne Twister), so a seed gives the
// desktop the run it always had and a browser build the same one.
#include "engine/base/Random.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#if defined(__GLIBCXX__)
TEST(Random, DrawsWhatTheDesktopLibraryDraws) {
    const std::vector<std::pair<int, int>> ranges = {
        {0, 0}, {0, 1}, {1, 6}, {-5, 5}, {100, 700}, {0, 1000000}, {-2147483647 - 1, 2147483647}, {7, -3}};
    for (const auto& [low, high] : ranges) {
        engine::seedRandom(2024);
        std::mt19937 reference(2024);
        std::uniform_int_distribution<int> dist(std::min(low, high), std::max(low, high));
        for (int i = 0; i < 2000; ++i) ASSERT_EQ(engine::randomInt(low, high), dist(reference)) << low << ".." << high;
    }
    engine::seedRandom(99);
    std::mt19937 reference(99);
    std::uniform_real_distribution<float> unit(0.f, 1.f);
    for (int i = 0; i < 20000; ++i) ASSERT_EQ(engine::random01(), unit(reference));
}
#endif

TEST(Random, KnownStreamForASeed) {
    // The first draws for seed 5489 (the generator's default seed), written down once: any build on
    // any library must give exactly these.
    engine::seedRandom(5489);
    std::vector<int> dice;
    for (int i = 0; i < 12; ++i) dice.push_back(engine::randomInt(1, 6));
    EXPECT_EQ(dice, (std::vector<int>{5, 1, 6, 6, 1, 6, 6, 2, 4, 2, 1, 4}));
    engine::seedRandom(5489);
    EXPECT_FLOAT_EQ(engine::random01(), 0.81472367f);
    EXPECT_FLOAT_EQ(engine::random01(), 0.135477006f);
    EXPECT_FLOAT_EQ(engine::random01(), 0.905791938f);
}
