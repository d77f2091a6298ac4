// The audio engine: one background-music track and any number of effects, through a backend
// (AudioBackend.h). Backends: SDL_mixer on the desktop, the host's players on Android, a recording
// backend for tests (every call with its frame time), and a silent one. Every sound is played
// whatever the game's switches say; the switches only set the music and effects volumes.
#pragma once

#include "engine/audio/AudioBackend.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class AudioEngine {
public:
    // Installs the backend (the engine owns it); null installs the silent one.
    static void setBackend(std::unique_ptr<AudioBackend> backend);
    static AudioBackend& backend();

    // File names go through the resource search paths.
    static void playBackgroundMusic(const std::string& file, bool loop = true);
    static void stopBackgroundMusic();
    static void setBackgroundMusicVolume(float volume);
    static float getBackgroundMusicVolume();
    static bool isBackgroundMusicPlaying();

    static uint32_t playEffect(const std::string& file, bool loop = false, float pitch = 1.f, float pan = 0.f,
                               float gain = 1.f);
    static void stopEffect(uint32_t handle);
    static void stopAllEffects();
    static void setEffectsVolume(float volume);
    static float getEffectsVolume();

    static void pauseAll();
    static void resumeAll();

    // Lets go of the decoded sounds nothing plays now (the director at a scene switch and on low
    // memory); what plays goes on, and a sound let go is decoded again when it next plays.
    static void releaseUnusedSounds();
    static size_t cachedSoundBytes();
};

// SDL_mixer: decoded effects are cached per file until releaseUnusedSounds. Falls back to silence (with a log line) when no
// audio device can be opened.
std::unique_ptr<AudioBackend> createSdlMixerAudioBackend();

} // namespace engine
