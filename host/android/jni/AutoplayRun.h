// The game playing itself in the Android library, for the device suite (see AutoplayRun.cpp).
#pragma once

// On the GL thread, once the game is made: starts the autoplay when the process's environment asks
// for it (TOVANELLE_AUTOPLAY), and does nothing otherwise.
void startAutoplayIfAsked();
