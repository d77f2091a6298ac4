// The game playing itself in the Android library, for the device suite: with TOVANELLE_AUTOPLAY set
// to a cake's number in the process's environment (a phone's apps never have it), the autoplay plays
// that cake from the splash to the saved picture, through the same touches a finger makes.
//
// The autoplay's player is written as a loop that asks for one frame at a time, while on Android the
// GL thread's onDrawFrame asks the game for a frame. The player runs on its own thread and the two
// hand one baton back and forth: onDrawFrame hands it to the player, which does its touches and
// looks at the scene until it wants the next frame, and hands it back; the GL thread then draws one
// frame of 1/60 s. Only the holder of the baton touches the game, so the scene is never touched by
// two threads at once.
//
// With TOVANELLE_AUTOPLAY_HOLD=1 the player holds still at each scene worth a context loss (time
// stands: frames are drawn with no time passing), says so with the file "autoplay-holding-<scene>" in
// the writable folder, and goes on once the surface's GL context was made again and the one watching
// has put "autoplay-go-<scene>" beside it (or after 3600 frames, when nobody answers). At the end it
// writes "autoplay-finished" there, saying whether the cake was saved.
#include "AutoplayRun.h"

#include "Autoplay.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/platform/android/AndroidPlatform.h"
#include "workshop/BatterKitchen.h"
#include "workshop/Oven.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace {

using engine::Director;

constexpr float kFrame = 1.f / 60.f;

template <typename T> T* findLayer(engine::Node* node) {
    if (!node) return nullptr;
    if (auto* found = dynamic_cast<T*>(node)) return found;
    for (engine::Node* child : node->getChildren())
        if (T* found = findLayer<T>(child)) return found;
    return nullptr;
}

class AutoplayRun : public autoplay::FrameSource {
public:
    AutoplayRun(int cake, bool hold) : _cake(cake), _hold(hold) {}

    void start() {
        _thread = std::thread([this] { play(); });
        _thread.detach(); // lives as long as the process, as the game does
    }

    // The GL thread's frame: the player's turn, then one frame of what it did.
    void glFrame(float realDt) {
        Director& director = Director::getInstance();
        float dt = realDt;
        {
            std::unique_lock<std::mutex> lock(_mutex);
            if (!_finished) {
                _playerTurn = true;
                _changed.notify_all();
                _changed.wait(lock, [this] { return !_playerTurn; });
                dt = _nextDt;
            }
        }
        if (director.isAnimating()) director.mainLoop(dt);
        // Picture writes finish between frames, so a run does not depend on the machine's speed.
        engine::RenderTexture::waitForPendingSaves();
    }

    // The player's frame: the baton to the GL thread until it has drawn one.
    bool frame() override {
        handOver(kFrame);
        if (_hold) holdWhereWorthIt();
        return true;
    }

private:
    void handOver(float dt) {
        std::unique_lock<std::mutex> lock(_mutex);
        _nextDt = dt;
        _playerTurn = false;
        _changed.notify_all();
        _changed.wait(lock, [this] { return _playerTurn; });
    }

    void play() {
        {
            std::unique_lock<std::mutex> lock(_mutex);
            _changed.wait(lock, [this] { return _playerTurn; });
        }
        engine::seedRandom(29);
        bool saved = false;
        try {
            autoplay::Player player(*this);
            player.onMoment = [this](autoplay::Stage, const std::string& moment) {
                if (!_hold) return;
                if (moment == "decorating-done") holdOnce("cream-table");
                else if (moment == "sticker-table-dressed") holdOnce("sticker-table");
                else if (moment == "cake-ready") holdOnce("cake-ready");
            };
            player.playCake(_cake);
            saved = player.cakeSaved();
        } catch (const std::exception& e) {
            engine::log("autoplay: stopped: %s", e.what());
        }
        engine::log("autoplay: cake %d finished, %s", _cake, saved ? "saved" : "not saved");
        signal("autoplay-finished", saved ? "saved" : "not saved");
        std::lock_guard<std::mutex> lock(_mutex);
        _finished = true;
        _playerTurn = false;
        _changed.notify_all();
    }

    // The kitchen in mid-step (the gas on, the pan on it, the step not done) and the oven a while
    // into the baking, seen after every frame.
    void holdWhereWorthIt() {
        engine::Scene* scene = Director::getInstance().getRunningScene();
        if (auto* k = findLayer<BatterKitchen>(scene))
            if (k->isGasOn() && k->stateOf(BatterKitchen::Item::FryPan) == BatterKitchen::ToolState::Placed &&
                !k->look(BatterKitchen::Item::NextButton).visible)
                holdOnce("kitchen");
        if (auto* o = findLayer<Oven>(scene)) {
            if (o->dialState() == Oven::TapState::Done && !o->nextButton()->isVisible()) ++_bakingFrames;
            if (_bakingFrames == 40) holdOnce("oven");
        }
    }

    void holdOnce(const std::string& scene) {
        if (!_held.insert(scene).second) return;
        const int contexts = engine::android::surfacesCreated();
        engine::log("autoplay: holding at %s", scene.c_str());
        signal("autoplay-holding-" + scene, scene);
        const std::string go = engine::FileUtils::getInstance().getWritablePath() + "autoplay-go-" + scene;
        for (int i = 0; i < 3600; ++i) {
            handOver(0.f);
            std::error_code ec;
            if (engine::android::surfacesCreated() > contexts && std::filesystem::exists(go, ec)) break;
        }
        engine::log("autoplay: going on from %s", scene.c_str());
    }

    // A word for the one watching, in a file of the writable folder: written aside, then renamed,
    // so it is never seen half-written.
    static void signal(const std::string& name, const std::string& text) {
        const std::string folder = engine::FileUtils::getInstance().getWritablePath();
        const std::string aside = folder + name + ".part";
        if (std::FILE* f = std::fopen(aside.c_str(), "wb")) {
            const bool written = std::fputs(text.c_str(), f) >= 0;
            if (std::fclose(f) == 0 && written && std::rename(aside.c_str(), (folder + name).c_str()) == 0) return;
        }
        engine::log("autoplay: could not write %s%s", folder.c_str(), name.c_str());
    }

    const int _cake;
    const bool _hold;
    std::thread _thread;
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _playerTurn = false;
    bool _finished = false;
    float _nextDt = kFrame;
    int _bakingFrames = 0;
    std::set<std::string> _held;
};

} // namespace

void startAutoplayIfAsked() {
    const char* cake = std::getenv("TOVANELLE_AUTOPLAY");
    if (!cake || *cake < '1' || *cake > '3' || cake[1] != '\0') return;
    const char* hold = std::getenv("TOVANELLE_AUTOPLAY_HOLD");
    auto* run = new AutoplayRun(*cake - '0', hold && std::string(hold) == "1"); // lives with the process
    engine::log("autoplay: playing cake %c", *cake);
    engine::android::setFrameDriver([run](float dt) { run->glFrame(dt); });
    run->start();
}
