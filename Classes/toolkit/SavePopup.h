// The "saved" notice a save opens over the scene: a dark overlay, the board and a close button. While
// it is a child of the scene's layer (tag 5000) the toolbar and the scenes that check for it ignore
// input. Closing fades it out in 0.1 s and removes it.
#pragma once

#include "engine/Engine.h"

class SavePopup : public engine::Layer {
public:
    static SavePopup* create();
    [[nodiscard]] bool init() override;

    void onClosePressed(engine::Ref* sender);
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);

    static constexpr int kCloseButtonTag = 2;

    // The nodes (owned by the node tree; missing art is an empty sprite).
    engine::Sprite* overlaySprite() const { return _overlaySprite; }
    engine::Sprite* board() const { return _board; }
    engine::MenuItemImage* closeButton() const { return _closeButton; }
    engine::Menu* closeMenu() const { return _closeMenu; }

protected:
    SavePopup() = default;

private:
    engine::Vec2 _touchPoint;
    engine::Sprite* _overlaySprite = nullptr;
    engine::Sprite* _board = nullptr;
    engine::MenuItemImage* _closeButton = nullptr;
    engine::Menu* _closeMenu = nullptr;
};
