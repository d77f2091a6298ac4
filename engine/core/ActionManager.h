// Steps every running action once per frame. An action started during frame F takes its first step
// with no time in F (or with the full frame time in F+1 if F's step had already happened), so it
// counts from F's frame time. Targets are kept alive while they have actions.
#pragma once

#include "engine/base/Ref.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Action;
class Node;

class ActionManager {
public:
    ~ActionManager();
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, const Node* target);
    void removeAllActionsFromTarget(const Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActions() const;
    void pauseTarget(const Node* target);
    void resumeTarget(const Node* target);

    void setCurrentFrame(uint64_t frame) { _frame = frame; }
    void update(float dt);

private:
    struct Entry {
        RefPtr<Action> action;
        RefPtr<Node> target;
        uint64_t startFrame;
        bool started = false; // has taken its first step
        bool paused = false;
        bool dead = false;
    };
    std::vector<Entry*> _entries;
    uint64_t _frame = 0;
    bool _updating = false;
    void purgeDead();
};

} // namespace engine
