#include "WaitingScene.h"

#include "shell/GameState.h"
#include "toolkit/DesignUnits.h"
#include "toolkit/LayerFactory.h"
#include "toolkit/NodeHelpers.h"
#include "toolkit/ScenePictures.h"
#include "workshop/CakeSelection.h"

#include <emscripten.h>

#include <new>

namespace web {
namespace {

bool g_restReady = false;
bool g_waiting = false;

// JavaScript, not C++: clang-format would break it.
// clang-format off
EM_JS(void, pageRestWanted, (), { Module.tovanelleHost.restWanted(); });
// clang-format on

} // namespace

bool restOfFilesReady() { return g_restReady; }
void setRestOfFilesReady() { g_restReady = true; }
bool waitingForRestOfFiles() { return g_waiting && !g_restReady; }

engine::Scene* cakeSelectionWhenReady() {
    if (restOfFilesReady()) return CakeSelection::createScene();
    engine::log("web: the cake selection's files are still on their way: waiting for them");
    return WaitingScene::createScene();
}

engine::Scene* WaitingScene::createScene() { return sceneWith(initialised(new (std::nothrow) WaitingScene())); }

bool WaitingScene::init() {
    if (!Layer::init()) return false;
    // The splash's picture ships with the page: it is there whatever has not arrived yet.
    const engine::Size win = engine::Director::getInstance().getWinSize();
    engine::Sprite* picture = createSprite(this, "splash_screen_android.png",
                                           engine::Vec2(win.width * 0.5f, win.height * 0.5f), Node::INVALID_TAG, 0);
    picture->setScale(designX(1), designY(1));
    if (gameState().tallLayout) setScaleY(0.75f);
    scheduleUpdate();
    g_waiting = true;
    pageRestWanted();
    return true;
}

void WaitingScene::update(float) {
    if (_leaving || !restOfFilesReady()) return;
    // Not while the menu's fade into this scene still runs: the fade would lose its way.
    engine::Director& director = engine::Director::getInstance();
    if (director.getRunningScene() != getParent()) return;
    _leaving = true;
    g_waiting = false;
    prepareScene(ScenePictures::CakeSelection);
    if (engine::Scene* next = CakeSelection::createScene())
        director.replaceScene(engine::TransitionFade::create(0.5f, next));
}

} // namespace web
