// The shared random generator: one process-wide stream, seedable so tests replay the same run.
#pragma once

#include <cstdint>

namespace engine {

// Uniform integer in [low, high], both ends included (low > high swaps them).
int randomInt(int low, int high);
// Uniform 32-bit unsigned value.
uint32_t randomU32();
// Uniform float in [0, 1).
float random01();
// Uniform float in [-1, 1).
float randomMinus1To1();
void seedRandom(uint32_t seed);

} // namespace engine
