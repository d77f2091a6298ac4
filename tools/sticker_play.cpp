// Plays the sticker table in a real desktop window, for trying it by hand or with xdotool under a
// virtual display: the game starts as the launcher starts it, then goes straight to the sticker table
// of the chosen cake with a decorated cake (the cream table's picture made from the game's own
// decoratives). Saving puts the picture in the user's pictures folder, as in the game.
//
//   sticker_play [--cake 1|2|3] [--writable DIR] [--cache DIR]
#include "Pictures.h"

#include "DesktopHost.h"
#include "engine/platform/Platform.h"
#include "shell/GameApp.h"
#include "shell/GameState.h"
#include "cakes/Cakes.h"
#include "workshop/StickerTable.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    int cake = 1;
    std::string writable, cache;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--cake")) cake = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--writable")) writable = argv[i + 1];
        else if (!std::strcmp(argv[i], "--cache")) cache = argv[i + 1];
    }
    if (cake < 1 || cake > 3) cake = 1;
    const std::string tmp = std::filesystem::temp_directory_path().string();
    if (writable.empty()) writable = tmp + "/sticker-play-writable";
    if (cache.empty()) cache = tmp + "/sticker-play-cache";
    std::filesystem::create_directories(writable);
    std::filesystem::create_directories(cache);

    engine::FileUtils& files = engine::FileUtils::getInstance();
    files.setDefaultResourceRootPath(TOVANELLE_RESOURCES_DIR);
    files.setWritablePath(writable + "/");
    desktop::DesktopHostConfig config;
    config.cacheDir = cache;
    config.writableDir = writable + "/";
    NativeInterface::setHostPort(std::make_unique<desktop::DesktopHost>(config));
    if (!engine::installDesktopPlatform(engine::PlatformOptions())) {
        std::fprintf(stderr, "sticker_play: could not open the game window\n");
        return 1;
    }
    GameApp* app = gameAppMain();
    // First frame: the sticker table in place of the splash.
    engine::Director::getInstance().getScheduler().performFunctionInMainThread([cake, writable] {
        gameState().cake = cakeKind(cake);
        sticker_test::writeDecorFixture(writable + "/my_cakemacker.png", cakeSpec(cakeKind(cake)).stickerTable.decorAt,
                                        cake);
        engine::Director::getInstance().replaceScene(::StickerTable::createScene());
    });
    const int rc = engine::runMainLoop(*app);
    NativeInterface::setHostPort(nullptr);
    GameAppOwner::destroy();
    return rc;
}
