// Actions: time-based changes of a node, stepped once per frame by the action manager.
//
// An interval action of duration D started at frame time T reaches its end in the first frame whose
// time is at least T + D (a duration of 0 ends on its first step). Sequences start the next action in
// the same step the previous one ends; easing wraps an inner action's progress.
#pragma once

#include "engine/base/Ref.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    // Called when the action starts on `target` (before its first step).
    virtual void startWithTarget(Node* target);
    // Called when the action ends, or is stopped, or its enclosing action moves past it.
    virtual void stop();
    virtual bool isDone() const { return true; }
    // Advances by dt seconds.
    virtual void step(float dt) { (void)dt; }
    // Progress in [0, 1] (interval actions; eased by wrappers).
    virtual void update(float time) { (void)time; }
    virtual Action* clone() const = 0;

    Node* getTarget() const { return _target; }
    Node* getOriginalTarget() const { return _originalTarget; }
    void setTag(int tag) { _tag = tag; }
    int getTag() const { return _tag; }

protected:
    Action() = default;
    Node* _target = nullptr; // not retained: the action manager keeps the target alive
    Node* _originalTarget = nullptr;
    int _tag = INVALID_TAG;
};

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }
    FiniteTimeAction* clone() const override = 0;

protected:
    float _duration = 0.f;
};

class ActionInterval : public FiniteTimeAction {
public:
    bool initWithDuration(float duration);
    void startWithTarget(Node* target) override;
    bool isDone() const override;
    void step(float dt) override;
    double getElapsed() const { return _elapsed; }
    ActionInterval* clone() const override = 0;

protected:
    double _elapsed = 0.0;
    bool _firstTick = true;
    bool _done = false;
};

class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override { return _done; }
    void step(float dt) override;
    ActionInstant* clone() const override = 0;

protected:
    bool _done = false;
};

// Runs the inner action for ever, restarting it each time it ends.
class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* action);
    ~RepeatForever() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    RepeatForever* clone() const override;
    ActionInterval* getInnerAction() const { return _inner.get(); }

private:
    RefPtr<ActionInterval> _inner;
};

// Changes the inner action's speed.
class Speed : public Action {
public:
    static Speed* create(ActionInterval* action, float speed);
    ~Speed() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override;
    Speed* clone() const override;

private:
    RefPtr<ActionInterval> _inner;
    float _speed = 1.f;
};

} // namespace engine
