// The audio backend contract: what a platform's sound implementation fills so the audio engine can
// play through it. The game talks to AudioEngine only; each platform installs one backend
// (AudioEngine::setBackend): SDL_mixer on the desktop, the host's players through JNI on Android,
// Web Audio on the web, a recording one in tests, the silent one when there is no device.
//
// What every backend keeps to (the recording backend's tests hold the audio engine to it):
// - paths are full paths the file utilities resolved (a packaged path included), or the bare name
//   asked for when none was found; a sound that cannot be loaded logs one line and stays silent;
// - one music track at a time: playMusic replaces the one playing; `loop` repeats it without a gap;
// - playEffect returns a non-zero handle, never reused, or 0 when the effect could not start;
//   stopping a finished or unknown handle does nothing;
// - volumes are 0..1; the effects volume scales every effect's own gain, those playing included;
// - pauseAll and resumeAll hold and restart what was playing (the platform calls them when the app
//   goes to the background and comes back);
// - releaseUnusedSounds lets go of the decoded sounds it keeps for playing again, except those playing
//   now (a scene switch, low memory); a sound let go is decoded again the next time it plays.
#pragma once

#include <cstddef>
#include <cstdint>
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
    virtual void releaseUnusedSounds() {}
    // Bytes of decoded sounds kept for playing again (0 for a backend that keeps none, or cannot say).
    virtual size_t cachedSoundBytes() const { return 0; }
};

// No device: sounds are accepted and nothing is heard.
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

} // namespace engine
