/*
 * Starts the game and owns the one application object. Launching tidies leftover files, sets up
 * the view, settings, layout values and search paths, and then runs the splash. The order matters
 * because the scenes read the layout values and look up their pictures while they are being built.
 * GameAppOwner keeps the instance in a single static slot, which gameAppMain fills.
 */
#include "shell/GameApp.h"

#include "bridge/NativeInterface.h"
#include "cakes/Cakes.h"
#include "engine/Engine.h"
#include "engine/base/TempFiles.h"
#include "front/Splash.h"
#include "shell/GameState.h"
#include "toolkit/SceneRoutes.h"
#include "workshop/CakeSelection.h"

#include <string>
#include <vector>


using namespace engine;

void GameApp::initGLContextAttrs() {
    GLContextAttrs attrs;
    attrs.redBits = 8;
    attrs.greenBits = 8;
    attrs.blueBits = 8;
    attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    attrs.multisamplingCount = 0;
    GLView::setGLContextAttrs(attrs);
}

namespace {

// Saves killed half-way leave their temporaries in the writable folder; the finished files are the
// game's pictures and its settings store (with the copies of unreadable settings kept aside).
bool isLeftOverTemporary(const std::string& name) {
    const std::string target = atomicWriteTarget(name);
    if (target.empty()) return false;
    for (const char* file : {"my_image.jpg", "my_cake.png", "my_cakemacker.png"})
        if (target == file) return true;
    const std::string& store = Settings::getInstance().getFilePath();
    // Keeps what follows the last slash. Without a slash, rfind gives npos, and npos + 1 wraps to
    // 0, so the whole path is taken as the name.
    const std::string settings = store.substr(store.rfind('/') + 1);
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    return target == settings || target.rfind(settings + ".unreadable-", 0) == 0;
}

} // namespace

void keepGameSettings() {
    Settings::getInstance().keepKeys(
        {"IasAppLoadeFirstTime", "TotaleCoins", "ScaleRatio", "ArchivePassword", "MoreGamesLink"});
}

bool GameApp::applicationDidFinishLaunching() {
    keepGameSettings();
    removeStaleTempFiles(FileUtils::getInstance().getWritablePath(), isLeftOverTemporary);
    NativeInterface::PluginsInit();

    Director& director = Director::getInstance();
    GLView* view = director.getOpenGLView();
    // A view that already exists is used as it is.
    if (!view) {
        view = GLView::createWithTitle("Tovanelle");
        director.setOpenGLView(view);
    }
    director.setDisplayStats(false);
    director.setAnimationInterval(1.0f / 60.0f);

    const Size win = director.getWinSize();
    log("winSize=%f,%f", win.width, win.height);
    // Decided from the size before the design resolution replaces it: 1080 by 1920 is portrait and
    // gets 768 by 1024. A square window counts as portrait.
    const bool landscape = win.width > win.height;
    if (view) {
        if (landscape) view->setDesignResolutionSize(1024.f, 768.f, ResolutionPolicy::EXACT_FIT);
        else view->setDesignResolutionSize(768.f, 1024.f, ResolutionPolicy::EXACT_FIT);
    }

    Settings& settings = Settings::getInstance();
    settings.setFloatForKey("ScaleRatio", 1.0f);
    settings.flush();
    // The flag reads false until it is first stored, so the coins are zeroed on the first launch
    // only.
    if (!settings.getBoolForKey("IasAppLoadeFirstTime", false)) {
        settings.setBoolForKey("IasAppLoadeFirstTime", true);
        settings.flush();
        settings.setIntegerForKey("TotaleCoins", 0);
        settings.flush();
    }

    // Set before the splash is built, as the splash and the menu read it in init. Landscape keeps
    // the default.
    if (!landscape) gameState().edgeOffset = 168.0f;
    gameState().tallLayout = true;

    // The host's cache first, so what the splash has the host unpack wins over the packaged files.
    FileUtils& files = FileUtils::getInstance();
    std::vector<std::string> paths;
    paths.push_back(NativeInterface::cachePath());
    paths.push_back(NativeInterface::cachePath() + "/Resources/");
    paths.push_back(files.getWritablePath() + "Resources/");
    // Last in the list, so it supplies only files that the folders before it lack.
    if (!cakeArtFolder().empty()) paths.push_back(cakeArtFolder()); // a developer's cakes, beside their description
    files.setSearchPaths(paths);

    // Where the main menu's play button leads.
    setCakeSelectionSceneFactory([] { return CakeSelection::createScene(); });

    director.runWithScene(Splash::createScene());
    return true;
}

void GameApp::applicationDidEnterBackground() { Director::getInstance().stopAnimation(); }

void GameApp::applicationWillEnterForeground() { Director::getInstance().startAnimation(); }

std::unique_ptr<GameApp>& GameAppOwner::slot() {
    static std::unique_ptr<GameApp> app;
    return app;
}

GameApp* GameAppOwner::create() {
    // The old instance goes first: the engine keeps one application per process.
    slot().reset();
    slot() = std::make_unique<GameApp>();
    // The slot keeps ownership, so callers must not delete the pointer, and it dies with the next
    // create or destroy.
    return slot().get();
}

// Null before create and after destroy.
GameApp* GameAppOwner::get() { return slot().get(); }

void GameAppOwner::destroy() { slot().reset(); }

GameApp* gameAppMain() {
    logTagged("D", "main", "starting Tovanelle");
    return GameAppOwner::create();
}
