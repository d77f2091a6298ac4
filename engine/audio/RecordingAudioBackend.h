// The test backend: records every call with the director's frame time and keeps the set of sounds
// that are playing, so tests can ask what was audible when.
#pragma once

#include "engine/audio/AudioEngine.h"

#include <map>
#include <string>
#include <vector>

namespace engine {

struct AudioEvent {
    enum class Kind { PlayMusic, StopMusic, MusicVolume, PlayEffect, StopEffect, StopAllEffects, EffectsVolume };
    Kind kind;
    double time;      // director time when it happened
    std::string file; // file name without its folder
    uint32_t handle = 0;
    bool loop = false;
    float pitch = 1.f, pan = 0.f, gain = 1.f;
    float volume = 1.f; // the volume set, or the effects/music volume in force when played
};

class RecordingAudioBackend : public AudioBackend {
public:
    void playMusic(const std::string& path, bool loop) override;
    void stopMusic() override;
    void setMusicVolume(float volume) override;
    bool isMusicPlaying() const override { return _musicPlaying; }
    uint32_t playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(uint32_t handle) override;
    void stopAllEffects() override;
    void setEffectsVolume(float volume) override;

    const std::vector<AudioEvent>& events() const { return _events; }
    void clear() { _events.clear(); }
    // Effects started with this file name (no folder), in order.
    std::vector<AudioEvent> effectsPlayed(const std::string& file) const;
    // When the effect with `handle` was stopped (negative if it was not).
    double stopTime(uint32_t handle) const;
    bool isEffectPlaying(uint32_t handle) const { return _playing.count(handle) != 0; }
    size_t playingEffectCount() const { return _playing.size(); }
    const std::string& currentMusic() const { return _music; }
    float musicVolume() const { return _musicVolume; }
    float effectsVolume() const { return _effectsVolume; }

private:
    void record(AudioEvent e);
    std::vector<AudioEvent> _events;
    std::map<uint32_t, std::string> _playing;
    std::string _music;
    bool _musicPlaying = false;
    float _musicVolume = 1.f;
    float _effectsVolume = 1.f;
    uint32_t _next = 0;
};

} // namespace engine
