// The application object: the engine calls it for the GL context attributes, once the GL surface is
// ready (display adaptation, first-launch settings, resource search paths, the splash as first scene),
// and when the app goes to the background and comes back.
#pragma once

#include "engine/core/Application.h"

#include <memory>

class GameApp : public engine::Application {
public:
    GameApp() = default;
    ~GameApp() override = default;

    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};

// Holds the one GameApp of the process. Creating a new one destroys the instance it replaces.
class GameAppOwner {
public:
    static GameApp* create();
    static GameApp* get();
    static void destroy();

private:
    static std::unique_ptr<GameApp>& slot();
};

// The native start-up entry the host's glue calls once, before the GL surface exists: one log line,
// then a new GameApp in the owner.
GameApp* gameAppMain();

// Names the game's stored keys to the settings store ("IasAppLoadeFirstTime", "TotaleCoins",
// "ScaleRatio", "ArchivePassword", "MoreGamesLink"), so that a damaged store full of other keys never
// crowds them out of the file. Called before the store is first read.
void keepGameSettings();
