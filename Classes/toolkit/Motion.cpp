#include "toolkit/Motion.h"

#include <new>
#include <utility>

using namespace engine;

namespace {

// Runs its inner move as the node would run it alone (the inner move takes every step, decides when it
// is done and is stopped when this is stopped), counting itself in `running` meanwhile.
class TrackedMove : public Action {
public:
    TrackedMove(FiniteTimeAction* move, std::shared_ptr<int> running) : _move(move), _running(std::move(running)) {}

    void startWithTarget(Node* target) override {
        Action::startWithTarget(target);
        if (!_counted) {
            _counted = true;
            ++*_running;
        }
        _move->startWithTarget(target);
    }
    void stop() override {
        _move->stop();
        if (_counted) {
            _counted = false;
            --*_running;
        }
        Action::stop();
    }
    bool isDone() const override { return _move->isDone(); }
    void step(float dt) override { _move->step(dt); }
    void update(float time) override { _move->update(time); }
    Action* clone() const override {
        auto* copy = new (std::nothrow) TrackedMove(_move->clone(), _running);
        if (copy) copy->autorelease();
        return copy;
    }

private:
    RefPtr<FiniteTimeAction> _move;
    std::shared_ptr<int> _running;
    bool _counted = false;
};

} // namespace

Action* Motion::track(FiniteTimeAction* move) {
    if (!move) return nullptr;
    auto* tracked = new (std::nothrow) TrackedMove(move, _running);
    if (!tracked) return move; // still moves, only uncounted
    tracked->autorelease();
    return tracked;
}
