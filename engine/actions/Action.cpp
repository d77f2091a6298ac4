/*
 * Turns frame time into progress from 0 to 1. An interval action's step adds dt to the elapsed
 * seconds, divides by the duration and hands the result to update, where a subclass does its work;
 * an instant action's step calls update(1). RepeatForever and Speed drive an inner action through
 * its own step instead, so they start it on their own target and stop it before clearing that
 * target.
 */
#include "engine/actions/Action.h"

#include <cmath>

namespace engine {

// Tolerance for float frame clocks: 30 steps of 1/60 s end a 0.5 s action even when the float sum
// falls a hair short.
static constexpr double kTimeEpsilon = 1e-5;

void Action::startWithTarget(Node* target) {
    _target = target;
    _originalTarget = target;
}

void Action::stop() { _target = nullptr; }

bool ActionInterval::initWithDuration(float duration) {
    _duration = duration;
    _elapsed = 0.0;
    _firstTick = true;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    _elapsed = 0.0;
    _firstTick = true;
    _done = false;
}

bool ActionInterval::isDone() const { return _done; }

void ActionInterval::step(float dt) {
    if (_firstTick) {
        _firstTick = false;
        _elapsed = dt;
    } else {
        _elapsed += dt;
    }
    // A negative duration counts as 0, and 0 gives progress 1 on the first step without a division
    // by zero.
    const double duration = _duration > 0.f ? _duration : 0.0;
    double progress = duration > 0.0 ? _elapsed / duration : 1.0;
    if (_elapsed + kTimeEpsilon >= duration) {
        progress = 1.0;
        _done = true;
    }
    // The test above has pinned the top end at 1, but a negative dt, as from a negative Speed
    // factor, can take progress below 0.
    update(static_cast<float>(progress < 0.0 ? 0.0 : progress));
}

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    _done = false;
}

void ActionInstant::step(float dt) {
    (void)dt;
    _done = true;
    update(1.f);
}

// ---- RepeatForever ----

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (!action) return nullptr;
    auto* repeat = new RepeatForever();
    repeat->_inner = action;
    repeat->autorelease();
    return repeat;
}

RepeatForever::~RepeatForever() = default;

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
}

void RepeatForever::stop() {
    // A null target means not started or already stopped, so a second stop doesn't reach the inner
    // action.
    if (_target) _inner->stop();
    ActionInterval::stop();
}

void RepeatForever::step(float dt) {
    _inner->step(dt);
    // One step may finish several short runs of the inner action.
    int guard = 0;
    while (_inner->isDone() && _target && guard++ < 1000) {
        // A 0.5 s run stepped by 1.2 s is 0.7 over; fmod leaves 0.2, so the next run starts 0.2 s
        // in and the whole run between is skipped.
        double overflow = _inner->getElapsed() - _inner->getDuration();
        if (_inner->getDuration() > 0.f && overflow > _inner->getDuration())
            overflow = std::fmod(overflow, static_cast<double>(_inner->getDuration()));
        _inner->stop();
        _inner->startWithTarget(_target);
        _inner->step(0.f);
        if (overflow > 0.0) _inner->step(static_cast<float>(overflow));
        // A zero-length action is done again after step(0), so without this break it would spin
        // until the guard ran out.
        if (_inner->getDuration() <= 0.f) break;
    }
}

RepeatForever* RepeatForever::clone() const { return RepeatForever::create(_inner->clone()); }

// ---- Speed ----

Speed* Speed::create(ActionInterval* action, float speed) {
    if (!action) return nullptr;
    auto* s = new Speed();
    s->_inner = action;
    s->_speed = speed;
    s->autorelease();
    return s;
}

Speed::~Speed() = default;

void Speed::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    _inner->startWithTarget(target);
}

void Speed::stop() {
    if (_target) _inner->stop();
    Action::stop();
}

void Speed::step(float dt) { _inner->step(dt * _speed); }
bool Speed::isDone() const { return _inner->isDone(); }
Speed* Speed::clone() const { return Speed::create(_inner->clone(), _speed); }

} // namespace engine
