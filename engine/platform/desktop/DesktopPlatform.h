// Desktop platform pieces beyond Platform.h: the launcher's shutdown and, for tools that drive the
// window (screenshots, scripted closing), the SDL window.
#pragma once

namespace engine {

// Drops the view factory and the audio backend the desktop platform installed, and closes SDL video.
// runMainLoop calls it when the loop ends.
void shutdownDesktopPlatform();
// The running view's SDL_Window (as void*), or null when it is not a desktop window.
void* desktopWindowHandle();
// The running window loses its GL context (destroyed with every object in it) and gets a new one, in
// which the director makes the graphics again, as a driver's reset would have it; false without a
// desktop window or a new context.
bool loseDesktopContext();

} // namespace engine
