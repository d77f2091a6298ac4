// Plays the decorating table in a real desktop window, the way a player meets it after the oven: the
// game starts as usual and goes straight to the table of the chosen cake. For trying the scene by
// hand (or with xdotool under a virtual display) while the scenes before it are being built.
//
//   decor_try [--cake 1|2|3] [--writable DIR]
//
// Run it from the source tree (the packaged resources are the Resources folder of the working
// directory).
#include "engine/Engine.h"
#include "shell/GameApp.h"
#include "shell/GameState.h"
#include "cakes/Cakes.h"
#include "workshop/CreamTable.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    int cake = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--cake") == 0 && i + 1 < argc) {
            cake = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--writable") == 0 && i + 1 < argc) {
            engine::FileUtils::getInstance().setWritablePath(std::string(argv[++i]) + "/");
        } else {
            std::fprintf(stderr, "usage: decor_try [--cake 1|2|3] [--writable DIR]\n");
            return 2;
        }
    }
    if (cake < 1 || cake > 3) {
        std::fprintf(stderr, "decor_try: the cake is 1, 2 or 3\n");
        return 2;
    }
    engine::PlatformOptions platform;
    if (!engine::installDesktopPlatform(platform)) {
        std::fprintf(stderr, "decor_try: could not open the game window\n");
        return 1;
    }
    GameApp* app = gameAppMain();
    // Once the game has launched, the chosen cake goes straight onto the decorating table.
    engine::Director::getInstance().getScheduler().performFunctionInMainThread([cake] {
        gameState().cake = cakeKind(cake);
        engine::Director::getInstance().replaceScene(CreamTable::createScene());
    });
    const int rc = engine::runMainLoop(*app);
    GameAppOwner::destroy();
    return rc;
}
