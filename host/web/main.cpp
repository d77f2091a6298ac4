// The browser launcher: sets up the web platform and the browser host and starts the game on the
// page's animation frames. The page passes its URL's settings as arguments (host.js):
//
//   --autoplay N      play cake N (1 to 3) from the splash to the saved cake and home, as the desktop's
//                     --autoplay does, then tell the page how it went
//   --real-time       autoplay at the game's real pace on animation frames (default: fixed 1/60 s
//                     frames as fast as the page goes, drawing only the pictures the game takes)
//   --seed N          seed the game's random numbers (the desktop's --seed gives the same decoratives)
//   --stage-limit S   game seconds a stage may take before autoplay gives up (default 120)
//   --storyboard      a picture of the game at every stage of the cake, as the desktop's --storyboard
//                     takes them, in /storyboard (01-splash.png, 02-main-menu.png, ...)
#include "ResourceBundle.h"
#include "WaitingScene.h"
#include "WebHost.h"

#include "Autoplay.h"
#include "engine/Engine.h"
#include "engine/platform/web/WebPlatform.h"
#include "shell/GameApp.h"
#include "shell/GameState.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Options {
    int autoplayCake = 0;
    bool realTime = false;
    bool seeded = false;
    unsigned seed = 0;
    double stageLimit = 120.0;
    bool storyboard = false;
};

bool parse(int argc, char** argv, Options& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto number = [&](double low, double high, double& out) {
            if (i + 1 >= argc) return false;
            char* end = nullptr;
            out = std::strtod(argv[++i], &end);
            return end && *end == '\0' && out >= low && out <= high;
        };
        double value = 0;
        if (arg == "--autoplay") {
            if (!number(1, 3, value) || value != double(int(value)))
                return error = "autoplay takes the cake, 1 to 3", false;
            options.autoplayCake = int(value);
        } else if (arg == "--seed") {
            if (!number(0, 4294967295.0, value) || value != double(uint64_t(value)))
                return error = "seed takes a whole number", false;
            options.seeded = true;
            options.seed = unsigned(value);
        } else if (arg == "--stage-limit") {
            if (!number(0.001, 1e6, value)) return error = "stage-limit takes a number of seconds", false;
            options.stageLimit = value;
        } else if (arg == "--storyboard") {
            options.storyboard = true;
        } else if (arg == "--real-time") {
            options.realTime = true;
        } else {
            return error = "unknown setting " + arg, false;
        }
    }
    return true;
}

// Autoplay frames in the page. Fixed frames run back to back and give the page a turn about every
// 16 ms (drawing the frame then, so a watcher sees the game move); real-time frames each wait for an
// animation frame. Either way the page keeps answering while a cake is played.
class PageFrames : public autoplay::FrameSource {
public:
    explicit PageFrames(bool realTime) : _realTime(realTime) {
        engine::Director& director = engine::Director::getInstance();
        if (!realTime) {
            director.setFixedStep(1.f / 60.f);
            director.setFrameDrawing(false);
        }
        _lastYield = emscripten_get_now();
    }

    bool frame() override {
        engine::Director& director = engine::Director::getInstance();
        if (_realTime) {
            const double stamp = engine::waitForAnimationFrame();
            const double dt = _lastStamp > 0 ? (stamp - _lastStamp) / 1000.0 : 1.0 / 60.0;
            _lastStamp = stamp;
            const double start = emscripten_get_now();
            director.mainLoop(float(dt));
            _work.push_back(emscripten_get_now() - start);
            _intervals.push_back(dt * 1000.0);
            return true;
        }
        // Files on their way come in real time: the game's clock waits for them.
        while (web::waitingForRestOfFiles()) {
            director.drawCurrentFrame();
            if (engine::GLView* view = director.getOpenGLView()) view->swapBuffers();
            engine::yieldToBrowser();
            _lastYield = emscripten_get_now();
        }
        director.mainLoop(1.f / 60.f);
        const double now = emscripten_get_now();
        if (now - _lastYield > 16.0) {
            director.drawCurrentFrame();
            if (engine::GLView* view = director.getOpenGLView()) view->swapBuffers();
            engine::yieldToBrowser();
            _lastYield = emscripten_get_now();
        }
        return true;
    }

    const std::vector<double>& work() const { return _work; }
    const std::vector<double>& intervals() const { return _intervals; }

private:
    bool _realTime;
    double _lastYield = 0, _lastStamp = 0;
    std::vector<double> _work, _intervals; // per frame, milliseconds (real time only)
};

// JavaScript, not C++: clang-format would break it (=== into == =, object literals).
// clang-format off
EM_JS(void, pageAutoplayDone, (int ok, const char* message, double gameTime, const double* work, const double* intervals,
                               int frames), {
    Module.tovanelleHost.autoplayDone({
        ok: !!ok, message: UTF8ToString(message), gameTime,
        frameWork: Array.from(HEAPF64.subarray(work >> 3, (work >> 3) + frames)),
        frameIntervals: Array.from(HEAPF64.subarray(intervals >> 3, (intervals >> 3) + frames)),
    });
});
// The splash is up (a mark of the page's own, for measuring how soon).
EM_JS(void, pageGameStarted, (), { Module.tovanelleHost.gameStarted(); });
// clang-format on

void reportAutoplay(bool ok, const std::string& message, const PageFrames* frames) {
    static const std::vector<double> none;
    const std::vector<double>& work = frames ? frames->work() : none;
    const std::vector<double>& intervals = frames ? frames->intervals() : none;
    pageAutoplayDone(ok, message.c_str(), engine::Director::getInstance().getTotalTime(), work.data(), intervals.data(),
                     int(std::min(work.size(), intervals.size())));
}

// Plays one cake; catches what the players throw (the only place the browser build catches).
void runAutoplay(const Options& options) {
    PageFrames frames(options.realTime);
    try {
        autoplay::Player player(frames);
        player.stageLimit = options.stageLimit;
        int shot = 0;
        if (options.storyboard) {
            engine::FileUtils::getInstance().createDirectories("/storyboard");
            player.onMoment = [&shot](autoplay::Stage, const std::string& moment) {
                char name[64];
                std::snprintf(name, sizeof name, "/storyboard/%02d-", ++shot);
                const std::string file = name + moment + ".png";
                if (!engine::saveScreenshot(file)) std::fprintf(stderr, "tovanelle: no picture for %s\n", file.c_str());
            };
        }
        player.playCake(options.autoplayCake);
        reportAutoplay(true, "cake finished, saved and home", &frames);
    } catch (const std::exception& e) {
        reportAutoplay(false, e.what(), &frames);
    }
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    std::string error;
    if (!parse(argc, argv, options, error)) {
        std::fprintf(stderr, "tovanelle: %s\n", error.c_str());
        reportAutoplay(false, error, nullptr);
        return 1;
    }
    if (options.seeded) engine::seedRandom(options.seed);

    web::WebHostConfig config;
    config.openLinks = options.autoplayCake == 0;
    NativeInterface::setHostPort(std::make_unique<web::WebHost>(config));
    engine::WebPlatformOptions platform;
    platform.audio = options.autoplayCake == 0 || options.realTime;
    platform.writableFolder = config.writableDir;
    engine::installWebPlatform(platform);

    GameApp* app = gameAppMain();
    if (options.autoplayCake > 0) {
        app->initGLContextAttrs();
        if (!app->applicationDidFinishLaunching() || !engine::Director::getInstance().getOpenGLView()) {
            reportAutoplay(false, "the game did not start", nullptr);
            return 1;
        }
        pageGameStarted();
        runAutoplay(options);
        return 0;
    }
    if (!engine::runWebMainLoop(*app)) {
        std::fprintf(stderr, "tovanelle: the game did not start\n");
        return 1;
    }
    pageGameStarted();
    return 0;
}
