/*
 * Makes one change to a node, or one call, in an update that ignores its time argument. That
 * update comes from ActionInstant::step when the action runs alone, or straight from a Sequence,
 * Spawn or Repeat that holds it. A missing target is skipped, except in CallFunc, which doesn't
 * use one.
 */
#include "engine/actions/ActionInstant.h"

#include "engine/nodes/Node.h"
#include "engine/nodes/Sprite.h"

namespace engine {
namespace {
// Returns T*, so each create method keeps its own type without a cast.
template <typename T> T* finish(T* action) {
    action->autorelease();
    return action;
}
} // namespace

Show* Show::create() { return finish(new Show()); }
void Show::update(float) {
    if (_target) _target->setVisible(true);
}

Hide* Hide::create() { return finish(new Hide()); }
void Hide::update(float) {
    if (_target) _target->setVisible(false);
}

ToggleVisibility* ToggleVisibility::create() { return finish(new ToggleVisibility()); }
void ToggleVisibility::update(float) {
    if (_target) _target->setVisible(!_target->isVisible());
}

Place* Place::create(const Vec2& position) {
    auto* a = new Place();
    a->_position = position;
    return finish(a);
}
void Place::update(float) {
    if (_target) _target->setPosition(_position);
}

CallFunc* CallFunc::create(const std::function<void()>& function) {
    auto* a = new CallFunc();
    a->_function = function;
    return finish(a);
}
void CallFunc::update(float) {
    // Calling an empty std::function throws, so an empty one is skipped.
    if (_function) _function();
}

CallFuncN* CallFuncN::create(const std::function<void(Node*)>& function) {
    auto* a = new CallFuncN();
    a->_function = function;
    return finish(a);
}
void CallFuncN::update(float) {
    if (_function && _target) _function(_target);
}

RemoveSelf* RemoveSelf::create() { return finish(new RemoveSelf()); }
void RemoveSelf::update(float) {
    // The action manager keeps the target alive until this step is over.
    if (_target) _target->removeFromParentAndCleanup(true);
}

FlipX* FlipX::create(bool flipped) {
    auto* a = new FlipX();
    a->_flipped = flipped;
    return finish(a);
}
void FlipX::update(float) {
    // dynamic_cast gives null both for a null target and for a node that isn't a sprite, so
    // neither is touched.
    if (auto* sprite = dynamic_cast<Sprite*>(_target)) sprite->setFlippedX(_flipped);
}

} // namespace engine
