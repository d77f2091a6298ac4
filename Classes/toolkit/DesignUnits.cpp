#include "toolkit/DesignUnits.h"

#include "engine/core/Director.h"

namespace {
// The divisor follows the window's orientation at every call: the long side is 1024.
float divisorX(const engine::Size& win) { return win.width < win.height ? 768.f : 1024.f; }
float divisorY(const engine::Size& win) { return win.width > win.height ? 768.f : 1024.f; }
} // namespace

float designX(float x) {
    const engine::Size win = engine::Director::getInstance().getWinSize();
    return win.width * x / divisorX(win);
}

float designY(float y) {
    const engine::Size win = engine::Director::getInstance().getWinSize();
    return win.height * y / divisorY(win);
}
