/*
 * Bends the timing of an inner action without changing its length. The inherited step computes
 * linear progress and calls ActionEase::update, which passes it through the subclass's curve and
 * on to the inner action's update. The inner action is started and stopped with the wrapper, but
 * its own step isn't called, so its elapsed time and done flag don't advance. Two macros build
 * create, clone and ease for each class around one curve function.
 */
#include "engine/actions/ActionEase.h"

#include <cmath>

namespace engine {
namespace easing {

constexpr float kPi = 3.14159265358979f;
constexpr float kBack = 1.70158f;

// A quarter cosine wave that starts slowly: t = 0.5 gives about 0.29, where sineOut gives about
// 0.71.
float sineIn(float t) { return 1.f - std::cos(t * kPi / 2.f); }
float sineOut(float t) { return std::sin(t * kPi / 2.f); }
float sineInOut(float t) { return -0.5f * (std::cos(kPi * t) - 1.f); }

// Dips below 0 before it rises: t = 0.5 gives 0.25 * (1.35079 - 1.70158), about -0.088.
float backIn(float t) { return t * t * ((kBack + 1.f) * t - kBack); }
// Equals 1 - backIn(1 - t), so it overshoots instead: t = 0.5 gives about 1.088.
float backOut(float t) {
    t -= 1.f;
    return t * t * ((kBack + 1.f) * t + kBack) + 1.f;
}
float backInOut(float t) {
    const float s = kBack * 1.525f;
    // Doubling t gives each half its own formula; both give 0.5 at the middle, so the curve has no
    // jump.
    t *= 2.f;
    if (t < 1.f) return (t * t * ((s + 1.f) * t - s)) / 2.f;
    t -= 2.f;
    return (t * t * ((s + 1.f) * t + s)) / 2.f + 1.f;
}

float elasticOut(float t, float period) {
    // The ends are pinned because the wave hasn't quite died out: with period 0.3 the formula
    // gives about 1.0005 at t = 1.
    if (t <= 0.f || t >= 1.f) return t <= 0.f ? 0.f : 1.f;
    // The quarter-period shift makes the sine -1 at t = 0, so the curve starts from 0.
    const float s = period / 4.f;
    return std::pow(2.f, -10.f * t) * std::sin((t - s) * 2.f * kPi / period) + 1.f;
}

// Equals 1 - elasticOut(1 - t), so the swings come first and grow towards the end.
float elasticIn(float t, float period) {
    if (t <= 0.f || t >= 1.f) return t <= 0.f ? 0.f : 1.f;
    const float s = period / 4.f;
    t -= 1.f;
    return -std::pow(2.f, 10.f * t) * std::sin((t - s) * 2.f * kPi / period);
}

// Four parabolas that meet at 1: at t = 2 / 2.75 the second gives 7.5625 * (0.5 / 2.75)^2 + 0.75 =
// 0.25 + 0.75. Changing one constant alone would make a jump.
float bounceOut(float t) {
    if (t < 1.f / 2.75f) return 7.5625f * t * t;
    if (t < 2.f / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

float rateIn(float t, float rate) { return std::pow(t, rate); }
float rateOut(float t, float rate) { return std::pow(t, 1.f / rate); }
float rateInOut(float t, float rate) {
    // With rate 2, t = 0.25 gives 0.5 * 0.5^2 = 0.125 and t = 0.75 gives 1 - 0.125 = 0.875.
    t *= 2.f;
    if (t < 1.f) return 0.5f * std::pow(t, rate);
    return 1.f - 0.5f * std::pow(2.f - t, rate);
}

} // namespace easing

bool ActionEase::initWithAction(ActionInterval* action) {
    if (!action) return false;
    // The duration is read once; changing the inner action's duration later doesn't alter the
    // wrapper's.
    initWithDuration(action->getDuration());
    _inner = action;
    return true;
}

ActionEase::~ActionEase() = default;

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
}

void ActionEase::stop() {
    if (_target) _inner->stop();
    ActionInterval::stop();
}

// The end is forced to exactly 1, whatever rounding the curve has, so the inner action reaches its
// end state. Before that, curve values below 0 or above 1 pass through unclamped, which lets back
// and elastic curves overshoot.
void ActionEase::update(float time) { _inner->update(time >= 1.f ? 1.f : ease(time)); }

// A failed create deletes the object directly, as autorelease hasn't been called on it yet. clone
// wraps a clone of the inner action, so the two wrappers don't share running state.
#define ENGINE_DEFINE_EASE(Name, curve)                                                                                \
    Name* Name::create(ActionInterval* action) {                                                                       \
        auto* e = new Name();                                                                                          \
        if (!e->initWithAction(action)) {                                                                              \
            delete e;                                                                                                  \
            return nullptr;                                                                                            \
        }                                                                                                              \
        e->autorelease();                                                                                              \
        return e;                                                                                                      \
    }                                                                                                                  \
    Name* Name::clone() const { return create(_inner->clone()); }                                                      \
    float Name::ease(float t) const { return easing::curve(t); }

ENGINE_DEFINE_EASE(EaseSineIn, sineIn)
ENGINE_DEFINE_EASE(EaseSineOut, sineOut)
ENGINE_DEFINE_EASE(EaseSineInOut, sineInOut)
ENGINE_DEFINE_EASE(EaseBackIn, backIn)
ENGINE_DEFINE_EASE(EaseBackOut, backOut)
ENGINE_DEFINE_EASE(EaseBackInOut, backInOut)
ENGINE_DEFINE_EASE(EaseBounceOut, bounceOut)
#undef ENGINE_DEFINE_EASE

#define ENGINE_DEFINE_PARAM_EASE(Name, field, curve)                                                                   \
    Name* Name::create(ActionInterval* action, float value) {                                                          \
        auto* e = new Name();                                                                                          \
        if (!e->initWithAction(action)) {                                                                              \
            delete e;                                                                                                  \
            return nullptr;                                                                                            \
        }                                                                                                              \
        e->field = value;                                                                                              \
        e->autorelease();                                                                                              \
        return e;                                                                                                      \
    }                                                                                                                  \
    Name* Name::clone() const { return create(_inner->clone(), field); }                                               \
    float Name::ease(float t) const { return easing::curve(t, field); }

ENGINE_DEFINE_PARAM_EASE(EaseElasticOut, _period, elasticOut)
ENGINE_DEFINE_PARAM_EASE(EaseElasticIn, _period, elasticIn)
ENGINE_DEFINE_PARAM_EASE(EaseOut, _rate, rateOut)
ENGINE_DEFINE_PARAM_EASE(EaseIn, _rate, rateIn)
ENGINE_DEFINE_PARAM_EASE(EaseInOut, _rate, rateInOut)
#undef ENGINE_DEFINE_PARAM_EASE

} // namespace engine
