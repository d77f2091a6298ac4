// The shared random generator. The numbers are drawn by our own code from the standard's Mersenne
// Twister (whose output the standard fixes), not through the standard library's distributions, whose
// algorithms differ from one library to the next: one seed gives the same run with libstdc++ on the
// desktop and with libc++ in a browser build. The draws follow the algorithms libstdc++ uses, so the
// desktop's runs are what they always were.
#include "engine/base/Random.h"

#include <cmath>
#include <random>

namespace engine {
namespace {
std::mt19937& generator() {
    static std::mt19937 gen(std::random_device{}());
    return gen;
}

uint32_t next() { return static_cast<uint32_t>(generator()()); }
} // namespace

int randomInt(int low, int high) {
    if (low > high) {
        const int t = low;
        low = high;
        high = t;
    }
    const uint32_t range = static_cast<uint32_t>(static_cast<int64_t>(high) - static_cast<int64_t>(low));
    uint32_t offset;
    if (range == UINT32_MAX) {
        offset = next();
    } else {
        // Lemire's nearly divisionless method: the high half of a 64-bit product, the low half
        // rejected when it falls in the biased part.
        const uint32_t span = range + 1;
        uint64_t product = uint64_t(next()) * span;
        uint32_t lowBits = static_cast<uint32_t>(product);
        if (lowBits < span) {
            const uint32_t threshold = (0u - span) % span;
            while (lowBits < threshold) {
                product = uint64_t(next()) * span;
                lowBits = static_cast<uint32_t>(product);
            }
        }
        offset = static_cast<uint32_t>(product >> 32);
    }
    return static_cast<int>(static_cast<int64_t>(low) + offset);
}

uint32_t randomU32() { return next(); }

float random01() {
    // One 32-bit draw divided by 2^32 in float; a value that rounds up to 1 becomes the float below it.
    const float value = static_cast<float>(next()) / 4294967296.0f;
    return value >= 1.f ? std::nextafter(1.f, 0.f) : value;
}

float randomMinus1To1() { return random01() * 2.f - 1.f; }

void seedRandom(uint32_t seed) { generator().seed(seed); }

} // namespace engine
