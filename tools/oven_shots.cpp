// Plays one cake through the oven headless with real drawing, the way a player would tap it, and saves
// a picture at each stage: oven_<cake>_start.png, _open.png, _baking.png, _baked.png.
//   oven_shots <output folder> [cake 1-3]
#include "GameHarness.h"

#include "shell/GameState.h"
#include "cakes/Cakes.h"
#include "workshop/Oven.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace engine;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output folder> [cake 1-3]\n", argv[0]);
        return 2;
    }
    std::string out = argv[1];
    if (out.back() != '/') out += '/';
    const int cake = argc > 2 ? std::atoi(argv[2]) : 1;

    game_test::GameOptions options;
    options.gl = true;
    game_test::GameHarness game(options);
    harness::Harness& h = game.h();
    if (!h.hasGL()) {
        std::fprintf(stderr, "no GL context\n");
        return 1;
    }
    gameState().cake = cakeKind(cake);
    Director::getInstance().replaceScene(Oven::createScene());
    // Run one frame after the scene change so the layer lookup below has the new scene to search.
    h.step();
    auto* oven = game.layer<Oven>();
    // The taps below dereference these three nodes, so a null one has to end the run here.
    if (!oven || !oven->ovenDoorClosed() || !oven->ovenDoorOpen() || !oven->timerDial()) {
        std::fprintf(stderr, "the oven did not build\n");
        return 1;
    }
    // With output folder "shots" and cake 2, stage "open" is saved as shots/oven_2_open.png. A
    // failed save is printed and the run carries on to the next stage.
    auto shot = [&](const char* stage) {
        const std::string file = out + "oven_" + std::to_string(cake) + "_" + stage + ".png";
        const bool ok = h.screenshot(file);
        std::printf("%s %s\n", ok ? "saved" : "could not save", file.c_str());
    };
    h.advance(0.5);
    shot("start");
    h.tap(oven, oven->ovenDoorClosed()->getPosition());
    h.advance(1.5);
    shot("open");
    // The second door tap goes to the open door's own node, and half a second passes before the
    // timer is tapped.
    h.tap(oven, oven->ovenDoorOpen()->getPosition());
    h.advance(0.5);
    h.tap(oven, oven->timerDial()->getPosition());
    h.advance(3.0);
    shot("baking");
    // Counted from the dial tap, "baking" is taken at 3.0 seconds and "baked" at 3.0 + 5.0 = 8.0.
    h.advance(5.0);
    shot("baked");
    return 0;
}
