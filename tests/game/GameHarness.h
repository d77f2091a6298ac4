// Boots the game headless for tests: the engine harness (fixed 1/60 s clock, recording audio, touches in
// layer coordinates), a host port that records every call, and GameApp launched the way the platform
// launches it. Also writes small fixture images for tests that need images of chosen sizes.
#pragma once

#include "GrownUp.h"
#include "Harness.h"
#include "bridge/NativeInterface.h"
#include "shell/GameApp.h"

#include <memory>
#include <string>
#include <vector>

namespace game_test {

// Records what the game asks of the host and of the plugins, with the frame time of each call.
class RecordingHostPort : public HostPort {
public:
    struct Call {
        std::string name; // the host method or plugin call
        std::string arg;  // its text argument ("" when none)
        long long number = 0;
        double time = 0.0;
    };

    std::string cacheDir; // what cachePath answers

    std::string cachePath() override;
    void unzipResources(const std::string& password) override;
    void saveImageToLibrary() override;
    void openShareActivityWithScore(long long score) override;
    void openURL(const std::string& url) override;
    void hideMoreButton() override;
    void reviewInit() override;
    void reviewShow(bool immediately) override;
    void analyticsInit() override;
    void analyticsSetUserProperty(const std::string& name, const std::string& value) override;
    void analyticsSetScreen(const std::string& name, const std::string& screenClass) override;

    const std::vector<Call>& calls() const { return _calls; }
    std::vector<Call> callsTo(const std::string& name) const;
    size_t count(const std::string& name) const { return callsTo(name).size(); }
    std::vector<std::string> names() const;

private:
    void record(const std::string& name, const std::string& arg = {}, long long number = 0);
    std::vector<Call> _calls;
};

struct GameOptions {
    int width = 768; // window pixels
    int height = 1024;
    std::string resources; // packaged root; empty: the repository's Resources/
    std::string cachePath; // the host's cache folder
    bool launch = true;    // launch GameApp in the constructor
    bool gl = false;       // draw every frame with a real GL context (headless EGL)
};

class GameHarness {
public:
    explicit GameHarness(const GameOptions& options = GameOptions());
    ~GameHarness();

    harness::Harness& h() { return _h; }
    RecordingHostPort& host() { return *_host; }
    engine::RecordingAudioBackend& audio() { return _h.audio(); }

    // What the platform does: the context attributes, then finished launching, then one frame.
    bool launch();
    GameApp* app() const { return _app; }
    // The frame clock when finished launching ran (the splash's time 0); the clock runs on across tests.
    double launchTime() const { return _launchTime; }
    double sinceLaunch() const { return _h.now() - _launchTime; }

    // The layer of the running scene (the scene's only child) when it is of type T.
    template <typename T> T* layer() const {
        engine::Scene* scene = _h.runningScene();
        if (!scene || scene->getChildren().empty()) return nullptr;
        return dynamic_cast<T*>(scene->getChildren().front());
    }
    // From the splash to the main menu: the host's report at the time of the unpack request.
    void reachMainMenu();
    // The grown-up who answers the grown-ups' gate whenever it shows (standing by unless sent away).
    GrownUp& grownUp() { return *_grownUp; }

private:
    harness::Harness _h;
    RecordingHostPort* _host = nullptr;
    GameApp* _app = nullptr;
    double _launchTime = 0.0;
    std::unique_ptr<GrownUp> _grownUp;
};

// When the effect started as `handle` stopped being heard through a stop call: its own stop, or a stop
// of all effects after it started. Negative when nothing stopped it (it plays to its end).
double effectCutAt(const engine::RecordingAudioBackend& audio, uint32_t handle);

// Writes a plain PNG of the given size (one colour) at `path`.
bool writeFixturePng(const std::string& path, int width, int height);

} // namespace game_test
