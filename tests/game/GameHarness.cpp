/*
 * Implements the recording host port and the set-up and tear-down of a headless game. Host calls
 * made through the port land in one list in call order, which tests then filter by name. The
 * harness hands the port to NativeInterface before it launches, so calls made during launch are
 * recorded too. Game state, the scene factory and the port are global, so they are set at
 * construction and cleared again at destruction.
 */
#include "GameHarness.h"

#include "engine/render/Image.h"
#include "front/MainScreen.h"
#include "front/Splash.h"
#include "shell/GameState.h"
#include "toolkit/SceneRoutes.h"

#include <gtest/gtest.h>

using namespace engine;

namespace game_test {

// ---- RecordingHostPort ----

void RecordingHostPort::record(const std::string& name, const std::string& arg, long long number) {
    _calls.push_back(Call{name, arg, number, Director::getInstance().getTotalTime()});
}

// Gives copies in call order; a name that was never recorded gives an empty list, so count() is 0.
std::vector<RecordingHostPort::Call> RecordingHostPort::callsTo(const std::string& name) const {
    std::vector<Call> out;
    for (const Call& c : _calls)
        if (c.name == name) out.push_back(c);
    return out;
}

std::vector<std::string> RecordingHostPort::names() const {
    std::vector<std::string> out;
    for (const Call& c : _calls) out.push_back(c.name);
    return out;
}

std::string RecordingHostPort::cachePath() {
    // Tests must search for the recorded string, which can differ from the method's name:
    // count("cachePath") stays 0.
    record("getCashPath");
    return cacheDir;
}
void RecordingHostPort::unzipResources(const std::string& password) { record("unzipResources", password); }
void RecordingHostPort::saveImageToLibrary() { record("saveImageToLibrary"); }
void RecordingHostPort::openShareActivityWithScore(long long score) { record("OpenShareActivityWithScore", {}, score); }
void RecordingHostPort::openURL(const std::string& url) { record("OpenURL", url); }
void RecordingHostPort::hideMoreButton() { record("hideMoreButton"); }
void RecordingHostPort::reviewInit() { record("reviewInit"); }
void RecordingHostPort::reviewShow(bool immediately) { record("reviewShow", {}, immediately ? 1 : 0); }
void RecordingHostPort::analyticsInit() { record("analyticsInit"); }
void RecordingHostPort::analyticsSetUserProperty(const std::string& name, const std::string& value) {
    record("analyticsSetUserProperty", name + "=" + value);
}
void RecordingHostPort::analyticsSetScreen(const std::string& name, const std::string& screenClass) {
    record("analyticsSetScreen", name + "|" + screenClass);
}

// Stops before the start don't count: with stop-all at 1.0, handle 5 played at 2.0 and stopped at
// 3.0, the result is 3.0.
double effectCutAt(const RecordingAudioBackend& audio, uint32_t handle) {
    bool started = false;
    for (const AudioEvent& e : audio.events()) {
        if (e.kind == AudioEvent::Kind::PlayEffect && e.handle == handle) started = true;
        else if (started && (e.kind == AudioEvent::Kind::StopAllEffects ||
                             (e.kind == AudioEvent::Kind::StopEffect && e.handle == handle)))
            return e.time;
    }
    return -1.0;
}

// ---- GameHarness ----

namespace {
harness::Options harnessOptions(const GameOptions& o) {
    harness::Options h;
    h.width = o.width;
    h.height = o.height;
    h.designWidth = 0.f; // GameApp sets the design resolution
    h.designHeight = 0.f;
    h.resources = o.resources;
    h.gl = o.gl;
    return h;
}
} // namespace

GameHarness::GameHarness(const GameOptions& options) : _h(harnessOptions(options)) {
    resetGameState();
    setCakeSelectionSceneFactory(nullptr);
    auto port = std::make_unique<RecordingHostPort>();
    port->cacheDir = options.cachePath;
    // Keep the raw pointer before the move gives the port away; it is valid only while that port
    // stays installed.
    _host = port.get();
    NativeInterface::setHostPort(std::move(port));
    _grownUp = std::make_unique<GrownUp>(_h);
    if (options.launch) launch();
}

GameHarness::~GameHarness() {
    // GrownUp's destructor unschedules itself from the Director's scheduler, so it goes before the
    // reset rather than with the members afterwards.
    _grownUp.reset();
    Director::getInstance().reset();
    GameAppOwner::destroy();
    NativeInterface::setHostPort(nullptr);
    setCakeSelectionSceneFactory(nullptr);
    resetGameState();
}

bool GameHarness::launch() {
    _app = gameAppMain();
    // Taken before launching, so the frame stepped below already counts in sinceLaunch().
    _launchTime = _h.now();
    _app->initGLContextAttrs();
    const bool ok = _app->applicationDidFinishLaunching();
    _h.step();
    return ok;
}

void GameHarness::reachMainMenu() {
    while (_host->count("unzipResources") == 0 && _h.now() < 10.0) _h.step();
    HostCallbacks::unzipFinished(true);
    // Waits at most 60 frames, one second of the fixed clock.
    for (int i = 0; i < 60 && !layer<MainScreen>(); ++i) _h.step();
    // A failed ASSERT returns from this function only; the calling test runs on.
    ASSERT_NE(layer<MainScreen>(), nullptr) << "the main menu did not replace the splash";
}

// ---- fixtures ----


bool writeFixturePng(const std::string& path, int width, int height) {
    Image image;
    image.width = width;
    image.height = height;
    // Widening before multiplying keeps the byte count out of int arithmetic: 2 x 3 pixels need 24
    // bytes.
    image.rgba.assign(size_t(width) * size_t(height) * 4, 0);
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        image.rgba[i] = 240;
        image.rgba[i + 1] = 120;
        image.rgba[i + 2] = 160;
        image.rgba[i + 3] = 255;
    }
    std::vector<uint8_t> bytes;
    if (!encodePng(image, true, bytes)) return false;
    return FileUtils::writeFileAtomically(path, bytes.data(), bytes.size());
}

} // namespace game_test
