/*
 * Forwards sound requests to a single process-wide backend and holds the two volumes, which the
 * backend interface can set but not report. Play requests first turn the file name into a full
 * path; the other calls go straight through. The backend slot begins with the silent one and goes
 * back to it on null, so there is always an object to forward to.
 */
#include "engine/audio/AudioEngine.h"

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace engine {
namespace {
// Built on first use, so a call made during another file's static initialisation still finds a
// backend.
std::unique_ptr<AudioBackend>& slot() {
    static std::unique_ptr<AudioBackend> backend = std::make_unique<SilentAudioBackend>();
    return backend;
}
float g_musicVolume = 1.f;
float g_effectsVolume = 1.f;

std::string resolve(const std::string& file) {
    std::string path = FileUtils::getInstance().fullPathForFilename(file);
    if (path.empty()) log("sound not found: %s", file.c_str());
    return path;
}
} // namespace

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    // The old backend is destroyed by this assignment. The volumes return to 1 without being sent,
    // so a new backend is expected to start at full volume, and other settings have to be applied
    // again after a switch.
    slot() = backend ? std::move(backend) : std::make_unique<SilentAudioBackend>();
    g_musicVolume = 1.f;
    g_effectsVolume = 1.f;
}

AudioBackend& AudioEngine::backend() { return *slot(); }

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    // The file name is kept when it cannot be found, so a recording shows what was asked for.
    std::string path = resolve(file);
    backend().playMusic(path.empty() ? file : path, loop);
}
void AudioEngine::stopBackgroundMusic() { backend().stopMusic(); }
void AudioEngine::setBackgroundMusicVolume(float volume) {
    g_musicVolume = volume;
    backend().setMusicVolume(volume);
}
float AudioEngine::getBackgroundMusicVolume() { return g_musicVolume; }
bool AudioEngine::isBackgroundMusicPlaying() { return backend().isMusicPlaying(); }

uint32_t AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    std::string path = resolve(file);
    return backend().playEffect(path.empty() ? file : path, loop, pitch, pan, gain);
}
void AudioEngine::stopEffect(uint32_t handle) { backend().stopEffect(handle); }
void AudioEngine::stopAllEffects() { backend().stopAllEffects(); }
void AudioEngine::setEffectsVolume(float volume) {
    g_effectsVolume = volume;
    backend().setEffectsVolume(volume);
}
float AudioEngine::getEffectsVolume() { return g_effectsVolume; }
void AudioEngine::pauseAll() { backend().pauseAll(); }
void AudioEngine::resumeAll() { backend().resumeAll(); }
void AudioEngine::releaseUnusedSounds() { backend().releaseUnusedSounds(); }
size_t AudioEngine::cachedSoundBytes() { return backend().cachedSoundBytes(); }

} // namespace engine
