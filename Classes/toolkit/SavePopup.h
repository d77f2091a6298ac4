// The "saved" notice a save opens over the scene: a dark overlay, the board and a close button. While
// it is a child of the scene's layer (tag 5000) the toolbar and the scenes that check for it ignore
// input. Closing fades it out in 0.1 s and removes it.
#pragma once

#include "engine/Engine.h"

class SavePopup : public engine::Layer {
public:
    static SavePopup* create();
    bool init() override;

    void onClosePressed(engine::Ref* sender);
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);

    static constexpr int kCloseButtonTag = 2;

    engine::Sprite* overlaySprite = nullptr;
    engine::Sprite* board = nullptr;
    engine::MenuItemImage* closeButton = nullptr;
    engine::Menu* closeMenu = nullptr;

protected:
    SavePopup() = default;

private:
    engine::Vec2 _touchPoint;
};
