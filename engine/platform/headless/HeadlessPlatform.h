// The headless platform's pieces the test harness and the benchmarks use directly.
#pragma once

#include <string>

namespace engine {

class GLRenderer;
class GLView;

// The process's one surfaceless GL context, made current; null (after one log line) when no GL can
// be had.
GLRenderer* headlessRenderer();
// A view of `width` x `height` pixels drawing offscreen (gl) or not at all; null when gl is asked
// and there is none. Autoreleased.
GLView* createHeadlessView(const std::string& title, int width, int height, bool gl);
// Loses the process's GL context and makes a new one: the director is told of the loss, the old
// context destroyed with every object in it, a new one made current and the director's graphics made
// again in it. False when there is no context, or no new one could be had (the graphics stay lost).
bool loseHeadlessContext();

} // namespace engine
