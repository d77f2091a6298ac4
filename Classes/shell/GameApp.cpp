#include "shell/GameApp.h"

#include "bridge/NativeInterface.h"
#include "engine/Engine.h"
#include "front/Splash.h"
#include "shell/GameState.h"

#include <string>
#include <vector>

// The cake selection plugs itself into the main menu's play button once it is part of the game.
#if __has_include("workshop/CakeSelection.h")
#include "toolkit/SceneRoutes.h"
#include "workshop/CakeSelection.h"
#define TOVANELLE_HAVE_CAKE_SELECTION 1
#endif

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

bool GameApp::applicationDidFinishLaunching() {
    NativeInterface::PluginsInit();

    Director& director = Director::getInstance();
    GLView* view = director.getOpenGLView();
    if (!view) {
        view = GLView::createWithTitle("Tovanelle");
        director.setOpenGLView(view);
    }
    director.setDisplayStats(false);
    director.setAnimationInterval(1.0f / 60.0f);

    const Size win = director.getWinSize();
    log("winSize=%f,%f", win.width, win.height);
    const bool landscape = win.width > win.height;
    if (view) {
        if (landscape) view->setDesignResolutionSize(1024.f, 768.f, ResolutionPolicy::EXACT_FIT);
        else view->setDesignResolutionSize(768.f, 1024.f, ResolutionPolicy::EXACT_FIT);
    }

    Settings& settings = Settings::getInstance();
    settings.setFloatForKey("ScaleRatio", 1.0f);
    settings.flush();
    if (!settings.getBoolForKey("IasAppLoadeFirstTime", false)) {
        settings.setBoolForKey("IasAppLoadeFirstTime", true);
        settings.flush();
        settings.setIntegerForKey("TotaleCoins", 0);
        settings.flush();
    }

    if (!landscape) gameState().edgeOffset = 168.0f;
    gameState().tallLayout = true;

    // The host's cache first, so what the splash has the host unpack wins over the packaged files.
    FileUtils& files = FileUtils::getInstance();
    std::vector<std::string> paths;
    paths.push_back(NativeInterface::cachePath());
    paths.push_back(NativeInterface::cachePath() + "/Resources/");
    paths.push_back(files.getWritablePath() + "Resources/");
    files.setSearchPaths(paths);

#ifdef TOVANELLE_HAVE_CAKE_SELECTION
    setCakeSelectionSceneFactory([] { return CakeSelection::createScene(); });
#endif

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
    return slot().get();
}

GameApp* GameAppOwner::get() { return slot().get(); }

void GameAppOwner::destroy() { slot().reset(); }

GameApp* gameAppMain() {
    logTagged("D", "main", "starting Tovanelle");
    return GameAppOwner::create();
}
