// Motion: a named "moving" state for an item whose moves a scene runs through it. The scene asks
// isMoving() instead of counting the actions that happen to run on the node; the moves themselves are
// stepped exactly as they would be on their own (same steps, same end frame), so nothing on the
// screen changes by being tracked.
//
//     _fryPan->runAction(_panMotion.track(MoveTo::create(0.5f, home)));
//     if (!_panMotion.isMoving()) ... // the pan may be picked up
//
// A tracked move stops counting when it ends, when it is stopped, and when its node goes.
//
// Depends on the engine (actions).
#pragma once

#include "engine/Engine.h"

#include <memory>

class Motion {
public:
    Motion() = default;
    Motion(const Motion&) = delete;
    Motion& operator=(const Motion&) = delete;

    // Whether one of the moves run through track() is still running.
    bool isMoving() const { return *_running > 0; }
    // `move`, counted while it runs; run the returned action on the item in its place.
    engine::Action* track(engine::FiniteTimeAction* move);

private:
    // Shared with the running moves: a move may outlive the scene that counts it.
    std::shared_ptr<int> _running = std::make_shared<int>(0);
};
