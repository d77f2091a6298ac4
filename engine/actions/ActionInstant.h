// Instant actions: they take no time and act on their first step.
#pragma once

#include "engine/actions/Action.h"
#include "engine/base/Types.h"

#include <functional>

namespace engine {

class Show : public ActionInstant {
public:
    static Show* create();
    void update(float) override;
    Show* clone() const override { return create(); }
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    void update(float) override;
    Hide* clone() const override { return create(); }
};

// The result depends on the state when it runs, so two runs cancel out.
class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    void update(float) override;
    ToggleVisibility* clone() const override { return create(); }
};

// The position is fixed at creation and replaces the node's own, unlike MoveBy's offset.
class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    void update(float) override;
    Place* clone() const override { return create(_position); }

private:
    Vec2 _position;
};

// The function runs even without a target, unlike CallFuncN's.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(const std::function<void()>& function);
    void update(float) override;
    CallFunc* clone() const override { return create(_function); }

private:
    // clone copies the std::function: values captured by copy are duplicated, while captured
    // pointers still lead to the same objects, which must outlive the clones too.
    std::function<void()> _function;
};

// Calls the function with the target node.
class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(const std::function<void(Node*)>& function);
    void update(float) override;
    CallFuncN* clone() const override { return create(_function); }

private:
    std::function<void(Node*)> _function;
};

// Removes the target from its parent (with cleanup).
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create();
    void update(float) override;
    RemoveSelf* clone() const override { return create(); }
};

// Sets a given flip state rather than switching it, so running it twice is the same as once; nodes
// that aren't sprites are unaffected.
class FlipX : public ActionInstant {
public:
    static FlipX* create(bool flipped);
    void update(float) override;
    FlipX* clone() const override { return create(_flipped); }

private:
    bool _flipped = false;
};

} // namespace engine
