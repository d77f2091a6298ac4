// What a scene alone used goes back when it has gone (textures, decoded sounds, the heap's free
// pages), and Director::trimMemory gives back everything no scene holds.
#include "Harness.h"
#include "Pictures.h"

#include "engine/base/Heap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

using namespace engine;
using harness::Harness;
using harness::TempDir;

namespace {

// A mono 16-bit WAV of `samples` samples at 22050 Hz.
void writeWav(const std::string& path, int samples) {
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4);
    u32(36 + uint32_t(samples) * 2);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(22050);
    u32(22050 * 2);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(uint32_t(samples) * 2);
    std::vector<int16_t> data(static_cast<size_t>(samples));
    for (int i = 0; i < samples; ++i) data[size_t(i)] = int16_t(6000 * ((i / 25) % 2 ? 1 : -1));
    f.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size() * 2));
}

[[maybe_unused]] long residentKb() { // under the sanitizers the heap test that reads it is left out
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return -1;
    long size = 0, resident = 0;
    const int n = std::fscanf(f, "%ld %ld", &size, &resident);
    std::fclose(f);
    return n == 2 ? resident * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

Scene* sceneShowing(const std::vector<std::string>& files) {
    Scene* scene = Scene::create();
    for (const std::string& file : files) scene->addChild(Sprite::create(file));
    return scene;
}

// A switch made the way a scene's own code makes it (no button that empties the cache first): the old
// scene's pictures leave the cache once the old scene is let go, those the new scene shows stay.
TEST(MemoryRelease, ASceneSwitchDropsThePicturesOnlyTheOldSceneShowed) {
    TempDir dir;
    harness::Options o;
    o.resources = dir.path();
    Harness h(o);
    for (const char* name : {"old_bg.png", "shared.png", "new_bg.png"})
        harness::writePng(dir, name, harness::solidImage(32, 32, {200, 100, 50, 255}));
    h.runScene(sceneShowing({"old_bg.png", "shared.png"}));
    TextureCache& cache = TextureCache::getInstance();
    ASSERT_NE(cache.getTextureForKey("old_bg.png"), nullptr);
    const long before = Texture2D::liveTextureCount();

    Director::getInstance().replaceScene(sceneShowing({"shared.png", "new_bg.png"}));
    h.step(); // the new scene's first frame: the old one is still held
    EXPECT_NE(cache.getTextureForKey("old_bg.png"), nullptr);
    h.step(); // the old scene let go
    EXPECT_EQ(cache.getTextureForKey("old_bg.png"), nullptr) << "the old scene's own picture is still cached";
    EXPECT_NE(cache.getTextureForKey("shared.png"), nullptr);
    EXPECT_NE(cache.getTextureForKey("new_bg.png"), nullptr);
    EXPECT_EQ(Texture2D::liveTextureCount(), before) << "old_bg gone, new_bg made";
}

// The real SDL_mixer backend on SDL's dummy driver: at a switch, the decoded sounds nothing plays are
// let go; a sound still playing (a loop the new scene keeps) stays decoded, and a sound let go plays
// again when asked for.
TEST(MemoryRelease, ASceneSwitchLetsGoOfDecodedSoundsNothingPlays) {
    TempDir dir;
    Harness h;
    writeWav(dir.path() + "stopped.wav", 11025); // half a second
    writeWav(dir.path() + "loop.wav", 22050);    // a second
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    AudioEngine::setBackend(createSdlMixerAudioBackend());
    struct Restore {
        ~Restore() { AudioEngine::setBackend(nullptr); }
    } restore;
    const uint32_t stopped = AudioEngine::playEffect(dir.path() + "stopped.wav");
    const uint32_t loop = AudioEngine::playEffect(dir.path() + "loop.wav", true);
    REQUIRE_PREREQUISITE(stopped != 0 && loop != 0, "an SDL audio driver (SDL_mixer on SDL's dummy driver)");
    AudioEngine::stopEffect(stopped);
    // Decoded to the device's 44.1 kHz stereo 16-bit: 4 bytes a frame, twice the samples.
    const size_t stoppedBytes = 11025 * 2 * 4, loopBytes = 22050 * 2 * 4;
    EXPECT_EQ(AudioEngine::cachedSoundBytes(), stoppedBytes + loopBytes);

    h.runScene(Scene::create());
    Director::getInstance().replaceScene(Scene::create());
    h.step(2);
    EXPECT_EQ(AudioEngine::cachedSoundBytes(), loopBytes) << "only the loop still playing stays decoded";

    // Stopped soon after the switch: let go at the second look, a second after the switch.
    AudioEngine::stopEffect(loop);
    h.advance(0.9);
    EXPECT_EQ(AudioEngine::cachedSoundBytes(), loopBytes) << "nothing is looked at again before the second";
    h.advance(0.2);
    EXPECT_EQ(AudioEngine::cachedSoundBytes(), 0u) << "a sound that ended after the switch stays decoded";

    // Played again after being let go: decoded again; trimMemory lets it go at once.
    EXPECT_NE(AudioEngine::playEffect(dir.path() + "stopped.wav"), 0u);
    EXPECT_EQ(AudioEngine::cachedSoundBytes(), stoppedBytes);
    AudioEngine::stopAllEffects();
    Director::getInstance().trimMemory();
    EXPECT_EQ(AudioEngine::cachedSoundBytes(), 0u);
}

// Low memory: the running scene keeps what it shows; the cache's pictures no node shows and the
// pictures prepared for a scene to come are let go, and the scene still draws as before.
TEST(MemoryRelease, TrimMemoryKeepsWhatTheRunningSceneShowsAndDropsTheRest) {
    TempDir dir;
    harness::Options o = harness::glOptions(64, 64);
    o.designWidth = 64.f;
    o.designHeight = 64.f;
    o.resources = dir.path();
    Harness h(o);
    HARNESS_REQUIRE_GL(h);
    harness::writePng(dir, "shown.png", harness::solidImage(64, 64, {0, 0, 255, 255}));
    harness::writePng(dir, "loose.png", harness::solidImage(64, 64, {255, 0, 0, 255}));
    harness::writePng(dir, "next.png", harness::solidImage(64, 64, {0, 255, 0, 255}));
    Scene* scene = Scene::create();
    Sprite* shown = Sprite::create("shown.png");
    shown->setPosition(Vec2(32.f, 32.f));
    scene->addChild(shown);
    h.runScene(scene);
    TextureCache& cache = TextureCache::getInstance();
    ASSERT_NE(cache.addImage("loose.png"), nullptr); // cached, shown by nothing
    cache.prepareImages({"next.png"});
    for (int i = 0; i < 600 && (cache.getPreparedDecodesWaiting() > 0 || cache.getPreparedImagesPending() > 0); ++i)
        h.step();
    ASSERT_EQ(cache.getPreparedImageCount(), 1u);
    const long before = Texture2D::liveTextureCount();

    Director::getInstance().trimMemory();
    EXPECT_EQ(cache.getTextureForKey("loose.png"), nullptr);
    EXPECT_NE(cache.getTextureForKey("shown.png"), nullptr);
    EXPECT_EQ(cache.getPreparedImageCount(), 0u);
    // The loose picture's texture is freed; the prepared one may have become a texture too by now (its
    // upload does not wait for the test), and goes with it. The shown one stays.
    EXPECT_LE(Texture2D::liveTextureCount(), before - 1) << "loose freed";
    EXPECT_GE(Texture2D::liveTextureCount(), 1) << "shown kept";
    h.step();
    Image frame;
    ASSERT_TRUE(h.readPixels(frame));
    EXPECT_TRUE(harness::colourNear(Harness::pixelAt(frame, 32, 32), {0, 0, 255, 255}, 2));
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// The heap's free pages inside its areas go back to the system: 48 MB of small blocks freed, with a
// block kept at the end so the heap's top cannot shrink by itself, stay resident until handed back.
TEST(MemoryRelease, FreeHeapPagesGoBackToTheSystem) {
    constexpr size_t kBlock = 16 * 1024, kBlocks = 48 * 1024 * 1024 / kBlock;
    std::vector<char*> blocks(kBlocks);
    for (char*& b : blocks) {
        b = static_cast<char*>(std::malloc(kBlock));
        ASSERT_NE(b, nullptr);
        for (size_t i = 0; i < kBlock; i += 512) b[i] = char(i); // every page touched: resident
    }
    char* pin = static_cast<char*>(std::malloc(kBlock));
    pin[0] = 1;
    for (char* b : blocks) std::free(b);
    const long held = residentKb();
    giveFreeHeapPagesBack();
    const long after = residentKb();
    std::free(pin);
    EXPECT_GT(held - after, 40 * 1024) << "resident " << held / 1024 << " MB before, " << after / 1024 << " MB after";
}
#endif

} // namespace
