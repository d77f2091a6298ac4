// Scene replacement, the fade transition, the animation switch and the audio backends.
#include "Harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <thread>

using namespace engine;
using harness::Harness;
using harness::TempDir;

namespace {

// A scene that notes its name with enter and exit in a list owned by the test. Scenes sharing one
// list show the order of events between them. The list is only borrowed, so it has to outlive the
// scene.
struct Tracker : Scene {
    static Tracker* create(std::vector<std::string>& log, const std::string& name) {
        auto* t = new Tracker();
        t->init();
        t->_log = &log;
        t->_name = name;
        t->autorelease();
        return t;
    }
    void onEnter() override {
        Scene::onEnter();
        _log->push_back(_name + ":enter");
    }
    void onExit() override {
        // Noted before the base class ends the scene, just as enter is noted after the base class
        // has started it, so both lines fall within its running time.
        _log->push_back(_name + ":exit");
        Scene::onExit();
    }
    std::vector<std::string>* _log = nullptr;
    std::string _name;
};

TEST(Director, ReplacementTakesEffectAtTheStartOfTheNextFrame) {
    std::vector<std::string> log; // outlives the harness, which ends the scenes
    Harness h;
    h.runScene(Tracker::create(log, "a"));
    Scene* b = Tracker::create(log, "b");
    Director::getInstance().replaceScene(b);
    // replaceScene only notes the request: a goes on running and gets no exit until the next step.
    EXPECT_NE(h.runningScene(), b);
    EXPECT_EQ(log, (std::vector<std::string>{"a:enter"}));
    h.step();
    EXPECT_EQ(h.runningScene(), b);
    // The old scene leaves before the new one enters, and both happen within the one step.
    EXPECT_EQ(log, (std::vector<std::string>{"a:enter", "a:exit", "b:enter"}));
}

// The replaced scene has ended (exit, no timers) when the new one draws its first frame, but its
// memory (its textures above all) goes only at the start of the frame after.
TEST(Director, AReplacedSceneIsFreedAfterTheNewScenesFirstFrame) {
    // Counts its living instances in the test's variable, which shows when the memory really goes.
    struct Counted : Scene {
        explicit Counted(int& alive) : _alive(alive) { ++_alive; }
        ~Counted() override { --_alive; }
        int& _alive;
    };
    // Declared before the harness and so destroyed after it: a scene freed only when the harness
    // ends can still count down here.
    int alive = 0;
    Harness h;
    auto* a = new Counted(alive);
    a->init();
    a->autorelease();
    int aTicks = 0;
    a->schedule([&](float) { ++aTicks; }, 0.f, "tick");
    h.runScene(a);
    Director::getInstance().replaceScene(Scene::create());
    h.step(); // the new scene's first frame
    EXPECT_EQ(alive, 1) << "still held through the first frame";
    EXPECT_FALSE(a->isRunning());
    // Read after the swap, so a tick from the old scene during the following step would show as a
    // difference.
    const int ticks = aTicks;
    h.step();
    EXPECT_EQ(alive, 0) << "let go at the start of the next frame";
    EXPECT_EQ(aTicks, ticks) << "no timer of the old scene ran meanwhile";
}

TEST(Director, FadeRunsTheNewSceneAtOnceAndEndsTheOldOneAfterItsLength) {
    std::vector<std::string> log; // outlives the harness, which ends the scenes
    Harness h;
    h.runScene(Tracker::create(log, "a"));
    Scene* b = Tracker::create(log, "b");
    int bTicks = 0;
    b->schedule([&](float) { ++bTicks; }, 0.f, "tick");
    Director::getInstance().replaceScene(TransitionFade::create(0.5f, b));
    h.step();
    // b has entered but a has no exit yet: during a fade both scenes are live, unlike in a plain
    // replacement.
    EXPECT_EQ(log, (std::vector<std::string>{"a:enter", "b:enter"}));
    // Meanwhile the running scene is the transition itself, not b.
    EXPECT_NE(dynamic_cast<TransitionScene*>(h.runningScene()), nullptr);
    h.advance(0.5);
    h.step();
    EXPECT_EQ(h.runningScene(), b);
    // b is not entered a second time when it takes over from the transition; only a's exit is
    // added.
    EXPECT_EQ(log, (std::vector<std::string>{"a:enter", "b:enter", "a:exit"}));
    EXPECT_GE(bTicks, 29); // the new scene's timers ran during the fade
}

TEST(Director, TouchesReachNoSceneDuringAFade) {
    std::vector<std::string> log; // outlives the harness, which ends the scenes
    Harness h;
    h.runScene(Tracker::create(log, "a"));
    Scene* b = Tracker::create(log, "b");
    int began = 0;
    auto* l = EventListenerTouchOneByOne::create();
    // The comma expression counts the touch and returns true, which claims it for this listener.
    l->onTouchBegan = [&](Touch*, Event*) { return ++began, true; };
    b->getEventDispatcher().addEventListenerWithSceneGraphPriority(l, b);
    Director::getInstance().replaceScene(TransitionFade::create(0.5f, b));
    // This step enters b, so a count of 0 below comes from the fade and not from a scene that
    // hasn't started.
    h.step();
    h.tap(b, Vec2(10, 10));
    EXPECT_EQ(began, 0);
    // 0.6 seconds is past the fade's 0.5, so the same tap now reaches b.
    h.advance(0.6);
    h.tap(b, Vec2(10, 10));
    EXPECT_EQ(began, 1);
}

TEST(Director, StoppedAnimationRunsNoScheduledWork) {
    Harness h;
    Scene* s = Scene::create();
    h.runScene(s);
    int ticks = 0;
    s->schedule([&](float) { ++ticks; }, 0.f, "tick");
    h.step(3);
    const int before = ticks;
    const double t = h.now();
    Director::getInstance().stopAnimation();
    h.step(10);
    EXPECT_EQ(ticks, before);
    // The clock stands still too, so the stopped time can't make timers due later.
    EXPECT_EQ(h.now(), t);
    Director::getInstance().startAnimation();
    h.step();
    // Exactly one more tick: the ten steps spent stopped are not made up for.
    EXPECT_EQ(ticks, before + 1);
}

TEST(Director, PostedFunctionsRunOnTheNextFrame) {
    Harness h;
    h.runScene(Scene::create());
    int ran = 0;
    // join makes sure the function has been posted before the check below, so the 0 there shows
    // that it waits for a frame. The counter itself is only changed during the step.
    std::thread([&] { Director::getInstance().getScheduler().performFunctionInMainThread([&] { ++ran; }); }).join();
    EXPECT_EQ(ran, 0);
    h.step();
    EXPECT_EQ(ran, 1);
}

TEST(Audio, RecordingBackendSeesEveryCallWithItsTime) {
    Harness h;
    h.runScene(Scene::create());
    const double t0 = h.now();
    h.advance(0.5);
    const uint32_t id = AudioEngine::playEffect("btn.mp3", false, 1.f, 0.f, 1.f);
    // Comes after the effect has started, so the record must keep the volume of 1 from the moment
    // of playing.
    AudioEngine::setEffectsVolume(0.f);
    h.advance(0.25);
    AudioEngine::stopEffect(id);
    const auto played = h.audio().effectsPlayed("btn.mp3");
    ASSERT_EQ(played.size(), 1u);
    EXPECT_NEAR(played[0].time - t0, 0.5, 1e-4);
    EXPECT_FLOAT_EQ(played[0].volume, 1.f); // played before the volume went down
    // 0.5 before the effect plus 0.25 while it played gives 0.75.
    EXPECT_NEAR(h.audio().stopTime(id) - t0, 0.75, 1e-4);
    EXPECT_FALSE(h.audio().isEffectPlaying(id));
}

// The SDL_mixer backend on SDL's dummy audio driver: a real decode and mix without a sound card.
TEST(Audio, SdlMixerBackendPlaysAndStopsByHandle) {
    TempDir dir;
    // One second of a 440 Hz tone as a WAV file.
    const int rate = 22050;
    std::vector<int16_t> samples(rate);
    // The sign flips every 25 samples, so a full wave takes 50 and 22050 / 50 gives 441 waves a
    // second, close enough to the tone named above.
    for (int i = 0; i < rate; ++i) samples[i] = int16_t(8000 * ((i / 25) % 2 ? 1 : -1));
    {
        std::ofstream f(dir.path() + "tone.wav", std::ios::binary);
        // Writes the bytes in the machine's own order. WAV fields are little-endian, so this needs
        // a little-endian host.
        auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
        f.write("RIFF", 4);
        // The size after this field: 36 bytes of remaining header plus 44100 bytes of samples,
        // 44136 in all.
        u32(36 + rate * 2);
        f.write("WAVEfmt ", 8);
        u32(16);
        u16(1);
        u16(1);
        u32(rate);
        u32(rate * 2);
        u16(2);
        u16(16);
        f.write("data", 4);
        u32(rate * 2);
        f.write(reinterpret_cast<const char*>(samples.data()), rate * 2);
    }
    // SDL reads this variable when it opens its audio, so it has to be set before the backend is
    // created.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto backend = createSdlMixerAudioBackend();
    const uint32_t a = backend->playEffect(dir.path() + "tone.wav", true, 1.f, 0.f, 1.f);
    const uint32_t b = backend->playEffect(dir.path() + "tone.wav", false, 1.f, 0.5f, 0.5f);
    REQUIRE_PREREQUISITE(a != 0, "an SDL audio driver (SDL_mixer on SDL's dummy driver: libsdl2-mixer-dev)");
    EXPECT_NE(b, 0u);
    // The same file played twice gets two handles, so one can be stopped without the other.
    EXPECT_NE(a, b);
    backend->stopEffect(a);
    backend->stopEffect(a); // an old handle stops nothing else
    // A file that can't be loaded gives 0, the value that never stands for a playing effect.
    EXPECT_EQ(backend->playEffect(dir.path() + "missing.wav", false, 1.f, 0.f, 1.f), 0u);
    backend->setEffectsVolume(0.f);
    backend->stopAllEffects();
}

} // namespace
