/*
 * Keeps a retained list of touch listeners and offers each touch to them in order, topmost first.
 * Each dispatch walks the graph under the scene root to number the nodes, sorts the registered
 * listeners by those numbers, then calls their callbacks. A claim made at the began phase is
 * stored in the listener and decides who gets the touch's later phases. Handlers may add or remove
 * listeners in mid-dispatch: removal only unregisters, and the list entry is erased once no
 * dispatch is running.
 */
#include "engine/core/EventDispatcher.h"

#include "engine/core/Touch.h"
#include "engine/nodes/Node.h"

#include <algorithm>
#include <unordered_map>

namespace engine {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* l = new EventListenerTouchOneByOne();
    l->autorelease();
    return l;
}

bool EventListenerTouchOneByOne::hasClaimed(const Touch* touch) const {
    return std::find(_claimed.begin(), _claimed.end(), touch) != _claimed.end();
}

EventDispatcher::~EventDispatcher() = default;

// A listener already registered is left as it was, so it must be removed before it can be tied to
// another node. The node is held by plain pointer, not retained: its listeners have to be removed
// before it is freed. On a node that is not running the listener starts paused.
void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListenerTouchOneByOne* listener, Node* node) {
    if (!listener || !node || listener->_registered) return;
    listener->_registered = true;
    listener->_node = node;
    listener->_fixedPriority = 0;
    listener->_paused = !node->isRunning();
    _listeners.push_back(listener);
}

// Priority 0 is refused, being the value stored for scene-graph listeners. With no node to follow,
// the listener starts unpaused.
void EventDispatcher::addEventListenerWithFixedPriority(EventListenerTouchOneByOne* listener, int priority) {
    if (!listener || listener->_registered || priority == 0) return;
    listener->_registered = true;
    listener->_node = nullptr;
    listener->_fixedPriority = priority;
    listener->_paused = false;
    _listeners.push_back(listener);
}

// Clearing the claims means that a touch this listener was following brings it no further
// callbacks, not even a cancel.
void EventDispatcher::removeEventListener(EventListenerTouchOneByOne* listener) {
    if (!listener || !listener->_registered) return;
    listener->_registered = false;
    listener->_node = nullptr;
    listener->_claimed.clear();
    if (_lastClaimer == listener) _lastClaimer = nullptr;
    purgeRemoved();
}

void EventDispatcher::removeEventListenersForTarget(const Node* node) {
    bool any = false;
    for (const auto& l : _listeners)
        if (l->_registered && l->_node == node) {
            l->_registered = false;
            l->_node = nullptr;
            l->_claimed.clear();
            if (_lastClaimer == l) _lastClaimer = nullptr;
            any = true;
        }
    // Purging waits until the loop is over, since erasing from the list would invalidate its
    // iterators.
    if (any) purgeRemoved();
}

void EventDispatcher::removeAllEventListeners() {
    for (const auto& l : _listeners) {
        l->_registered = false;
        l->_node = nullptr;
        l->_claimed.clear();
    }
    _lastClaimer = nullptr;
    purgeRemoved();
}

// Claims survive a pause. If the touch ends meanwhile, the listener gets no callback, and the
// clean-up at the end of dispatchTouch drops the claim.
void EventDispatcher::pauseEventListenersForTarget(const Node* node) {
    for (const auto& l : _listeners)
        if (l->_node == node) l->_paused = true;
}

void EventDispatcher::resumeEventListenersForTarget(const Node* node) {
    for (const auto& l : _listeners)
        if (l->_node == node) l->_paused = false;
}

// Erasing is put off while a dispatch is running; dispatchTouch calls this again when it finishes.
// The partition is stable because the order of adding settles ties in sortedListeners.
void EventDispatcher::purgeRemoved() {
    if (_dispatching > 0) return;
    auto it = std::stable_partition(_listeners.begin(), _listeners.end(),
                                    [](const RefPtr<EventListenerTouchOneByOne>& l) { return l->_registered; });
    _listeners.erase(it, _listeners.end());
}

namespace {
// Numbers every node in drawing order: children below (negative z) first, then the node, then the
// rest. A higher number is drawn later, on top.
void numberInDrawOrder(Node* node, uint64_t& counter, std::unordered_map<const Node*, uint64_t>& order) {
    // The loop below stops at the first child that is not negative, so the children must be in
    // z-order before it starts.
    node->sortAllChildren();
    const auto& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        numberInDrawOrder(children[i], counter, order);
    // With children at z -1, 0 and 2, the first gets 1, the node itself 2, and the other two 3 and
    // 4.
    order[node] = ++counter;
    node->setEventPriorityIndex(counter);
    for (; i < children.size(); ++i) numberInDrawOrder(children[i], counter, order);
}
} // namespace

// Rebuilt for each dispatch, so changes in the graph or in z-order count from the next touch
// event. Without a root only the fixed-priority listeners are returned.
std::vector<EventListenerTouchOneByOne*> EventDispatcher::sortedListeners() {
    std::unordered_map<const Node*, uint64_t> order;
    uint64_t counter = 0;
    if (_root) numberInDrawOrder(_root, counter, order);
    std::vector<std::pair<int64_t, EventListenerTouchOneByOne*>> keyed;
    for (const auto& l : _listeners) {
        if (!l->_registered) continue;
        int64_t key;
        if (l->_node) {
            auto it = order.find(l->_node);
            if (it == order.end()) continue; // not in the running scene
            // Negated so that an ascending sort puts the node drawn last first: number 4 becomes
            // -4 and comes before -1.
            key = -static_cast<int64_t>(it->second);
        } else {
            // Fixed negative priorities come before every scene-graph listener, positive after.
            key = l->_fixedPriority < 0 ? INT64_MIN / 2 + l->_fixedPriority : INT64_MAX / 2 + l->_fixedPriority;
        }
        keyed.emplace_back(key, l.get());
    }
    // Listeners on the same node share a key, and the stable sort leaves them in the order they
    // were added.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<EventListenerTouchOneByOne*> out;
    out.reserve(keyed.size());
    for (auto& k : keyed) out.push_back(k.second);
    return out;
}

void EventDispatcher::dispatchTouch(TouchPhase phase, Touch* touch) {
    if (!_enabled || !touch) return;
    {
        // The handlers may remove listeners, nodes and the touch's other holders: all are kept until the
        // dispatch is over.
        const std::vector<EventListenerTouchOneByOne*> listeners = sortedListeners();
        const std::vector<RefPtr<EventListenerTouchOneByOne>> held(listeners.begin(), listeners.end());
        const RefPtr<Touch> heldTouch(touch);
        // A counter rather than a flag, so a dispatch started from inside a handler does not purge
        // while the outer one is still going.
        ++_dispatching;
        Event event(Event::Type::Touch);
        if (phase == TouchPhase::Began) _lastClaimer = nullptr;
        for (auto* l : listeners) {
            // Checked for each listener in turn, because a handler called earlier in this loop may
            // have removed, paused or disabled it.
            if (!l->_registered || l->_paused || !l->_enabled) continue;
            event.setCurrentTarget(l->_node);
            if (phase == TouchPhase::Began) {
                if (!l->onTouchBegan) continue;
                const bool claimed = l->onTouchBegan(touch, &event);
                // The began handler may have removed its own listener; recording the claim then
                // would leave a touch on an unregistered listener.
                if (claimed && l->_registered) {
                    l->_claimed.push_back(touch);
                    if (!_lastClaimer) _lastClaimer = l;
                    // Swallowing takes effect only with a claim: a swallowing listener that
                    // returns false lets the touch go on to those below.
                    if (l->_swallow) break;
                }
            } else {
                auto it = std::find(l->_claimed.begin(), l->_claimed.end(), touch);
                if (it == l->_claimed.end()) continue;
                if (phase == TouchPhase::Moved) {
                    if (l->onTouchMoved) l->onTouchMoved(touch, &event);
                } else {
                    // The claim goes before the callback runs, so hasClaimed is already false
                    // inside the ended and cancelled handlers.
                    l->_claimed.erase(std::find(l->_claimed.begin(), l->_claimed.end(), touch));
                    if (phase == TouchPhase::Ended && l->onTouchEnded) l->onTouchEnded(touch, &event);
                    if (phase == TouchPhase::Cancelled && l->onTouchCancelled) l->onTouchCancelled(touch, &event);
                }
                if (l->_swallow) break;
            }
            if (event.isStopped()) break;
        }
        --_dispatching;
        // Claims of a touch that ended elsewhere must not outlive it.
        if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled)
            for (const auto& l : _listeners)
                l->_claimed.erase(std::remove(l->_claimed.begin(), l->_claimed.end(), touch), l->_claimed.end());
    }
    purgeRemoved();
}

} // namespace engine
