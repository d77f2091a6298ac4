// The browser platform (Emscripten): a WebGL 1 context on the page's canvas drawn through the engine's
// GLES2 renderer, touches and the mouse from the page's HTML5 events (every finger keeps its id), the
// frames on the browser's animation frames, the app paused while the page is hidden, and sound through
// Web Audio. Only the browser build compiles this folder.
#pragma once

#include "engine/audio/AudioBackend.h"

#include <memory>
#include <string>

namespace engine {

class Application;

struct WebPlatformOptions {
    std::string canvas = "#canvas"; // CSS selector of the canvas the game draws on
    bool audio = true;              // Web Audio (false: silent)
    // The frame is the canvas's CSS size times the device pixel ratio, at most this ratio: the game's
    // art is drawn at 768 x 1024, and three device pixels per CSS pixel would triple the fill for
    // nothing a player sees.
    float maxPixelRatio = 2.f;
    // The page's folders in the game's file system: the packaged files it preloads (the splash
    // picture, the shipped font), and the writable folder it keeps in the browser's storage.
    std::string packagedFolder = "/packaged/";
    std::string writableFolder = "/writable/";
};

// Installs the view factory, the audio backend, the packaged files (a folder reader on the preloaded
// folder), the writable folder's source and the visibility callback.
bool installWebPlatform(const WebPlatformOptions& options);

// Launches the app and runs its frames on animation frames (real time, dt clamped by the director);
// returns at once, the page keeps running them. False when the app did not start.
bool runWebMainLoop(Application& app);

// Waits for the browser's next animation frame and returns its time stamp in milliseconds, letting
// the page run meanwhile (events, downloads, drawing). Only a build with Asyncify can wait.
double waitForAnimationFrame();
// Lets the page run (events, downloads) and comes back as soon as it can, without waiting for a frame.
void yieldToBrowser();

// Web Audio: MP3s decoded by the browser and cached per file, the music on its own gain, effects with
// their pitch, pan and gain, everything suspended while the page is hidden. Browsers let a page make
// sound only once it has been touched: until then effects are skipped and the music waits, starting
// with the first touch.
std::unique_ptr<AudioBackend> createWebAudioBackend();

} // namespace engine
