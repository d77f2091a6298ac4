// Interval actions: sequences, spawns, repeats, delays and the transforms of a node over time.
#pragma once

#include "engine/actions/Action.h"
#include "engine/base/Types.h"

#include <initializer_list>
#include <vector>

namespace engine {

// Forward declarations are enough here, since Animate holds these two types only through RefPtr
// members and pointers.
class Animation;
class SpriteFrame;

// Runs its actions one after the other; the next starts in the step the previous one ends, so
// zero-length actions take no frame. Null entries are skipped (a trailing nullptr is allowed).
class Sequence : public ActionInterval {
public:
    // The cast gives every argument the same pointer type, so one call can mix action classes and
    // a bare nullptr in a single braced list. Each argument must therefore convert to
    // FiniteTimeAction*; a plain Action* would need a cast by the caller first.
    template <typename... A> static Sequence* create(A... actions) {
        return createWithVector({static_cast<FiniteTimeAction*>(actions)...});
    }
    static Sequence* createWithVector(const std::vector<FiniteTimeAction*>& actions);
    ~Sequence() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;
    Sequence* clone() const override;

private:
    // Holds a reference to each action, so the caller need not keep them alive while the sequence
    // exists.
    std::vector<RefPtr<FiniteTimeAction>> _actions;
    // The ends never decrease, and a zero-length action has the same end as the one before it. A
    // search by time must therefore be ready to pass several entries in one step.
    std::vector<double> _ends; // cumulative end time of each action
    // -1 is no valid index: before the first start there is no current action, and _currentStopped
    // begins true because nothing is waiting to be stopped.
    int _current = -1;
    bool _currentStopped = true;
};

// Runs its actions together; lasts as long as the longest.
class Spawn : public ActionInterval {
public:
    template <typename... A> static Spawn* create(A... actions) {
        return createWithVector({static_cast<FiniteTimeAction*>(actions)...});
    }
    static Spawn* createWithVector(const std::vector<FiniteTimeAction*>& actions);
    ~Spawn() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;
    Spawn* clone() const override;

private:
    std::vector<RefPtr<FiniteTimeAction>> _actions;
    // Children shorter than the longest are over before the spawn is. With lengths 1 and 3 the
    // first is done after a third of the run, and this has to be remembered per child until the
    // end.
    std::vector<bool> _finished;
};

// Runs the inner action `times` times in a row.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    ~Repeat() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;
    Repeat* clone() const override;

private:
    RefPtr<FiniteTimeAction> _inner;
    // The count asked for, as opposed to _run and _innerRunning, which belong to the run in
    // progress and start out as "none yet".
    unsigned _times = 1;
    unsigned _run = 0;
    bool _innerRunning = false;
};

// Has no effect on its target: update is empty, and only the duration matters. Placed between two
// actions of a Sequence, it holds back the second by that time.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    void update(float) override {}
    DelayTime* clone() const override { return create(_duration); }
};

// The end point is fixed at creation, while the start belongs to one run. The copy made by clone
// gets the duration and _end only, so it carries nothing over from a run in progress. The other
// transforms below clone in the same way, from their creation arguments.
class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;
    void update(float time) override;
    MoveTo* clone() const override { return create(_duration, _end); }

protected:
    Vec2 _start, _end;
};

// Stores an offset where MoveTo stores an end point, so the action is not tied to one place: clone
// passes on _delta and leaves _start behind.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float time) override;
    MoveBy* clone() const override { return create(_duration, _delta); }

protected:
    Vec2 _start, _delta;
};

class ScaleTo : public ActionInterval {
public:
    // Uniform scaling is the two-axis form with the factor given twice: create(1, 2) becomes
    // create(1, 2, 2).
    static ScaleTo* create(float duration, float scale) { return create(duration, scale, scale); }
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float time) override;
    // Uses the three-argument form, so a scale that differs between the axes survives the copy.
    ScaleTo* clone() const override { return create(_duration, _endX, _endY); }

protected:
    float _startX = 1.f, _startY = 1.f, _endX = 1.f, _endY = 1.f;
};

class ScaleBy : public ActionInterval {
public:
    static ScaleBy* create(float duration, float scale) { return create(duration, scale, scale); }
    static ScaleBy* create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float time) override;
    ScaleBy* clone() const override { return create(_duration, _byX, _byY); }

protected:
    // The defaults are 1 here, for the start and for the change alike, whereas the offsets in
    // RotateBy and SkewBy default to 0.
    float _startX = 1.f, _startY = 1.f, _byX = 1.f, _byY = 1.f;
};

// Turns to an absolute angle the short way round.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float time) override;
    RotateTo* clone() const override { return create(_duration, _end); }

protected:
    // _delta is derived from the start angle and _end, so it holds for one run only and clone
    // leaves it out. Going from 350 to 10 degrees the short way is a turn of +20, not -340.
    float _start = 0.f, _end = 0.f, _delta = 0.f;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float time) override;
    RotateBy* clone() const override { return create(_duration, _delta); }

protected:
    // Here _delta is the input itself, unlike in RotateTo, so clone must hand it over.
    float _start = 0.f, _delta = 0.f;
};

class SkewTo : public ActionInterval {
public:
    static SkewTo* create(float duration, float skewX, float skewY);
    void startWithTarget(Node* target) override;
    void update(float time) override;
    SkewTo* clone() const override { return create(_duration, _endX, _endY); }

protected:
    float _startX = 0.f, _startY = 0.f, _endX = 0.f, _endY = 0.f;
};

class SkewBy : public ActionInterval {
public:
    static SkewBy* create(float duration, float deltaX, float deltaY);
    void startWithTarget(Node* target) override;
    void update(float time) override;
    SkewBy* clone() const override { return create(_duration, _dX, _dY); }

protected:
    float _startX = 0.f, _startY = 0.f, _dX = 0.f, _dY = 0.f;
};

class FadeTo : public ActionInterval {
public:
    // Opacity is a byte, 0 to 255. A larger integer wraps when converted, so 256 would arrive as
    // 0; clamp before calling.
    static FadeTo* create(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float time) override;
    FadeTo* clone() const override { return create(_duration, _end); }

protected:
    // Subtracting these promotes to int, so fading from 255 to 0 gives a difference of -255. A
    // result must be back within 0..255 before it is stored as a byte again.
    uint8_t _start = 255, _end = 255;
};

// Starting and stepping are inherited from FadeTo; only the way it is created and cloned differs.
// The one-argument create hides FadeTo's two-argument one.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override { return create(_duration); }
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    // Needed although FadeTo has a clone: the inherited one calls FadeTo::create, and the copy
    // would be a plain FadeTo instead of a FadeOut.
    FadeOut* clone() const override { return create(_duration); }
};

class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, const Color3B& color);
    void startWithTarget(Node* target) override;
    void update(float time) override;
    TintTo* clone() const override { return create(_duration, _end); }

protected:
    Color3B _start, _end;
};

// Jumps `jumps` times over `delta` with arcs of `height`.
class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);
    void startWithTarget(Node* target) override;
    void update(float time) override;
    JumpBy* clone() const override { return create(_duration, _delta, _height, _jumps); }

protected:
    // _delta spans the whole action, not a single jump: with 3 jumps over (90, 0), each arc covers
    // 30.
    Vec2 _start, _delta;
    float _height = 0.f;
    int _jumps = 1;
};

class Blink : public ActionInterval {
public:
    static Blink* create(float duration, int blinks);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;
    Blink* clone() const override { return create(_duration, _blinks); }

protected:
    int _blinks = 1;
    // Belongs to one run on one node, so clone does not pass it on.
    bool _originalVisible = true;
};

// Shows the frames of an animation on a sprite, each for the animation's delay per frame.
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    // Defined out of line, as the RefPtr members refer to types that are only declared in this
    // header.
    ~Animate() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;
    Animate* clone() const override;
    // The pointer is borrowed: the action keeps its own reference, so a caller that outlives the
    // action must take one too.
    Animation* getAnimation() const { return _animation.get(); }

private:
    RefPtr<Animation> _animation;
    RefPtr<SpriteFrame> _originalFrame;
    // -1 matches no frame index, so the first frame, index 0, counts as a change from what was
    // shown before.
    int _shown = -1;
    unsigned _loopsDone = 0;
};

// Moves a progress timer's percentage to `percent`.
class ProgressTo : public ActionInterval {
public:
    static ProgressTo* create(float duration, float percent);
    void startWithTarget(Node* target) override;
    void update(float time) override;
    ProgressTo* clone() const override { return create(_duration, _to); }

private:
    float _from = 0.f, _to = 0.f;
};

// Both ends are given at creation, so unlike ProgressTo it overrides no startWithTarget, and clone
// passes both values.
class ProgressFromTo : public ActionInterval {
public:
    static ProgressFromTo* create(float duration, float fromPercent, float toPercent);
    void update(float time) override;
    ProgressFromTo* clone() const override { return create(_duration, _from, _to); }

private:
    float _from = 0.f, _to = 0.f;
};

} // namespace engine
