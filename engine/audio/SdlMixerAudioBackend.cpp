// SDL_mixer backend: music streamed with Mix_Music, effects decoded once per file into Mix_Chunk (kept
// until releaseUnusedSounds) and played on free channels. Handles are never reused, so stopping an old handle never stops a newer
// sound that took its channel.
#include "engine/audio/AudioEngine.h"

#include "engine/base/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace engine {
namespace {

// Each mixer channel has a slot in _channelHandle with the handle of the last effect started
// there, and one in _channelGain with that effect's own gain. A slot is not cleared when a sound
// ends by itself; the next effect on that channel overwrites it, and from then on the old handle
// matches nothing.
class SdlMixerAudioBackend : public AudioBackend {
public:
    bool open() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            log("audio: no audio subsystem (%s); playing silently", SDL_GetError());
            return false;
        }
        Mix_Init(MIX_INIT_MP3);
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            log("audio: cannot open the audio device (%s); playing silently", Mix_GetError());
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        // Up to 32 effects sound at once; with all channels busy Mix_PlayChannel gives -1 and
        // playEffect returns 0.
        Mix_AllocateChannels(32);
        _channelHandle.assign(32, 0);
        return true;
    }

    ~SdlMixerAudioBackend() override {
        // Playback stops first, since the mixer thread reads the chunks and the music; they are
        // then freed while the mixer is still open.
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        if (_music) Mix_FreeMusic(_music);
        for (auto& entry : _chunks) Mix_FreeChunk(entry.second);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void playMusic(const std::string& path, bool loop) override {
        Mix_HaltMusic();
        if (_music) Mix_FreeMusic(_music);
        // The old track is already gone here, so a failed load leaves silence and a null _music,
        // which the next call and the destructor check for before freeing.
        _music = Mix_LoadMUS(path.c_str());
        if (!_music) {
            log("audio: cannot load music %s (%s)", path.c_str(), Mix_GetError());
            return;
        }
        Mix_VolumeMusic(toMixVolume(_musicVolume));
        Mix_PlayMusic(_music, loop ? -1 : 1);
    }

    void stopMusic() override { Mix_HaltMusic(); }

    void setMusicVolume(float volume) override {
        _musicVolume = volume;
        Mix_VolumeMusic(toMixVolume(volume));
    }

    bool isMusicPlaying() const override { return Mix_PlayingMusic() != 0; }

    uint32_t playEffect(const std::string& path, bool loop, float /*pitch*/, float pan, float gain) override {
        Mix_Chunk* chunk = chunkFor(path);
        if (!chunk) return 0;
        // The last argument counts repeats after the first play, so 0 plays once, while
        // Mix_PlayMusic counts plays and takes 1 for the same.
        const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
        if (channel < 0) return 0;
        if (channel >= static_cast<int>(_channelHandle.size())) _channelHandle.resize(channel + 1, 0);
        const uint32_t handle = ++_nextHandle;
        _channelHandle[static_cast<size_t>(channel)] = handle;
        _channelGain.resize(_channelHandle.size(), 1.f);
        _channelGain[static_cast<size_t>(channel)] = gain;
        // A channel keeps its volume from the sound before, so it is set for every effect. With an
        // effects volume of 0.5 and a gain of 0.5, the product 0.25 becomes 32 of 128.
        Mix_Volume(channel, toMixVolume(_effectsVolume * gain));
        const float p = std::clamp(pan, -1.f, 1.f);
        // Only the side away from the pan is lowered: 0.5 gives left 127 and right 255, -0.5 the
        // reverse, and 0 leaves both at 255.
        Mix_SetPanning(channel, static_cast<Uint8>(255 * (p <= 0 ? 1.f : 1.f - p)),
                       static_cast<Uint8>(255 * (p >= 0 ? 1.f : 1.f + p)));
        return handle;
    }

    void stopEffect(uint32_t handle) override {
        // Zero marks a slot with no handle, so it is refused as a handle; otherwise stopping 0
        // would match every unused slot.
        for (size_t c = 0; c < _channelHandle.size(); ++c)
            if (_channelHandle[c] == handle && handle != 0) {
                Mix_HaltChannel(static_cast<int>(c));
                _channelHandle[c] = 0;
            }
    }

    void stopAllEffects() override {
        Mix_HaltChannel(-1);
        std::fill(_channelHandle.begin(), _channelHandle.end(), 0);
    }

    void setEffectsVolume(float volume) override {
        _effectsVolume = volume;
        for (size_t c = 0; c < _channelHandle.size(); ++c) {
            const float gain = c < _channelGain.size() ? _channelGain[c] : 1.f;
            Mix_Volume(static_cast<int>(c), toMixVolume(volume * gain));
        }
    }

    void pauseAll() override {
        Mix_Pause(-1);
        Mix_PauseMusic();
    }
    void resumeAll() override {
        Mix_Resume(-1);
        Mix_ResumeMusic();
    }

    void releaseUnusedSounds() override {
        // A chunk on a channel that is playing (or paused) stays: the mixer thread reads it.
        std::vector<Mix_Chunk*> inUse;
        for (int c = 0; c < Mix_AllocateChannels(-1); ++c)
            if (Mix_Playing(c)) inUse.push_back(Mix_GetChunk(c));
        for (auto it = _chunks.begin(); it != _chunks.end();) {
            if (std::find(inUse.begin(), inUse.end(), it->second) != inUse.end()) {
                ++it;
                continue;
            }
            Mix_FreeChunk(it->second);
            it = _chunks.erase(it);
        }
    }

    size_t cachedSoundBytes() const override {
        size_t total = 0;
        // This is the decoded size, not the file size: one second of 16-bit stereo at 44100 Hz
        // counts 176400 bytes. Music is streamed and not included.
        for (const auto& entry : _chunks) total += entry.second->alen;
        return total;
    }

private:
    // Adding 0.5 before the cast rounds to the nearest step: 0.3 gives 38.4 and so 38. Callers
    // pass volume times gain, so a gain above 1 can make up for a low volume but not go past full.
    static int toMixVolume(float v) { return static_cast<int>(std::clamp(v, 0.f, 1.f) * MIX_MAX_VOLUME + 0.5f); }

    Mix_Chunk* chunkFor(const std::string& path) {
        auto it = _chunks.find(path);
        if (it != _chunks.end()) return it->second;
        // A failed load is not remembered, so each later request for the path tries and logs
        // again.
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        if (!chunk) {
            log("audio: cannot load effect %s (%s)", path.c_str(), Mix_GetError());
            return nullptr;
        }
        _chunks.emplace(path, chunk);
        return chunk;
    }

    Mix_Music* _music = nullptr;
    std::map<std::string, Mix_Chunk*> _chunks;
    std::vector<uint32_t> _channelHandle;
    std::vector<float> _channelGain;
    uint32_t _nextHandle = 0;
    float _musicVolume = 1.f;
    float _effectsVolume = 1.f;
};

} // namespace

std::unique_ptr<AudioBackend> createSdlMixerAudioBackend() {
    auto backend = std::make_unique<SdlMixerAudioBackend>();
    if (!backend->open()) return std::make_unique<SilentAudioBackend>();
    return backend;
}

} // namespace engine
