// Touch dispatch to one-touch-at-a-time listeners.
//
// Listeners tied to a node are asked in scene-graph order, the node drawn on top first: a child drawn
// above its parent before the parent, a higher z-order before a lower one. A listener claims a touch by
// returning true from its began callback and then alone receives that touch's moves and its end; a
// listener that swallows stops the touch from reaching listeners below it. Listeners of nodes that are
// not running are skipped. The global switch drops every touch while dispatch is off.
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

#include <functional>
#include <vector>

namespace engine {

class Node;
class Touch;
class Event;

class EventListenerTouchOneByOne : public Ref {
public:
    static EventListenerTouchOneByOne* create();

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    void setSwallowTouches(bool swallow) { _swallow = swallow; }
    bool isSwallowTouches() const { return _swallow; }
    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }
    Node* getNode() const { return _node; }
    bool isRegistered() const { return _registered; }
    bool isPaused() const { return _paused; }
    bool hasClaimed(const Touch* touch) const;

private:
    friend class EventDispatcher;
    bool _swallow = false;
    bool _enabled = true;
    bool _registered = false;
    bool _paused = false;
    int _fixedPriority = 0;
    Node* _node = nullptr;
    std::vector<Touch*> _claimed; // not retained; cleared when the touch ends
};

class EventDispatcher {
public:
    // Ties the listener to `node` (scene-graph priority). The dispatcher retains the listener.
    void addEventListenerWithSceneGraphPriority(EventListenerTouchOneByOne* listener, Node* node);
    // Not tied to a node: priority < 0 before every scene-graph listener, > 0 after them.
    void addEventListenerWithFixedPriority(EventListenerTouchOneByOne* listener, int priority);
    void removeEventListener(EventListenerTouchOneByOne* listener);
    void removeEventListenersForTarget(const Node* node);
    void removeAllEventListeners();
    void pauseEventListenersForTarget(const Node* node);
    void resumeEventListenersForTarget(const Node* node);

    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }

    enum class TouchPhase { Began, Moved, Ended, Cancelled };
    void dispatchTouch(TouchPhase phase, Touch* touch);

    // The listener that claimed the touch last dispatched as began (null if none): tests ask this.
    EventListenerTouchOneByOne* getLastClaimer() const { return _lastClaimer; }
    size_t getListenerCount() const { return _listeners.size(); }

    // The scene whose graph orders the listeners (the running scene).
    void setSceneRoot(Node* root) { _root = root; }

    ~EventDispatcher();

private:
    std::vector<EventListenerTouchOneByOne*> sortedListeners();
    void purgeRemoved();

    std::vector<RefPtr<EventListenerTouchOneByOne>> _listeners;
    Node* _root = nullptr;
    bool _enabled = true;
    int _dispatching = 0;
    EventListenerTouchOneByOne* _lastClaimer = nullptr;
};

} // namespace engine
