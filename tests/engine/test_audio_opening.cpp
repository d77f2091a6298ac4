// The sound device opened on a thread of its own: what the game asked for before the device was open
// reaches it once it is (music, every effect not stopped, volumes, a pause), handles given out early
// still stop their sounds, and later calls go straight through.
#include "engine/audio/OpeningAudioBackend.h"
#include "engine/audio/RecordingAudioBackend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace engine;
using Kind = AudioEvent::Kind;

namespace {

// A device that opens when the test says so.
class SlowDevice {
public:
    std::unique_ptr<AudioBackend> backend() {
        return createOpeningAudioBackend([this]() -> std::unique_ptr<AudioBackend> {
            std::unique_lock<std::mutex> lock(_mutex);
            _changed.wait(lock, [this] { return _open; });
            auto device = std::make_unique<RecordingAudioBackend>();
            recording = device.get();
            return device;
        });
    }
    // Lets the device open.
    void release() {
        std::lock_guard<std::mutex> lock(_mutex);
        _open = true;
        _changed.notify_all();
    }
    // Lets the device open and waits until it has, and has been handed what was kept.
    void open(AudioBackend& backend) {
        release();
        waitForAudioDevice(backend);
    }
    RecordingAudioBackend* recording = nullptr;

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _open = false;
};

std::vector<Kind> kinds(const RecordingAudioBackend& r) {
    std::vector<Kind> out;
    for (const AudioEvent& e : r.events()) out.push_back(e.kind);
    return out;
}

} // namespace

TEST(AudioOpening, WhatWasAskedForBeforeTheDeviceOpenedIsHeardOnceItIs) {
    SlowDevice slow;
    std::unique_ptr<AudioBackend> audio = slow.backend();
    audio->setMusicVolume(0.f); // the music switch off
    audio->playMusic("/r/first.mp3", true);
    audio->playMusic("/r/title.mp3", true);
    EXPECT_TRUE(audio->isMusicPlaying());
    const uint32_t click = audio->playEffect("/r/btn.mp3", false, 1.f, 0.f, 1.f);
    const uint32_t voice = audio->playEffect("/r/voice.mp3", false, 1.f, -0.5f, 0.8f);
    const uint32_t loop = audio->playEffect("/r/fire.mp3", true, 1.f, 0.f, 1.f);
    audio->stopEffect(voice);
    EXPECT_NE(click, 0u);
    EXPECT_NE(click, loop);

    slow.open(*audio);
    const RecordingAudioBackend& device = *slow.recording;
    EXPECT_EQ(kinds(device),
              (std::vector<Kind>{Kind::MusicVolume, Kind::PlayMusic, Kind::PlayEffect, Kind::PlayEffect}));
    EXPECT_EQ(device.currentMusic(), "title.mp3");
    EXPECT_EQ(device.musicVolume(), 0.f);
    ASSERT_EQ(device.effectsPlayed("btn.mp3").size(), 1u);
    EXPECT_TRUE(device.effectsPlayed("voice.mp3").empty());
    ASSERT_EQ(device.effectsPlayed("fire.mp3").size(), 1u);
    EXPECT_TRUE(device.effectsPlayed("fire.mp3")[0].loop);

    // The early handle of the looping fire still stops it; the device's own handles go straight through.
    const uint32_t fireOnDevice = device.effectsPlayed("fire.mp3")[0].handle;
    EXPECT_TRUE(device.isEffectPlaying(fireOnDevice));
    audio->stopEffect(loop);
    EXPECT_FALSE(device.isEffectPlaying(fireOnDevice));
    const uint32_t later = audio->playEffect("/r/btn.mp3", false, 1.f, 0.f, 1.f);
    EXPECT_TRUE(device.isEffectPlaying(later));
    audio->stopEffect(later);
    EXPECT_FALSE(device.isEffectPlaying(later));
}

TEST(AudioOpening, WhatWasStoppedBeforeTheDeviceOpenedStaysSilent) {
    SlowDevice slow;
    std::unique_ptr<AudioBackend> audio = slow.backend();
    audio->playMusic("/r/title.mp3", true);
    audio->playEffect("/r/btn.mp3", false, 1.f, 0.f, 1.f);
    audio->playEffect("/r/voice.mp3", false, 1.f, 0.f, 1.f);
    audio->stopAllEffects();
    audio->stopMusic();
    EXPECT_FALSE(audio->isMusicPlaying());
    audio->setEffectsVolume(0.f);
    audio->playEffect("/r/eggs.mp3", false, 1.f, 0.f, 1.f); // played at volume 0, but played
    slow.open(*audio);
    EXPECT_EQ(kinds(*slow.recording), (std::vector<Kind>{Kind::EffectsVolume, Kind::PlayEffect}));
    EXPECT_EQ(slow.recording->effectsPlayed("eggs.mp3").size(), 1u);
    EXPECT_EQ(slow.recording->effectsVolume(), 0.f);
    EXPECT_FALSE(slow.recording->isMusicPlaying());
}

TEST(AudioOpening, ABackendDroppedWhileItsDeviceOpensWaitsForIt) {
    SlowDevice slow;
    std::unique_ptr<AudioBackend> audio = slow.backend();
    audio->playEffect("/r/btn.mp3", false, 1.f, 0.f, 1.f);
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        slow.release();
    });
    audio.reset(); // waits for the device, then closes it, on this thread
    releaser.join();
    EXPECT_NE(slow.recording, nullptr); // it did open (and is gone with the backend)
}
