// The splash: the first scene. It shows the splash picture with a "Loading..." caption, asks the host
// to unpack the resource archive 1.5 s after it is built, checks every frame whether the host has
// reported the archive unpacked, and 0.2 s after that report replaces itself with the main menu.
#pragma once

#include "engine/nodes/Scene.h"

#include <string>

class Splash : public engine::Layer {
public:
    // A new scene holding a built splash (an empty scene if the build fails).
    static engine::Scene* createScene();

    [[nodiscard]] bool init() override;

    // The resource archive's password: a setting whose default is the one the shipped archive uses.
    static std::string archivePassword();

    // The last touch, in the layer's coordinates (touches do nothing else here).
    engine::Vec2 touchPoint() const { return _touchPoint; }

protected:
    Splash() = default;

private:
    // Every frame: whether the host has reported the archive unpacked.
    void update(float dt) override;
    // Asks the host to unpack the resource archive.
    void askToUnpack(float dt);
    // Replaces the running scene with the main menu, without a transition.
    void goToMainMenu(float dt);

    engine::Vec2 _touchPoint;
};
