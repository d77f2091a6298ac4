// Layout units and the shared game state: the choices that travel from scene to scene, the sound
// switches, the tall-screen layout values and the flags the host's callbacks write. One struct, one
// instance for the process (gameState()), never stored and never reset during a run.
#pragma once

#include <atomic>

// A cake, by its number: the number is the one in its art's file names and the one --autoplay takes.
// What each cake is comes from the cake catalogue (cakes/Cakes.h); these are the shipped ones.
enum class CakeKind : int {
    Princess = 1,
    ChocoBrownie = 2,
    Photo = 3,
};

struct GameState {
    CakeKind cake;           // the chosen cake (the princess cake until one is chosen)
    int cream = 1;           // last cream chosen while decorating
    int pattern = 1;         // last piped pattern chosen while decorating
    int sticker = 1;         // last birthday tag chosen at the sticker table
    int doll = 1;            // last doll chosen there
    int photo = 1;           // last photo chosen there (photo cake)
    bool musicOn = true;     // music switch (true: audible)
    bool effectsOn = true;   // sound-effect switch (true: audible)
    bool tallLayout = false; // tall-screen layout in force (true from launch): layers drawn at 0.75 height
    float edgeOffset = 0.f;  // vertical offset of edge-anchored nodes (168 in portrait)
    // Written by the host's callbacks on their own threads and read on the main thread, so atomic.
    std::atomic<float> scaleRatio{1.0f};   // last view-scale ratio the host reported
    std::atomic<int> resourcesUnpacked{0}; // 1 once the host reported the resources unpacked

    GameState();
    GameState(const GameState&) = delete;
    GameState& operator=(const GameState&) = delete;
};

// The one game state of the process.
GameState& gameState();

// Puts every value back to its value at library load (tests start each case from there).
void resetGameState();
