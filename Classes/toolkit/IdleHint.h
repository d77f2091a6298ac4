// The pointing hand of the decorating tables for a child who has done nothing useful for a while: after
// 8 s without a useful press the hand taps again and again at where the next step is (an unused
// category, a thumbnail of the open strip, the close button, the next button), as the kitchen's hints
// do. Anything useful sends the hand away and starts the wait again.
//
// A table builds it on its layer, calls `poke` from every press it takes, and `update` every frame
// with the point of its next step (nothing while there is none, e.g. while its input is closed).
//
// Depends on the engine (sprites, actions).
#pragma once

#include "engine/Engine.h"

#include <optional>

class IdleHint {
public:
    static constexpr float kWaitSeconds = 8.f;

    // The hand ("hand.png", its fingertip at the picture's middle) on `layer` at z-order `z`, hidden.
    void build(engine::Layer* layer, int z);
    // Something useful happened: the hand goes and the wait starts again.
    void poke();
    // One frame of `dt` seconds; `target` is the next step's point in the layer, or none (the hand goes
    // and the wait stands still until there is one again).
    void update(float dt, const std::optional<engine::Vec2>& target);

    bool isShowing() const { return _showing; }
    // Where the hand taps while it shows.
    engine::Vec2 target() const { return _target; }
    const engine::Sprite* hand() const { return _hand; }
    engine::Sprite* hand() { return _hand; }

private:
    void show(const engine::Vec2& target);
    void hide();

    engine::Sprite* _hand = nullptr;
    float _idle = 0.f;
    bool _showing = false;
    engine::Vec2 _target;
};
