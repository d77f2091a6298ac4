// Choosing a platform: each installs its GLView factory and audio backend. The launcher and the test
// harness call exactly one of these before the game creates its view.
#pragma once

#include "engine/base/Heap.h" // returnLargeBlocksToTheSystem (the launchers call it first)

#include <string>

namespace engine {

class Application;

struct PlatformOptions {
    int windowWidth = 768; // view pixels
    int windowHeight = 1024;
    bool audio = true; // open the audio device (desktop)
    bool gl = true;    // headless only: create a GL context (false: logic only, draws nothing)
};

// Desktop: an SDL2 window with a GLES2 context through EGL, the mouse as the single touch, SDL_mixer.
bool installDesktopPlatform(const PlatformOptions& options);
// Headless: an EGL surfaceless context on Mesa's software renderer drawing offscreen, no window, no
// audio device (the caller installs the audio backend it wants).
bool installHeadlessPlatform(const PlatformOptions& options);

// Runs the app's frames until the window closes or the director ends: real time, dt clamped after a
// stall, paused while the window is minimised. Returns the process exit code.
int runMainLoop(Application& app);

// Writes what the current view shows to a PNG file (headless and desktop).
bool saveScreenshot(const std::string& pngPath);

} // namespace engine
