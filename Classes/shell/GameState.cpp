/*
 * Scales design units to the window and keeps the one shared state, built on the first call to
 * gameState().
 */
#include "shell/GameState.h"

#include "engine/core/Director.h"
#include "workshop/Cakes.h"

GameState::GameState() : cake(CakeKind::Princess) {}

GameState& gameState() {
    static GameState state;
    return state;
}

namespace {
// The divisor follows the window's orientation at every call: the long side is 1024.
float divisorX(const engine::Size& win) { return win.width < win.height ? 768.f : 1024.f; }
float divisorY(const engine::Size& win) { return win.width > win.height ? 768.f : 1024.f; }
} // namespace

// In a portrait window 1536 wide, designX(384) is 1536 * 384 / 768 = 768.
float designX(float x) {
    const engine::Size win = engine::Director::getInstance().getWinSize();
    return win.width * x / divisorX(win);
}

float designY(float y) {
    const engine::Size win = engine::Director::getInstance().getWinSize();
    return win.height * y / divisorY(win);
}

// Repeats the defaults of the struct and its constructor, so a changed default must be changed
// here too.
void resetGameState() {
    GameState& s = gameState();
    s.cake = CakeKind::Princess;
    s.cream = s.pattern = s.sticker = s.doll = s.photo = 1;
    s.musicOn = true;
    s.effectsOn = true;
    s.tallLayout = false;
    s.edgeOffset = 0.f;
    s.scaleRatio = 1.0f;
    s.resourcesUnpacked = 0;
}
