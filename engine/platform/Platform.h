// Choosing a platform: each installs its GLView factory and audio backend. The launcher and the test
// harness call exactly one of these before the game creates its view.
#pragma once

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

// Before any thread starts: blocks of 1 MB and more (the bigger pictures, their rows read back) are
// given back to the system as soon as they are freed, so the process's resident size is what it holds.
// By default the C library raises that limit to the largest block freed so far, after which pictures
// come from the heaps it keeps per thread and stay there for reuse (faster: a render target's storage
// is not faulted in again), which makes the resident size wander by 2 to 8 MB. For measuring memory
// (the soak), not for play.
void returnLargeBlocksToTheSystem();

// Runs the app's frames until the window closes or the director ends: real time, dt clamped after a
// stall, paused while the window is minimised. Returns the process exit code.
int runMainLoop(Application& app);

// Writes what the current view shows to a PNG file (headless and desktop).
bool saveScreenshot(const std::string& pngPath);

} // namespace engine
