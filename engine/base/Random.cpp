#include "engine/base/Random.h"

#include <random>

namespace engine {
namespace {
std::mt19937& generator() {
    static std::mt19937 gen(std::random_device{}());
    return gen;
}
} // namespace

int randomInt(int low, int high) {
    if (low > high) {
        const int t = low;
        low = high;
        high = t;
    }
    std::uniform_int_distribution<int> dist(low, high);
    return dist(generator());
}

uint32_t randomU32() { return static_cast<uint32_t>(generator()()); }

float random01() { return std::uniform_real_distribution<float>(0.f, 1.f)(generator()); }

float randomMinus1To1() { return random01() * 2.f - 1.f; }

void seedRandom(uint32_t seed) { generator().seed(seed); }

} // namespace engine
