#include "toolkit/IdleHint.h"

#include "toolkit/NodeHelpers.h"

using namespace engine;

namespace {

const Vec2 kParking(100000.f, 100000.f);
// The hand comes up from below and a little to the right onto the point, as a finger taps.
const Vec2 kApproach(30.f, -80.f);
constexpr float kFollowDistance = 20.f;

} // namespace

void IdleHint::build(Layer* layer, int z) {
    _hand = createSprite(layer, "hand.png", kParking, 0, z);
    _hand->setOpacity(0);
}

void IdleHint::poke() {
    _idle = 0.f;
    hide();
}

void IdleHint::update(float dt, const std::optional<Vec2>& target) {
    if (!_hand) return;
    if (!target) {
        // Nothing to point at for now (input closed, a strip on its way): the wait holds still.
        hide();
        return;
    }
    if (_showing) {
        // The next step moved away (a strip slid in, a button came up): the hand follows it. A bobbing
        // thumbnail stays where it was pointed at.
        if (_target.distance(*target) > kFollowDistance) show(*target);
        return;
    }
    _idle += dt;
    if (_idle >= kWaitSeconds) show(*target);
}

void IdleHint::show(const Vec2& target) {
    _showing = true;
    _target = target;
    const Vec2 from = target + kApproach;
    _hand->stopAllActions();
    _hand->setOpacity(0);
    _hand->setPosition(from);
    _hand->runAction(RepeatForever::create(Sequence::create(FadeIn::create(0.1f), MoveTo::create(0.6f, target),
                                                            DelayTime::create(0.3f), FadeOut::create(0.1f),
                                                            Place::create(from), DelayTime::create(0.6f))));
}

void IdleHint::hide() {
    if (!_hand) return;
    _showing = false;
    _hand->stopAllActions();
    _hand->setOpacity(0);
    _hand->setPosition(kParking);
}
