/*
 * Holds the player on a loading picture while the host unpacks the game's resources. The request
 * goes out on a timer, and the answer comes back through the shared atomic
 * gameState().resourcesUnpacked, which update polls on the game's thread. Taking the report starts
 * the main menu's preparation and a short timer that switches scenes.
 */
#include "front/Splash.h"

#include "bridge/NativeInterface.h"
#include "engine/Engine.h"
#include "engine/nodes/Label.h"
#include "front/MainScreen.h"
#include "shell/GameState.h"
#include "toolkit/DesignUnits.h"
#include "toolkit/LayerFactory.h"
#include "toolkit/NodeHelpers.h"
#include "toolkit/ScenePictures.h"

#include <new>

#ifndef TOVANELLE_ARCHIVE_PASSWORD
#error "the game target defines TOVANELLE_ARCHIVE_PASSWORD"
#endif

using namespace engine;

Scene* Splash::createScene() { return sceneWith(initialised(new (std::nothrow) Splash())); }

// A stored setting wins over the value built into the game, which the build must define or
// compilation stops.
std::string Splash::archivePassword() {
    return Settings::getInstance().getStringForKey("ArchivePassword", TOVANELLE_ARCHIVE_PASSWORD);
}

bool Splash::init() {
    if (!Layer::init()) return false;
    const Size win = Director::getInstance().getWinSize();

    // The splash's own files ship in the packaged resources: nothing is unpacked yet on a first launch.
    Sprite* picture = createSprite(this, "splash_screen_android.png", Vec2(win.width * 0.5f, win.height * 0.5f),
                                   Node::INVALID_TAG, 0);
    // Each axis has its own scale, so the picture may be stretched to suit the window's shape.
    picture->setScale(designX(1), designY(1));

    Label* caption = Label::createWithSystemFont("Loading...", "Arial", 50, Size::ZERO, TextHAlignment::LEFT,
                                                 TextVAlignment::TOP);
    caption->setPosition(Vec2(designX(384), designY(0) - gameState().edgeOffset));
    // The anchor is the middle of the bottom edge, so the caption rises from its y position.
    caption->setAnchorPoint(Vec2(0.5f, 0.f));
    caption->setScale(designY(1));
    caption->setTextColor(Color4B(255, 255, 255, 255));
    addChild(caption, 0);

    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](Touch* touch, Event*) {
        _touchPoint = convertTouchToNodeSpace(touch);
        return true;
    };
    listener->onTouchEnded = [this](Touch* touch, Event*) {
        _touchPoint = convertTouchToNodeSpace(touch);
        logDebug("Vec2(%.0f,%.0f)", _touchPoint.x, _touchPoint.y);
    };
    // The callbacks capture `this`, so the listener is tied to this layer.
    getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, this);

    if (gameState().tallLayout) setScaleY(0.75f);

    scheduleOnce(&Splash::askToUnpack, 1.5f);
    // Polling starts at once, ahead of the request, so a report that is already in is taken too.
    scheduleUpdate();
    return true;
}

void Splash::askToUnpack(float) {
    const std::string password = archivePassword();
    NativeInterface::unzipResources(password.c_str());
}

void Splash::update(float) {
    // The host's thread only ever stores 1; clear it in one step so a report is never lost or doubled.
    int reported = 1;
    if (gameState().resourcesUnpacked.compare_exchange_strong(reported, 0)) {
        prepareScene(ScenePictures::MainMenu); // what it shows is read and decoded meanwhile
        scheduleOnce(&Splash::goToMainMenu, 0.2f);
    }
}

// The menu is built only now, so its music starts at the switch and not during preparation.
void Splash::goToMainMenu(float) { Director::getInstance().replaceScene(MainScreen::createScene()); }
