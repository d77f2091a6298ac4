/*
 * Keeps one state in a function-local static built on first use; the reset assigns field by field
 * because GameState cannot be copied.
 */
#include "shell/GameState.h"

GameState::GameState() : cake(CakeKind::Princess) {}

GameState& gameState() {
    static GameState state;
    return state;
}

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
