// The audio engine: one background-music track and any number of effects, through a backend.
// Backends: SDL_mixer on the desktop, a recording backend for tests (every call with its frame time),
// and a silent one. Every sound is played whatever the game's switches say; the switches only set the
// music and effects volumes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void playMusic(const std::string& path, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void setMusicVolume(float volume) = 0;
    virtual bool isMusicPlaying() const = 0;
    // Returns a non-zero handle for the effect (0 when it could not be played).
    virtual uint32_t playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) = 0;
    virtual void stopEffect(uint32_t handle) = 0;
    virtual void stopAllEffects() = 0;
    virtual void setEffectsVolume(float volume) = 0;
    virtual void pauseAll() {}
    virtual void resumeAll() {}
};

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
};

class SilentAudioBackend : public AudioBackend {
public:
    void playMusic(const std::string&, bool) override { _playing = true; }
    void stopMusic() override { _playing = false; }
    void setMusicVolume(float) override {}
    bool isMusicPlaying() const override { return _playing; }
    uint32_t playEffect(const std::string&, bool, float, float, float) override { return ++_next; }
    void stopEffect(uint32_t) override {}
    void stopAllEffects() override {}
    void setEffectsVolume(float) override {}

private:
    bool _playing = false;
    uint32_t _next = 0;
};

// SDL_mixer: decoded effects are cached per file. Falls back to silence (with a log line) when no
// audio device can be opened.
std::unique_ptr<AudioBackend> createSdlMixerAudioBackend();

} // namespace engine
