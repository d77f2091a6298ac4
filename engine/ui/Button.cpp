/*
 * Keeps three sprites centred on one another and shows one at a time, chosen from the enabled,
 * bright and highlighted flags. Each image load goes through loadInto and then layoutRenderers,
 * which ends in onPressStateChanged, so a new image takes part in the choice at once. Only the
 * normal image sets the content size, and a size of zero makes the button refuse touches.
 */
#include "engine/ui/Button.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/TextureCache.h"

namespace engine {
namespace ui {

Button* Button::create() {
    auto* button = new Button();
    button->init();
    button->autorelease();
    return button;
}

Button* Button::create(const std::string& normal, const std::string& selected, const std::string& disabled,
                       TextureResType texType) {
    Button* button = create();
    button->loadTextures(normal, selected, disabled, texType);
    return button;
}

bool Button::init() {
    Widget::init();
    setTouchEnabled(true);
    _normal = Sprite::create();
    _pressed = Sprite::create();
    _disabled = Sprite::create();
    Node::addChild(_normal, -2);
    Node::addChild(_pressed, -1);
    Node::addChild(_disabled, -1);
    onPressStateChanged();
    return true;
}

void Button::loadInto(Sprite* renderer, const std::string& file, TextureResType texType) {
    if (file.empty()) return;
    if (texType == TextureResType::PLIST)
        log("button image %s: sprite sheets are not used, loading the file", file.c_str());
    // Returning here, as for an empty name, leaves the sprite with whatever texture it had.
    if (!TextureCache::getInstance().addImage(file)) return; // logged by the cache
    renderer->setTexture(file);
}

void Button::loadTextures(const std::string& normal, const std::string& selected, const std::string& disabled,
                          TextureResType texType) {
    loadTextureNormal(normal, texType);
    loadTexturePressed(selected, texType);
    loadTextureDisabled(disabled, texType);
}

void Button::loadTextureNormal(const std::string& file, TextureResType texType) {
    loadInto(_normal, file, texType);
    // The size must be set before layoutRenderers, which centres on it: a 100 x 40 image puts all
    // three sprites at (50, 20).
    setContentSize(_normal->hasTexture() ? _normal->getContentSize() : Size::ZERO);
    layoutRenderers();
}

void Button::loadTexturePressed(const std::string& file, TextureResType texType) {
    loadInto(_pressed, file, texType);
    layoutRenderers();
}

void Button::loadTextureDisabled(const std::string& file, TextureResType texType) {
    loadInto(_disabled, file, texType);
    layoutRenderers();
}

void Button::layoutRenderers() {
    const Vec2 centre(_contentSize.width / 2.f, _contentSize.height / 2.f);
    for (Sprite* s : {_normal, _pressed, _disabled}) s->setPosition(centre);
    onPressStateChanged();
}

Sprite* Button::getShownRenderer() const {
    if (_disabled->isVisible()) return _disabled;
    if (_pressed->isVisible()) return _pressed;
    return _normal->isVisible() ? _normal : nullptr;
}

bool Button::onTouchBegan(Touch* touch, Event* event) {
    if (_contentSize.width <= 0.f || _contentSize.height <= 0.f) return false;
    return Widget::onTouchBegan(touch, event);
}

void Button::onPressStateChanged() {
    // The sprites are null until init has made them, so a state change before that has nothing to
    // show.
    if (!_normal) return;
    const bool disabledLook = !_enabled || !_bright;
    // The disabled look rules out the pressed one, and with it the zoom.
    const bool pressedLook = !disabledLook && _highlighted;
    Sprite* shown = _normal;
    if (disabledLook && _disabled->hasTexture()) shown = _disabled;
    else if (pressedLook && _pressed->hasTexture()) shown = _pressed;
    for (Sprite* s : {_normal, _pressed, _disabled}) s->setVisible(s == shown);

    const bool zoom = pressedLook && _pressedActionEnabled;
    // Acting only on a change keeps repeated calls from restarting the action. The default zoom
    // scale of 0.1 gives a target of 1.1, and all three sprites get it so that swapping the shown
    // one causes no jump in size.
    if (zoom != _zoomed) {
        _zoomed = zoom;
        const float target = zoom ? 1.f + _zoomScale : 1.f;
        for (Sprite* s : {_normal, _pressed, _disabled}) {
            s->stopAllActions();
            // Outside a running scene the scale is set directly instead of being left to an
            // action.
            if (isRunning()) s->runAction(ScaleTo::create(kZoomDuration, target));
            else s->setScale(target);
        }
    }
}

} // namespace ui
} // namespace engine
