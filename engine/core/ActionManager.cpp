/*
 * Keeps one list of entries, each tying an action to its target, and steps them in the order they
 * were added. Removal marks an entry dead and stops its action at once; purgeDead later takes it
 * off the list and frees it. While update runs, purging is held back, so actions may add or remove
 * others from within a step. The frame number has to be set before update, as it decides whether a
 * first step gets any time.
 */
#include "engine/core/ActionManager.h"

#include "engine/actions/Action.h"
#include "engine/nodes/Node.h"

#include <algorithm>

namespace engine {

ActionManager::~ActionManager() {
    removeAllActions();
    purgeDead();
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    for (Entry* e : _entries)
        if (!e->dead && e->action == action) return; // already running
    auto* e = new Entry{action, target, _frame};
    e->paused = paused;
    // The entry joins the list before the action starts, so calls made from startWithTarget
    // already find it.
    _entries.push_back(e);
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    for (Entry* e : _entries)
        if (!e->dead && e->action == action) {
            // Marked before stop(), so lookups and counts made from inside stop() no longer see
            // the action.
            e->dead = true;
            e->action->stop();
        }
    if (!_updating) purgeDead();
}

void ActionManager::removeActionByTag(int tag, const Node* target) {
    for (Entry* e : _entries)
        if (!e->dead && e->target == target && e->action->getTag() == tag) {
            e->dead = true;
            e->action->stop();
            // Only the earliest added match goes; others with the same tag on this target keep
            // running.
            break;
        }
    if (!_updating) purgeDead();
}

void ActionManager::removeAllActionsFromTarget(const Node* target) {
    bool any = false;
    for (Entry* e : _entries)
        if (!e->dead && e->target == target) {
            e->dead = true;
            e->action->stop();
            any = true;
        }
    if (any && !_updating) purgeDead();
}

void ActionManager::removeAllActions() {
    for (Entry* e : _entries)
        if (!e->dead) {
            e->dead = true;
            e->action->stop();
        }
    if (!_updating) purgeDead();
}

// Finds paused actions too. The pointer carries no ownership, so a caller that keeps it past the
// action's removal needs its own reference.
Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    for (Entry* e : _entries)
        if (!e->dead && e->target == target && e->action->getTag() == tag) return e->action.get();
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    size_t n = 0;
    for (const Entry* e : _entries)
        if (!e->dead && e->target == target) ++n;
    return n;
}

// Paused actions count as running; only dead ones are left out.
size_t ActionManager::getNumberOfRunningActions() const {
    size_t n = 0;
    for (const Entry* e : _entries)
        if (!e->dead) ++n;
    return n;
}

// Sets the flag on present entries only; an action added later brings its own paused value.
void ActionManager::pauseTarget(const Node* target) {
    for (Entry* e : _entries)
        if (e->target == target) e->paused = true;
}

void ActionManager::resumeTarget(const Node* target) {
    for (Entry* e : _entries)
        if (e->target == target) {
            // An action queued while its node was not running counts from the frame the node starts.
            if (e->paused && !e->started) e->startFrame = _frame;
            e->paused = false;
        }
}

void ActionManager::update(float dt) {
    _updating = true;
    // Actions added during this loop are stepped by it when they are reached (they were appended).
    for (size_t i = 0; i < _entries.size(); ++i) {
        // A step may append and make the vector reallocate, so the loop goes by index and holds
        // the entry pointer, which stays valid.
        Entry* e = _entries[i];
        if (e->dead || e->paused) continue;
        // An action added in frame 5 before this loop ends gets 0 in frame 5 and dt from frame 6.
        // One added after the loop is first stepped in frame 6, with the full dt.
        const float stepTime = (!e->started && e->startFrame == _frame) ? 0.f : dt;
        e->started = true;
        e->action->step(stepTime);
        // The step itself may have removed this action, which has then been stopped already; the
        // second look at dead prevents another stop().
        if (!e->dead && e->action->isDone()) {
            e->dead = true;
            e->action->stop();
        }
    }
    // Has to be cleared first, or purgeDead would return without doing anything.
    _updating = false;
    purgeDead();
}

void ActionManager::purgeDead() {
    if (_updating) return;
    std::vector<Entry*> dead;
    // The stable form keeps the survivors in order, on which the stepping order and the first
    // match by tag depend.
    auto it = std::stable_partition(_entries.begin(), _entries.end(), [](const Entry* e) { return !e->dead; });
    dead.assign(it, _entries.end());
    _entries.erase(it, _entries.end());
    // Releasing may destroy targets whose destructors come back here.
    for (Entry* e : dead) {
        // The action is released while the entry still holds its target.
        e->action.reset();
        e->target.reset();
        delete e;
    }
}

} // namespace engine
