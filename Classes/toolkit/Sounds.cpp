/*
 * Plays the button click and keeps each switch in two places, a flag in the shared state and a
 * volume of 1 or 0.
 */
#include "toolkit/Sounds.h"

#include "engine/audio/AudioEngine.h"
#include "shell/GameState.h"

using engine::AudioEngine;

void playClick() { AudioEngine::playEffect("btn.mp3", false, 1.0f, 0.0f, 1.0f); }

void setMusicOn(bool on) {
    gameState().musicOn = on;
    AudioEngine::setBackgroundMusicVolume(on ? 1.0f : 0.0f);
}

void setEffectsOn(bool on) {
    gameState().effectsOn = on;
    AudioEngine::setEffectsVolume(on ? 1.0f : 0.0f);
}
