// The cakes the game offers.
#pragma once

// A cake, by its number: the number is the one in its art's file names and the one --autoplay takes.
enum class CakeKind : int {
    Princess = 1,
    ChocoBrownie = 2,
    Photo = 3,
};

constexpr int cakeNumber(CakeKind kind) { return static_cast<int>(kind); }
constexpr CakeKind cakeKind(int number) { return static_cast<CakeKind>(number); }
