// The SDL_mixer backend heard through SDL's `disk` audio driver, which writes the mixed stream (signed
// 16-bit stereo at 44100 Hz, as the backend opens the device) to a file: what the desktop player hears
// with effects on and off, at a gain, stopped, paused, and the music looping.
#include "Harness.h"
#include "Prerequisites.h"

#include "engine/audio/AudioEngine.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace engine;

namespace {

constexpr long kRate = 44100;   // frames per second of the device
constexpr long kFrameBytes = 4; // two 16-bit channels
constexpr long kSettle = 4096;  // frames after a call before the stream must show it (buffers in flight)
constexpr int16_t kAmplitude = 8000;

// A square wave of `seconds` at 22050 Hz, mono, as a WAV file.
void writeTone(const std::string& path, double seconds) {
    const uint32_t rate = 22050;
    const uint32_t n = static_cast<uint32_t>(seconds * rate);
    std::vector<int16_t> samples(n);
    for (uint32_t i = 0; i < n; ++i) samples[i] = int16_t((i / 25) % 2 ? kAmplitude : -kAmplitude);
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4);
    u32(36 + n * 2);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(n * 2);
    f.write(reinterpret_cast<const char*>(samples.data()), std::streamsize(n) * 2);
}

// One backend on the disk driver, writing to its own file.
struct DiskOutput {
    harness::TempDir dir;
    std::string stream = dir.path() + "out.raw";
    std::unique_ptr<AudioBackend> backend;

    DiskOutput() {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", stream.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "4", 1); // a buffer of 1024 frames every 4 ms: about 5 times real time
        backend = createSdlMixerAudioBackend();
    }
    ~DiskOutput() {
        backend.reset();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        unsetenv("SDL_DISKAUDIODELAY");
    }
    std::string file(const char* name, double seconds) {
        const std::string path = dir.path() + name;
        writeTone(path, seconds);
        return path;
    }
    // Frames written so far.
    long frames() const {
        struct stat s;
        return ::stat(stream.c_str(), &s) == 0 ? long(s.st_size) / kFrameBytes : 0;
    }
    // Waits until the stream holds `n` frames (the driver writes on its own thread); false after 20 s.
    bool waitFor(long n) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (frames() < n) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // The loudest sample of frames [from, from + count), both channels; waits for them first.
    int peak(long from, long count) const {
        EXPECT_TRUE(waitFor(from + count)) << "the stream stopped growing";
        std::ifstream f(stream, std::ios::binary);
        f.seekg(from * kFrameBytes);
        std::vector<int16_t> s(size_t(count) * 2);
        f.read(reinterpret_cast<char*>(s.data()), std::streamsize(s.size() * 2));
        int loudest = 0;
        for (int16_t v : s) loudest = std::max(loudest, std::abs(int(v)));
        return loudest;
    }
    // The loudest sample from a moment on: `settle` frames after `at` (a frame count read at a call),
    // for `seconds`.
    int peakAfter(long at, double seconds) const { return peak(at + kSettle, long(seconds * kRate)); }
};

#define REQUIRE_DISK_DRIVER(out)                                                                                       \
    REQUIRE_PREREQUISITE((out).backend && (out).waitFor(1024),                                                         \
                         "SDL's disk audio driver under SDL_mixer (libsdl2-2.0-0, libsdl2-mixer-2.0-0)")

TEST(MixerOutput, EffectsAreHeardAtTheirGainAndNotAtAllWithEffectsOff) {
    DiskOutput out;
    REQUIRE_DISK_DRIVER(out);
    const std::string tone = out.file("tone.wav", 0.3);

    // Full gain: the tone as written, give or take the resampling.
    long at = out.frames();
    ASSERT_NE(out.backend->playEffect(tone, false, 1.f, 0.f, 1.f), 0u);
    const int full = out.peakAfter(at, 0.2);
    EXPECT_GT(full, kAmplitude * 0.8) << "the effect is not heard at full gain";
    EXPECT_LT(full, kAmplitude * 1.3);
    out.waitFor(out.frames() + kRate / 2); // the tone has ended

    // Half gain: half as loud.
    at = out.frames();
    ASSERT_NE(out.backend->playEffect(tone, false, 1.f, 0.f, 0.5f), 0u);
    EXPECT_NEAR(out.peakAfter(at, 0.2), full * 0.5, full * 0.06) << "gain 0.5";
    out.waitFor(out.frames() + kRate / 2);

    // Effects off: nothing at all, at any gain.
    out.backend->setEffectsVolume(0.f);
    at = out.frames();
    out.backend->playEffect(tone, false, 1.f, 0.f, 1.f);
    out.backend->playEffect(tone, false, 1.f, 0.f, 0.5f);
    EXPECT_EQ(out.peak(at, long(0.5 * kRate)), 0) << "effects are heard with the effects volume at 0";

    // On again: a new effect is heard at its gain.
    out.backend->setEffectsVolume(1.f);
    at = out.frames();
    out.backend->playEffect(tone, false, 1.f, 0.f, 0.5f);
    EXPECT_NEAR(out.peakAfter(at, 0.2), full * 0.5, full * 0.06) << "gain 0.5 after effects on again";
}

TEST(MixerOutput, EffectsOffSilencesWhatIsPlayingAndOnBringsItBackAtItsGain) {
    DiskOutput out;
    REQUIRE_DISK_DRIVER(out);
    const std::string tone = out.file("tone.wav", 0.3);
    long at = out.frames();
    ASSERT_NE(out.backend->playEffect(tone, true, 1.f, 0.f, 0.5f), 0u); // looping
    const int half = out.peakAfter(at, 0.2);
    EXPECT_GT(half, kAmplitude * 0.35);

    out.backend->setEffectsVolume(0.f);
    at = out.frames();
    EXPECT_EQ(out.peakAfter(at, 0.5), 0) << "the playing effect is still heard with effects off";

    out.backend->setEffectsVolume(1.f);
    at = out.frames();
    EXPECT_NEAR(out.peakAfter(at, 0.2), half, half * 0.1) << "back on, but not at its own gain";
}

TEST(MixerOutput, AStoppedEffectFallsSilentAndTheOthersPlayOn) {
    DiskOutput out;
    REQUIRE_DISK_DRIVER(out);
    const std::string tone = out.file("tone.wav", 0.3);
    const uint32_t loud = out.backend->playEffect(tone, true, 1.f, 0.f, 1.f);
    const uint32_t quiet = out.backend->playEffect(tone, true, 1.f, 0.f, 0.25f);
    ASSERT_NE(loud, 0u);
    ASSERT_NE(quiet, 0u);
    long at = out.frames();
    const int both = out.peakAfter(at, 0.2);

    out.backend->stopEffect(loud);
    at = out.frames();
    const int left = out.peakAfter(at, 0.4);
    EXPECT_GT(left, 0) << "stopping one effect stopped the other";
    EXPECT_LT(left, both * 0.4) << "the stopped effect is still heard";

    out.backend->stopAllEffects();
    at = out.frames();
    EXPECT_EQ(out.peakAfter(at, 0.4), 0) << "an effect is heard after every effect was stopped";
}

TEST(MixerOutput, PauseSilencesEffectsAndMusicAndResumeGoesOn) {
    DiskOutput out;
    REQUIRE_DISK_DRIVER(out);
    out.backend->playMusic(out.file("music.wav", 0.4), true);
    ASSERT_NE(out.backend->playEffect(out.file("tone.wav", 0.3), true, 1.f, 0.f, 1.f), 0u);
    long at = out.frames();
    EXPECT_GT(out.peakAfter(at, 0.2), kAmplitude);

    out.backend->pauseAll();
    at = out.frames();
    EXPECT_EQ(out.peakAfter(at, 0.5), 0) << "heard while paused";

    out.backend->resumeAll();
    at = out.frames();
    EXPECT_GT(out.peakAfter(at, 0.2), kAmplitude) << "not heard again after resume";
}

TEST(MixerOutput, MusicLoopsWhenAskedAndEndsOtherwise) {
    DiskOutput out;
    REQUIRE_DISK_DRIVER(out);
    const std::string music = out.file("music.wav", 0.25);
    const long length = long(0.25 * kRate);

    long at = out.frames();
    out.backend->playMusic(music, false);
    const long started = out.frames(); // it started at or before this frame
    EXPECT_GT(out.peakAfter(at, 0.1), kAmplitude * 0.8) << "the music is not heard";
    EXPECT_EQ(out.peak(started + length + kSettle, long(0.5 * kRate)), 0) << "music played once goes on";

    at = out.frames();
    out.backend->playMusic(music, true);
    // Its third and fourth times round are heard all through, the gaps between the plays included.
    for (long round = 2; round < 4; ++round)
        for (long part = 0; part < 5; ++part)
            EXPECT_GT(out.peak(at + kSettle + round * length + part * (length / 5), length / 10), kAmplitude / 2)
                << "round " << round + 1 << ", part " << part + 1 << " of the looping music is silent";

    out.backend->stopMusic();
    at = out.frames();
    EXPECT_EQ(out.peakAfter(at, 0.3), 0) << "stopped music is still heard";
}

} // namespace
