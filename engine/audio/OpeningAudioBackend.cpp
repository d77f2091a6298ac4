/*
 * Stands in for a sound device while a second thread opens it, then passes calls on to the real
 * one. Until _device is set, calls only change the kept state: the current music, the volumes, the
 * pause and a list of effects. The opening thread then replays that state into the device and
 * publishes it in one locked step, so a call lands either in the kept state or on the device,
 * never between the two.
 */
#include "engine/audio/OpeningAudioBackend.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {
namespace {

class OpeningAudioBackend : public AudioBackend {
public:
    OpeningAudioBackend(std::function<std::unique_ptr<AudioBackend>()> open, std::function<void()> leaving) {
        // Started in the constructor's body rather than its initialiser list, because the members
        // declared after _opener must exist before the thread can touch them. open() runs outside
        // the lock, so calls from the game do not wait for a slow device.
        _opener = std::thread([this, open = std::move(open), leaving = std::move(leaving)] {
            std::unique_ptr<AudioBackend> device = open ? open() : nullptr;
            // A null result becomes silence, so _device still ends up set and waitUntilOpen can
            // return.
            if (!device) device = std::make_unique<SilentAudioBackend>();
            {
                std::lock_guard<std::mutex> lock(_mutex);
                // The replay comes before _device is set, and both happen under the lock: a call
                // made meanwhile waits, then goes to a device that already has what was asked for
                // earlier.
                handOver(*device);
                _device = std::move(device);
                _opened.notify_all();
            }
            // Runs after the lock is released, so waitUntilOpen may return before it has finished;
            // the destructor's join does wait for it.
            if (leaving) leaving();
        });
    }

    void waitUntilOpen() {
        std::unique_lock<std::mutex> lock(_mutex);
        _opened.wait(lock, [this] { return _device != nullptr; });
    }

    ~OpeningAudioBackend() override {
        // The thread uses this object's members, so it must end before any of them goes.
        if (_opener.joinable()) _opener.join();
        _device.reset();
    }

    void playMusic(const std::string& path, bool loop) override {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_device) return _device->playMusic(path, loop);
        _music = path;
        _musicLoop = loop;
        _musicPlaying = true;
    }
    void stopMusic() override {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_device) return _device->stopMusic();
        _music.clear();
        _musicPlaying = false;
    }
    void setMusicVolume(float volume) override {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_device) return _device->setMusicVolume(volume);
        _musicVolume = volume;
        _musicVolumeSet = true;
    }
    bool isMusicPlaying() const override {
        std::lock_guard<std::mutex> lock(_mutex);
        return _device ? _device->isMusicPlaying() : _musicPlaying;
    }
    uint32_t playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_device) return _device->playEffect(path, loop, pitch, pan, gain);
        // Handles of their own until the device gives its own (which count up from 1).
        const uint32_t handle = kEarlyHandle | ++_earlyHandles;
        _effects.push_back({handle, path, loop, pitch, pan, gain});
        return handle;
    }
    void stopEffect(uint32_t handle) override {
        std::lock_guard<std::mutex> lock(_mutex);
        if (!_device) {
            for (auto it = _effects.begin(); it != _effects.end(); ++it)
                if (it->handle == handle) {
                    _effects.erase(it);
                    break;
                }
            return;
        }
        // An early handle means nothing to the device and is translated first. It has no entry if
        // the effect was stopped before the opening, could not start, or was already stopped
        // since; then there is nothing to do.
        if (handle & kEarlyHandle) {
            auto it = _earlyToDevice.find(handle);
            if (it == _earlyToDevice.end()) return;
            handle = it->second;
            _earlyToDevice.erase(it);
        }
        _device->stopEffect(handle);
    }
    void stopAllEffects() override {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_device) {
            _earlyToDevice.clear();
            return _device->stopAllEffects();
        }
        _effects.clear();
    }
    void setEffectsVolume(float volume) override {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_device) return _device->setEffectsVolume(volume);
        _effectsVolume = volume;
        _effectsVolumeSet = true;
    }
    void pauseAll() override {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_device) return _device->pauseAll();
        _paused = true;
    }
    void resumeAll() override {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_device) return _device->resumeAll();
        _paused = false;
    }
    void releaseUnusedSounds() override {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_device) _device->releaseUnusedSounds(); // nothing is decoded before the device is open
    }
    size_t cachedSoundBytes() const override {
        std::lock_guard<std::mutex> lock(_mutex);
        return _device ? _device->cachedSoundBytes() : 0;
    }

private:
    // The top bit marks an early handle: the first is 0x80000001, the second 0x80000002. A device
    // counting up from 1 would need 2^31 effects to reach that range.
    static constexpr uint32_t kEarlyHandle = 0x80000000u;

    struct Effect {
        uint32_t handle;
        std::string path;
        bool loop;
        float pitch, pan, gain;
    };

    // Under the lock, on the opening thread: what was asked for, in the order it matters.
    void handOver(AudioBackend& device) {
        // Volumes go first so that sounds start at the right level; the set flags leave the
        // device's own defaults alone when the game chose nothing.
        if (_musicVolumeSet) device.setMusicVolume(_musicVolume);
        if (_effectsVolumeSet) device.setEffectsVolume(_effectsVolume);
        if (_musicPlaying && !_music.empty()) device.playMusic(_music, _musicLoop);
        for (const Effect& e : _effects)
            if (const uint32_t handle = device.playEffect(e.path, e.loop, e.pitch, e.pan, e.gain))
                _earlyToDevice[e.handle] = handle;
        _effects.clear();
        // Last, because a pause holds what is already playing; sounds started after it could be
        // heard.
        if (_paused) device.pauseAll();
    }

    mutable std::mutex _mutex;
    std::condition_variable _opened;
    std::thread _opener;
    std::unique_ptr<AudioBackend> _device; // set once open, under the lock
    // Kept until the device is open.
    std::string _music;
    bool _musicLoop = false;
    bool _musicPlaying = false;
    float _musicVolume = 1.f, _effectsVolume = 1.f;
    bool _musicVolumeSet = false, _effectsVolumeSet = false;
    bool _paused = false;
    std::vector<Effect> _effects;
    uint32_t _earlyHandles = 0;
    std::map<uint32_t, uint32_t> _earlyToDevice; // handles given out early, to the device's own
};

} // namespace

std::unique_ptr<AudioBackend> createOpeningAudioBackend(std::function<std::unique_ptr<AudioBackend>()> open,
                                                        std::function<void()> leaving) {
    return std::make_unique<OpeningAudioBackend>(std::move(open), std::move(leaving));
}

void waitForAudioDevice(AudioBackend& backend) {
    if (auto* opening = dynamic_cast<OpeningAudioBackend*>(&backend)) opening->waitUntilOpen();
}

} // namespace engine
