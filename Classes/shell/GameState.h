// Layout units and the shared game state: the choices that travel from scene to scene, the sound
// switches, the tall-screen layout values and the flags the host's callbacks write.
#pragma once

#include <atomic>

// Design units: the 768 x 1024 layout space (1024 x 768 in a landscape window), mapped to layer
// coordinates through the current window size.
float designX(float x);
float designY(float y);

extern int selectedCake;  // chosen cake, 1 to 3
extern int WhichCream;    // last cream chosen while decorating
extern int WhichPattern;  // last piped pattern chosen while decorating
extern int WhichSticker;  // last birthday tag chosen at the sticker table
extern int WhichDoll;     // last doll chosen there
extern int WhichPhoto;    // last photo chosen there (photo cake)
extern bool IsBgMusic;    // music switch (true: audible)
extern bool isEffectOn;   // sound-effect switch (true: audible)
extern bool tallLayout;     // tall-screen layout in force (true from launch)
extern float I5Height;    // vertical offset of edge-anchored nodes (168 in portrait)
// Written by the host's callbacks on their own threads and read on the main thread, so atomic.
extern std::atomic<float> scaleRatio; // last view-scale ratio the host reported
extern std::atomic<int> zipFlag;      // 1 once the host reported the resources unpacked

// Puts every variable back to its value at library load (tests start each case from there).
void resetGameState();
