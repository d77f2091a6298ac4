// The oven scene: build, the three taps (open the door, close it, turn the dial), baking and the way
// on to the decorating table.
#include "workshop/Oven.h"

#include "bridge/NativeInterface.h"
#include "shell/GameState.h"
#include "toolkit/DesignUnits.h"
#include "cakes/Cakes.h"
#include "toolkit/CustomActions.h"
#include "toolkit/LayerFactory.h"
#include "toolkit/NodeHelpers.h"
#include "toolkit/SceneRoutes.h"
#include "toolkit/ScenePictures.h"
#include "toolkit/Snapshot.h"
#include "workshop/CreamTable.h"
#include "toolkit/Sounds.h"

#include <cstdio>
#include <new>

using namespace engine;

namespace {

const Vec2 kParking(100000.f, 100000.f);

// Hint points, where the hand's fingertip touches what is to be tapped: the closed door, the open
// door, the dial's lower right (the hand hangs below it and leaves the dial in view).
const Vec2 kHintClosedDoor(364.f, 377.f);
const Vec2 kHintOpenDoor(396.f, 145.f);
const Vec2 kHintDial(662.f, 590.f);
// A child who has done nothing for this long is shown the next button.
constexpr float kNudgeSeconds = 8.0f;

Vec2 design(float x, float y) { return Vec2(designX(x), designY(y)); }
Vec2 design(const Vec2& p) { return design(p.x, p.y); }

void playEffect(const char* file) { AudioEngine::playEffect(file, false, 1.0f, 0.0f, 1.0f); }

} // namespace

Scene* Oven::createScene() { return sceneWith(create()); }

Oven* Oven::create() { return initialised(new (std::nothrow) Oven()); }

bool Oven::init() {
    // 1. Base layer and the analytics screen name.
    if (!Layer::init()) return false;
    NativeInterface::GASetScreen("Tovanelle : OwenView");
    _cake = &chosenCake();

    // 2. Touch, and input back on: the batter kitchen's next button switched it off.
    listenToTouches(this, &Oven::onTouchBegan, &Oven::onTouchMoved, &Oven::onTouchEnded);
    getEventDispatcher().setEnabled(true);

    // 3. The spoken prompt, played out in full.
    playEffect("Allow it to bake in the oven.mp3");

    // 4. The toolbar, as in the batter kitchen.
    if (!_toolbar.build(this, toolbarFor(this, &Oven::onSharePressed, &Oven::onSavePressed))) return false;

    // 5. The oven, the tray and the chosen cake's mould.
    buildItems();

    // 6. The first hint: the hand blinks on the closed door.
    scheduleHint(kHintClosedDoor, 0.2f);

    prepareScene(ScenePictures::Decorating); // where next leads

    // 7. The tall-screen squeeze.
    if (gameState().tallLayout) setScaleY(0.75f);
    return true;
}

void Oven::buildItems() {
    _background = createSprite(this, "cm_bg.png", design(384.f, 512.f), 0, 0);

    _nextButton = createSprite(this, "btn_next.png", design(696.f, 953.f + gameState().edgeOffset), 0, 120);
    _nextButton->setVisible(false);
    _nextButton->runAction(
        RepeatForever::create(Sequence::create(ScaleTo::create(0.3f, 1.1f), ScaleTo::create(0.3f, 1.0f))));

    _hintHand = createSprite(this, "hand.png", kParking, 0, 110);
    _oven = createSprite(this, "cm_owen.png", design(383.5f, 478.f), 0, 0);
    _timerDial = createSprite(this, "cm_oven_btn.png", design(642.f, 617.f), 0, 0);

    _timerBar = ProgressTimer::create(Sprite::create("cm_oven_bar.png"));
    _timerBar->setType(ProgressTimer::Type::BAR);
    _timerBar->setMidpoint(Vec2(0.f, 0.5f));
    _timerBar->setBarChangeRate(Vec2(1.f, 0.f));
    _timerBar->setPercentage(0.f);
    _timerBar->setPosition(design(406.6f, 614.97f));
    addChild(_timerBar, 0);

    _ovenDoorOpen = createSprite(this, "cm_oven_open.png", design(383.f, 168.5f), 0, 10);
    _ovenDoorOpen->setVisible(false);
    _ovenDoorClosed = createSprite(this, "cm_oven_closed.png", design(382.5f, 369.5f), 0, 10);

    // The tray waits to the right of the screen, a little enlarged; the closed door covers it once
    // it is inside.
    _tray = createSprite(this, "cm_owen_tray.png", design(1147.f, 331.5f), 0, 5);
    _tray->setScale(1.2f);

    const CakeSpec::MouldArt& art = _cake->mould;
    _mould = createSprite(_tray, art.mould, design(art.trayAt), 0, 80);
    _mouldPaste = createSprite(_tray, art.paste, design(art.trayAt), 0, 81);
    _mouldPaste->setOpacity(255);
    _bakedCake = createSprite(_tray, art.baked, design(art.bakedAt), 0, 81);
    _bakedCake->setOpacity(0);
    _mouldFront = createSprite(_tray, art.front, design(art.trayAt), 0, 83);
}

void Oven::showHint(Vec2 point) {
    _hintHand->setPosition(point);
    _hintHand->runAction(
        RepeatForever::create(Sequence::create(FadeIn::create(0.1f), DelayTime::create(0.1f), FadeOut::create(0.1f))));
}

void Oven::scheduleHint(Vec2 point, float delay) {
    // Keyed "showHint": while one is pending, a newer one keeps the pending one's time and point.
    const Vec2 at = design(point);
    scheduleOnce([this, at](float) { showHint(at); }, delay, "showHint");
}

void Oven::hideHand() {
    // A hint still waiting belongs to the step just done: it never shows.
    unschedule("showHint");
    _hintHand->stopAllActions();
    _hintHand->setOpacity(0);
}

void Oven::readyAfter(Sprite* item, TapState& state, float delay) {
    // Run by the item itself: stopping the item's actions cancels it.
    item->runAction(Sequence::create(DelayTime::create(delay), CallFunc::create([&state] { state = TapState::Ready; })));
}

bool Oven::isHit(const Sprite* sprite) const { return sprite->getBoundingBox().containsPoint(_touchPoint); }

bool Oven::onTouchBegan(Touch* touch, Event*) {
    _touchPoint = convertTouchToNodeSpace(touch);
    // No covering-popup guard here: the oven reacts even while the saved-picture popup is up.
    if (_nextOffered && isHit(_nextButton)) goToDecorating();
    // Each step leaves the next item not yet ready, so one tap starts at most one step.
    if (isHit(_ovenDoorClosed) && _closedDoor == TapState::Ready) openDoor();
    if (isHit(_ovenDoorOpen) && _openDoor == TapState::Ready) closeDoor();
    if (isHit(_timerDial) && _dial == TapState::Ready) bake();
    return true;
}

void Oven::onTouchMoved(Touch* touch, Event*) { _touchPoint = convertTouchToNodeSpace(touch); }

void Oven::onTouchEnded(Touch* touch, Event*) {
    _touchPoint = convertTouchToNodeSpace(touch);
    logDebug("Vec2(%.0f,%.0f)", _touchPoint.x, _touchPoint.y);
}

void Oven::openDoor() {
    playEffect("oven_open.mp3");
    hideHand();
    _closedDoor = TapState::Done;
    _ovenDoorClosed->setVisible(false);
    _ovenDoorOpen->setVisible(true);
    // The open door takes its tap once the tray is in.
    readyAfter(_ovenDoorOpen, _openDoor, 1.0f);
    _tray->runAction(Sequence::create(DelayTime::create(0.2f),
                                      EaseSineOut::create(MoveBy::create(0.5f, Vec2(designX(-768.f), 0.f))),
                                      ScaleTo::create(0.2f, 1.0f)));
    scheduleHint(kHintOpenDoor, 1.0f);
}

void Oven::closeDoor() {
    playEffect("oven_close.mp3");
    hideHand();
    _ovenDoorClosed->setVisible(true);
    _ovenDoorOpen->setVisible(false);
    _openDoor = TapState::Done;
    readyAfter(_timerDial, _dial, 0.2f);
    scheduleHint(kHintDial, 0.3f);
}

void Oven::bake() {
    playEffect("dial.mp3");
    hideHand();
    _dial = TapState::Done;
    _timerDial->runAction(
        Sequence::create(RotateTo::create(0.5f, 92.f), DelayTime::create(0.2f), RotateTo::create(6.0f, 0.f)));
    _timerBar->runAction(
        Sequence::create(DelayTime::create(0.5f), DelayTime::create(0.2f), ProgressFromTo::create(6.0f, 0.f, 100.f)));
    runAction(Sequence::create(DelayTime::create(0.5f), DelayTime::create(0.2f),
                               SoundAction::create("oven_timer_set.mp3", 3.0f, 0),
                               SoundAction::create("oven_timer_set.mp3", 3.0f, 0)));

    _mouldPaste->runAction(Sequence::create(DelayTime::create(0.7f), FadeOut::create(6.0f)));
    _bakedCake->runAction(Sequence::create(DelayTime::create(0.7f), FadeIn::create(6.0f)));
    // The top middle of the baked cake, in the tray's coordinates, taken now.
    const Vec2 flameAt = _bakedCake->getPosition() + Vec2(0.f, _bakedCake->getContentSize().height / 2.f);
    scheduleOnce([this, flameAt](float) { showFlame(flameAt); }, 6.5f, "showFlame");

    // The door opens on the baked cake.
    _ovenDoorOpen->runAction(Sequence::create(DelayTime::create(6.8f), Show::create()));
    _ovenDoorClosed->runAction(Sequence::create(DelayTime::create(6.8f), Hide::create()));
}

void Oven::showFlame(Vec2 point) {
    playEffect("oven_ready.mp3");
    playEffect("Oh Well the base is ready.mp3");
    _nextButton->runAction(
        Sequence::create(DelayTime::create(1.0f), Show::create(), CallFunc::create([this] { _nextOffered = true; })));
    scheduleOnce(&Oven::showStars, 1.0f);
    // The next button only pulses; a child who waits 8 s is shown it.
    scheduleOnce([this](float) { showHint(_nextButton->getPosition()); }, 1.0f + kNudgeSeconds, "showHint");
    addParticle(_tray, _cake->mould.flame.c_str(), point, false, false, 10);
}

void Oven::showStars(float) {
    playEffect("particle.mp3");
    ParticleSystemQuad* stars = addParticle(this, "starParticle1.plist", design(384.f, 512.f), false, true, 9999);
    if (!stars) return;
    const Size win = Director::getInstance().getWinSize();
    stars->setScale(win.width / (win.height > win.width ? 768.f : 1024.f));
}

void Oven::goToDecorating() {
    playClick();
    leaveSceneByButton();
    Scene* next = CreamTable::createScene();
    if (!next) {
        // Stay here with input on rather than strand the player in a scene that takes no touch.
        log("%s", "Oven: the decorating scene could not be built");
        getEventDispatcher().setEnabled(true);
        return;
    }
    Director::getInstance().replaceScene(next);
}


void Oven::takePicture(SnapshotKind kind) {
    // The picture shows the oven without the toolbar and without the pointing hand, as the kitchen's
    // does; the next button stays in it.
    SnapshotSpec spec = workshopShot(SnapshotClass::Oven, this, _toolbar);
    spec.controls.push_back(_hintHand);
    takeSnapshot(spec, kind);
}

void Oven::onSharePressed(Ref*) { takePicture(SnapshotKind::Share); }
void Oven::onSavePressed(Ref*) { takePicture(SnapshotKind::Save); }
