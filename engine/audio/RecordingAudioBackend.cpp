/*
 * Turns each sound call into an AudioEvent and appends it to one list, while separate fields
 * follow the current music, volumes and started effects. Each call updates those fields and then
 * passes its event to record, which stamps the time. The queries at the end search the list from
 * the oldest event on.
 */
#include "engine/audio/RecordingAudioBackend.h"

#include "engine/core/Director.h"

namespace engine {
namespace {
// Without a slash the whole string is the name, so "a/b.mp3" and "b.mp3" both give "b.mp3".
std::string baseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

void RecordingAudioBackend::record(AudioEvent e) {
    // Replaces the 0.0 the callers put in, so all events share the director's clock.
    e.time = Director::getInstance().getTotalTime();
    _events.push_back(std::move(e));
}

void RecordingAudioBackend::playMusic(const std::string& path, bool loop) {
    _music = baseName(path);
    _musicPlaying = true;
    AudioEvent e{AudioEvent::Kind::PlayMusic, 0.0, _music};
    e.loop = loop;
    e.volume = _musicVolume;
    record(e);
}

void RecordingAudioBackend::stopMusic() {
    // _music keeps its name, so the event tells which track was stopped and currentMusic() still
    // returns it.
    _musicPlaying = false;
    record(AudioEvent{AudioEvent::Kind::StopMusic, 0.0, _music});
}

void RecordingAudioBackend::setMusicVolume(float volume) {
    _musicVolume = volume;
    AudioEvent e{AudioEvent::Kind::MusicVolume, 0.0, {}};
    e.volume = volume;
    record(e);
}

uint32_t RecordingAudioBackend::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
    const uint32_t handle = ++_next;
    AudioEvent e{AudioEvent::Kind::PlayEffect, 0.0, baseName(path)};
    e.handle = handle;
    e.loop = loop;
    e.pitch = pitch;
    e.pan = pan;
    e.gain = gain;
    // The shared effects volume at this moment; the effect's own gain is recorded apart and not
    // multiplied in.
    e.volume = _effectsVolume;
    _playing[handle] = e.file;
    record(e);
    return handle;
}

void RecordingAudioBackend::stopEffect(uint32_t handle) {
    auto it = _playing.find(handle);
    // A stop with an unknown handle is recorded too, with an empty file name. The name is copied
    // before the entry is erased.
    AudioEvent e{AudioEvent::Kind::StopEffect, 0.0, it == _playing.end() ? std::string() : it->second};
    e.handle = handle;
    if (it != _playing.end()) _playing.erase(it);
    record(e);
}

void RecordingAudioBackend::stopAllEffects() {
    _playing.clear();
    record(AudioEvent{AudioEvent::Kind::StopAllEffects, 0.0, {}});
}

void RecordingAudioBackend::setEffectsVolume(float volume) {
    _effectsVolume = volume;
    AudioEvent e{AudioEvent::Kind::EffectsVolume, 0.0, {}};
    e.volume = volume;
    record(e);
}

std::vector<AudioEvent> RecordingAudioBackend::effectsPlayed(const std::string& file) const {
    std::vector<AudioEvent> out;
    for (const AudioEvent& e : _events)
        if (e.kind == AudioEvent::Kind::PlayEffect && e.file == file) out.push_back(e);
    return out;
}

double RecordingAudioBackend::stopTime(uint32_t handle) const {
    // The first match wins, so stopping the same handle twice does not move the time.
    for (const AudioEvent& e : _events)
        if (e.kind == AudioEvent::Kind::StopEffect && e.handle == handle) return e.time;
    return -1.0;
}

} // namespace engine
