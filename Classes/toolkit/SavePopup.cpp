/*
 * Shows the result of a save as a layer that is built whole at once and revealed when the result
 * is known. The outcome chosen at creation decides in init() which board is loaded and whether
 * board and button are visible. A pending notice waits for showOutcome(); closing ends in the
 * layer removing itself.
 */
#include "toolkit/SavePopup.h"

#include "bridge/NativeInterface.h"
#include "shell/GameState.h"
#include "toolkit/DesignUnits.h"
#include "toolkit/LayerFactory.h"
#include "toolkit/NodeHelpers.h"
#include "toolkit/Sounds.h"

#include <new>

using namespace engine;

SavePopup* SavePopup::create(Outcome outcome) {
    SavePopup* popup = new (std::nothrow) SavePopup();
    // Must be set before initialised() runs init(), which reads it.
    if (popup) popup->_outcome = outcome;
    return initialised(popup);
}

bool SavePopup::init() {
    if (!Layer::init()) return false;
    NativeInterface::GASetScreen("Tovanelle : SavePopup");
    // Closing fades the whole notice, so the layer passes its opacity on.
    setCascadeOpacityEnabled(true);

    const Size win = Director::getInstance().getWinSize();
    // One factor for both axes, so the pictures keep their proportions.
    const float fy = designY(1);
    _overlaySprite = createSprite(this, "overlay.png", Vec2(win.width * 0.5f, win.height * 0.5f), 0, 0);
    _overlaySprite->setScale(fy);
    _board = createSprite(this, _outcome == Outcome::NotSaved ? kNotSavedBoard : kSavedBoard, Vec2(384.5f, 523.f), 0, 1);
    _board->setScale(fy);

    _closeButton = MenuItemImage::create("btn_close.png", "btn_close.png",
                                         [this](Ref* sender) { onClosePressed(sender); });
    _closeButton->setPosition(Vec2(designX(379.5f), designY(431.5f)));
    _closeButton->setScale(fy);
    _closeButton->setCascadeOpacityEnabled(true);
    _closeMenu = Menu::create(_closeButton);
    // With the menu at the origin, the button's position counts from the layer's own corner.
    _closeMenu->setPosition(Vec2::ZERO);
    _closeMenu->setCascadeOpacityEnabled(true);
    addChild(_closeMenu, 3);

    listenToTouches(this, &SavePopup::onTouchBegan);
    getEventDispatcher().setEnabled(true);
    // Hidden rather than left out: showOutcome() uses both nodes without a null check.
    if (_outcome == Outcome::Pending) {
        _board->setVisible(false);
        _closeMenu->setVisible(false);
    }
    return true;
}

void SavePopup::showOutcome(Outcome outcome) {
    // Pending carries no result to show, so a board already revealed stays as it is.
    if (outcome == Outcome::Pending) return;
    _outcome = outcome;
    _board->setTexture(outcome == Outcome::NotSaved ? kNotSavedBoard : kSavedBoard);
    _board->setVisible(true);
    _closeMenu->setVisible(true);
}

bool SavePopup::onTouchBegan(Touch* touch, Event*) {
    _touchPoint = convertTouchToNodeSpace(touch);
    return true;
}

void SavePopup::onClosePressed(Ref*) {
    // One close per notice: a second press while it fades out does nothing.
    _closing = true;
    _closeButton->setEnabled(false);
    playClick();
    // The parent lets go of the layer after the fade, so a plain pointer to the notice must not be
    // used beyond that.
    runAction(Sequence::create(FadeOut::create(0.1f), RemoveSelf::create(), nullptr));
}
