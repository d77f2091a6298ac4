// Opens the batter kitchen straight away in a real desktop window, the way the cake selection opens it,
// so it can be played with the mouse (or driven by xdotool under a virtual display). Prints one line
// each time the kitchen's progress changes, and one when the oven scene takes over.
//
//   kitchen_window [--cake N] [--screenshot FILE] [--quit-after-oven]
//
// Run it from the repository root (the Resources folder there is the packaged root). --screenshot
// writes the window's picture when the program receives SIGUSR1.
#include "engine/Engine.h"
#include "engine/platform/Platform.h"
#include "shell/GameApp.h"
#include "shell/GameState.h"
#include "cakes/Cakes.h"
#include "workshop/BatterKitchen.h"
#include "workshop/Oven.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace engine;

namespace {

std::atomic<bool> shotWanted{false};
void onSignal(int) { shotWanted = true; }

struct WindowOptions {
    int cake = 1;
    std::string screenshot;
    bool quitAfterOven = false;
};

class KitchenApp : public GameApp {
public:
    explicit KitchenApp(const WindowOptions& options) : _options(options) {}

    bool applicationDidFinishLaunching() override {
        if (!GameApp::applicationDidFinishLaunching()) return false;
        gameState().cake = cakeKind(_options.cake);
        Director::getInstance().replaceScene(BatterKitchen::createScene());
        Director::getInstance().getScheduler().scheduleUpdate(
            this, [this](float) { watch(); }, false);
        std::printf("kitchen open, cake %d\n", _options.cake);
        std::fflush(stdout);
        return true;
    }

private:
    void watch() {
        Scene* scene = Director::getInstance().getRunningScene();
        Node* layer = scene && !scene->getChildren().empty() ? scene->getChildren().front() : nullptr;
        if (shotWanted.exchange(false) && !_options.screenshot.empty()) {
            const bool ok = saveScreenshot(_options.screenshot);
            report(std::string("screenshot ") + (ok ? "written" : "failed"));
        }
        if (dynamic_cast<Oven*>(layer)) {
            if (!_inOven) report("oven scene running");
            _inOven = true;
            if (_options.quitAfterOven) Director::getInstance().end();
            return;
        }
        auto* k = dynamic_cast<BatterKitchen*>(layer);
        if (!k) return;
        char line[200];
        using Item = BatterKitchen::Item;
        auto state = [k](Item tool) { return static_cast<int>(k->stateOf(tool)); }; // 0 idle, 1 held, 2 placed
        std::snprintf(line, sizeof line, "gas=%d pan=%d butter=%.2f eggs=%d flour=%d batter=%d bowl=%d next=%d",
                      k->isGasOn() ? 1 : 0, state(Item::FryPan), k->meltProgress(), k->eggsBroken(),
                      k->look(Item::BowlFlour).opacity, k->mixProgress(), state(Item::Bowl),
                      k->look(Item::NextButton).visible ? 1 : 0);
        if (_last != line) report(line);
        _last = line;
    }
    void report(const std::string& line) {
        std::printf("%.2f %s\n", Director::getInstance().getTotalTime(), line.c_str());
        std::fflush(stdout);
    }

    WindowOptions _options;
    std::string _last;
    bool _inOven = false;
};

} // namespace

int main(int argc, char** argv) {
    WindowOptions options;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--cake") && i + 1 < argc) options.cake = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--screenshot") && i + 1 < argc) options.screenshot = argv[++i];
        else if (!std::strcmp(argv[i], "--quit-after-oven")) options.quitAfterOven = true;
        else {
            std::fprintf(stderr, "usage: kitchen_window [--cake N] [--screenshot FILE] [--quit-after-oven]\n");
            return 2;
        }
    }
    if (options.cake < 1 || options.cake > 3) {
        std::fprintf(stderr, "kitchen_window: the cake is 1, 2 or 3\n");
        return 2;
    }
    std::signal(SIGUSR1, onSignal);
    PlatformOptions platform;
    if (!installDesktopPlatform(platform)) {
        std::fprintf(stderr, "kitchen_window: could not open the game window\n");
        return 1;
    }
    KitchenApp app(options);
    return runMainLoop(app);
}
