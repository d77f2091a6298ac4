// Easing wrappers: each maps the inner action's progress through a standard curve (Penner's curves).
#pragma once

#include "engine/actions/Action.h"

namespace engine {

namespace easing {
// Curves expect t in [0, 1] and run from 0 to 1; sineIn starts slowly, sineOut ends slowly and
// sineInOut does both.
float sineIn(float t);
float sineOut(float t);
float sineInOut(float t);
// The back curves leave the 0 to 1 range on the way: backIn dips below 0, backOut rises above 1
// and backInOut does each in turn.
float backIn(float t);
float backOut(float t);
float backInOut(float t);
// period is the length of one swing in units of t, so 0.3 gives a little over three swings. It is
// a divisor and must not be 0.
float elasticOut(float t, float period);
float elasticIn(float t, float period);
float bounceOut(float t);
// t to the power of `rate` (in) or of 1 / `rate` (out).
float rateIn(float t, float rate);
float rateOut(float t, float rate);
// Each half is a power curve of its own, joined at 0.5.
float rateInOut(float t, float rate);
} // namespace easing

// A wrapper is itself an interval action, so it can go into a Sequence or be wrapped again.
class ActionEase : public ActionInterval {
public:
    ~ActionEase() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;
    ActionInterval* getInnerAction() const { return _inner.get(); }

protected:
    // Returns false on null and leaves _inner unset; the caller must then drop the object, since
    // the other methods use _inner without a test.
    bool initWithAction(ActionInterval* action);
    // Not called for progress of 1 or more, so a curve needn't end on exactly 1.
    virtual float ease(float t) const = 0;
    RefPtr<ActionInterval> _inner;
};

// Each class declared this way needs a matching ENGINE_DEFINE_EASE line in the .cpp file, or its
// create, clone and ease have no body at link time.
#define ENGINE_DECLARE_EASE(Name)                                                                                      \
    class Name : public ActionEase {                                                                                   \
    public:                                                                                                            \
        static Name* create(ActionInterval* action);                                                                   \
        Name* clone() const override;                                                                                  \
                                                                                                                       \
    protected:                                                                                                         \
        float ease(float t) const override;                                                                            \
    };

ENGINE_DECLARE_EASE(EaseSineIn)
ENGINE_DECLARE_EASE(EaseSineOut)
ENGINE_DECLARE_EASE(EaseSineInOut)
ENGINE_DECLARE_EASE(EaseBackIn)
ENGINE_DECLARE_EASE(EaseBackOut)
ENGINE_DECLARE_EASE(EaseBackInOut)
ENGINE_DECLARE_EASE(EaseBounceOut)
#undef ENGINE_DECLARE_EASE

class EaseElasticOut : public ActionEase {
public:
    static EaseElasticOut* create(ActionInterval* action, float period = 0.3f);
    EaseElasticOut* clone() const override;

protected:
    float ease(float t) const override;
    float _period = 0.3f;
};

class EaseElasticIn : public ActionEase {
public:
    static EaseElasticIn* create(ActionInterval* action, float period = 0.3f);
    EaseElasticIn* clone() const override;

protected:
    float ease(float t) const override;
    float _period = 0.3f;
};

// Progress to the power of 1 / rate.
class EaseOut : public ActionEase {
public:
    // A rate of 2 turns progress 0.25 into 0.5. The curve divides by the rate, so it must not be
    // 0.
    static EaseOut* create(ActionInterval* action, float rate);
    EaseOut* clone() const override;

protected:
    float ease(float t) const override;
    float _rate = 1.f;
};

class EaseIn : public ActionEase {
public:
    // A rate of 2 turns progress 0.5 into 0.25, and a rate of 1 leaves progress linear.
    static EaseIn* create(ActionInterval* action, float rate);
    EaseIn* clone() const override;

protected:
    float ease(float t) const override;
    float _rate = 1.f;
};

class EaseInOut : public ActionEase {
public:
    static EaseInOut* create(ActionInterval* action, float rate);
    EaseInOut* clone() const override;

protected:
    float ease(float t) const override;
    float _rate = 1.f;
};

} // namespace engine
