/*
 * Maintains a tree of reference-counted nodes, computes their transforms and inherited opacity and
 * colour, and walks the tree for drawing. Adding a child retains it and marks the list as
 * unsorted; sorting waits until the parent next enters or is visited. Entering, exiting and
 * cleaning up pass from a node down to its children, and the running flag decides whether new
 * actions and timers start paused. Actions, timers and event listeners live in managers owned by
 * the single Director, keyed by node pointer, so a node has to withdraw from them before it dies.
 */
#include "engine/nodes/Node.h"

#include "engine/actions/Action.h"
#include "engine/core/ActionManager.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Touch.h"
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
// Shared by all parents and starting at 1, so the field's default of 0 means a node was never
// inserted. It grows on insertion and on reordering, and breaks ties between equal z-orders.
uint64_t g_orderOfArrival = 1;
}

Node::Node() : _anchorPoint(0.f, 0.f) {}

// Construction and init() are separate because init() is virtual and can fail, in which case the
// result is null. The returned node is autoreleased, so it has to be added to a parent or retained
// to outlive the pool.
Node* Node::create() {
    auto* node = new Node();
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

Node::~Node() {
    // A node can die without having been removed with cleanup (its last owner let go): nothing may
    // keep pointing at it.
    Director& director = Director::getInstance();
    director.getActionManager().removeAllActionsFromTarget(this);
    director.getScheduler().unscheduleAllForTarget(this);
    director.getEventDispatcher().removeEventListenersForTarget(this);
    // Children that someone else still retains outlive this node, so their parent pointer is
    // cleared. That happens before release(), which may delete the child.
    for (Node* child : _children) {
        child->_parent = nullptr;
        child->release();
    }
}

// ---- hierarchy ----

void Node::addChild(Node* child) { addChild(child, child ? child->_localZOrder : 0); }

// A child that already has a parent is refused silently, not moved: it has to be removed from the
// old parent first. Null and the node itself are ignored too.
void Node::addChild(Node* child, int localZOrder) {
    if (!child || child->_parent || child == this) return;
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    // Checked before setTag so that a refused child keeps its old tag.
    if (!child || child->_parent || child == this) return;
    child->setTag(tag);
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child || child->_parent || child == this) return;
    child->setName(name);
    insertChild(child, localZOrder);
}

// Precondition: the callers have checked that the child is non-null and has no parent. The child
// goes to the end of the list whatever its z, and the dirty flag leaves the placing to
// sortAllChildren().
void Node::insertChild(Node* child, int z) {
    child->retain();
    _children.push_back(child);
    child->_localZOrder = z;
    child->_orderOfArrival = g_orderOfArrival++;
    child->_parent = this;
    _reorderDirty = true;
    // Under a running parent the child enters at once, after its parent pointer and order are set
    // so its callbacks can use them. Otherwise it enters when this node's own onEnter() runs.
    if (_running) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

// Looks at direct children only and returns the first match in the current list order, which
// sorting can change when tags repeat.
Node* Node::getChildByTag(int tag) const {
    for (Node* child : _children)
        if (child->_tag == tag) return child;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : _children)
        if (child->_name == name) return child;
    return nullptr;
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (_parent) _parent->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    auto it = std::find(_children.begin(), _children.end(), child);
    if (it == _children.end()) return;
    detachChild(child, static_cast<size_t>(it - _children.begin()), cleanup);
}

// The exit callbacks and cleanup run while the child is still linked, so they can reach the
// parent. release() comes last because it may destroy the child.
void Node::detachChild(Node* child, size_t index, bool cleanup) {
    if (_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    child->_parent = nullptr;
    _children.erase(_children.begin() + static_cast<std::ptrdiff_t>(index));
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name)) removeChild(child, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    while (!_children.empty()) detachChild(_children.back(), _children.size() - 1, cleanup);
}

// The fresh arrival number moves the child behind siblings of equal z even if its z is unchanged:
// with A and B both at 0, reordering A to 0 makes it draw after B.
void Node::reorderChild(Node* child, int localZOrder) {
    if (!child || child->_parent != this) return;
    child->_localZOrder = localZOrder;
    child->_orderOfArrival = g_orderOfArrival++;
    _reorderDirty = true;
}

// With a parent the change has to go through reorderChild() so that the list is sorted again.
// Without one the value is just stored, and addChild(child) picks it up later.
void Node::setLocalZOrder(int z) {
    if (_parent) _parent->reorderChild(this, z);
    else _localZOrder = z;
}

void Node::sortAllChildren() {
    if (!_reorderDirty) return;
    std::stable_sort(_children.begin(), _children.end(), [](const Node* a, const Node* b) {
        if (a->_localZOrder != b->_localZOrder) return a->_localZOrder < b->_localZOrder;
        return a->_orderOfArrival < b->_orderOfArrival;
    });
    _reorderDirty = false;
}

// ---- geometry ----

void Node::setPosition(const Vec2& position) { _position = position; }
void Node::setAnchorPoint(const Vec2& anchor) { _anchorPoint = anchor; }
// The anchor is a fraction of the content size: (0.5, 0.5) on a 100 by 40 node gives (50, 20).
Vec2 Node::getAnchorPointInPoints() const {
    return Vec2(_anchorPoint.x * _contentSize.width, _anchorPoint.y * _contentSize.height);
}
void Node::setContentSize(const Size& size) { _contentSize = size; }
void Node::setScale(float scale) { _scaleX = _scaleY = scale; }
void Node::setScale(float scaleX, float scaleY) {
    _scaleX = scaleX;
    _scaleY = scaleY;
}
void Node::setScaleX(float scaleX) { _scaleX = scaleX; }
void Node::setScaleY(float scaleY) { _scaleY = scaleY; }
void Node::setRotation(float degrees) { _rotation = degrees; }
void Node::setSkewX(float degrees) { _skewX = degrees; }
void Node::setSkewY(float degrees) { _skewY = degrees; }
void Node::setIgnoreAnchorPointForPosition(bool ignore) { _ignoreAnchorPointForPosition = ignore; }

// The product is translation, rotation with scale, skew, then minus the anchor; the rightmost
// factor acts on a point first.
AffineTransform Node::getNodeToParentTransform() const {
    const Vec2 anchor = getAnchorPointInPoints();
    Vec2 pos = _position;
    // Cancels the anchor shift at the end for an unrotated, unscaled node: size 100 by 40, anchor
    // (0.5, 0.5) and position (10, 10) give pos (60, 30), and the corner lands on (10, 10) again.
    if (_ignoreAnchorPointForPosition) pos += anchor;
    // Positive rotation turns clockwise on a y-up screen.
    const float rad = -degreesToRadians(_rotation);
    const float cr = std::cos(rad), sr = std::sin(rad);
    const AffineTransform rotateScale{cr * _scaleX, sr * _scaleX, -sr * _scaleY, cr * _scaleY, 0.f, 0.f};
    AffineTransform m = AffineTransform::translation(pos.x, pos.y) * rotateScale;
    if (_skewX != 0.f || _skewY != 0.f) {
        // Skew X moves x in proportion to y: at 45 degrees the point (0, 10) becomes (10, 10).
        const AffineTransform skew{
            1.f, std::tan(degreesToRadians(_skewY)), std::tan(degreesToRadians(_skewX)), 1.f, 0.f, 0.f};
        m = m * skew;
    }
    if (anchor.x != 0.f || anchor.y != 0.f) m = m * AffineTransform::translation(-anchor.x, -anchor.y);
    return m;
}

// Each ancestor is multiplied on the left, since its transform applies after those below it. The
// root's own transform is included.
AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform m = getNodeToParentTransform();
    for (const Node* p = _parent; p; p = p->_parent) m = p->getNodeToParentTransform() * m;
    return m;
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }
Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }
// Same as convertToNodeSpace but measured from the anchor point: node-space (70, 30) with the
// anchor at (50, 20) gives (20, 10).
Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}
Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}
Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const { return convertToNodeSpace(touch->getLocation()); }

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().apply(Rect(0.f, 0.f, _contentSize.width, _contentSize.height));
}

// ---- appearance ----

uint8_t Node::getDisplayedOpacity() const {
    // Wider than uint8_t so the products fit. Division truncates at each level: 128 under a
    // cascading parent at 128 gives 16384 / 255 = 64. The walk ends at the first ancestor that
    // does not cascade, even if one above it does.
    unsigned value = _opacity;
    for (const Node* p = _parent; p && p->_cascadeOpacity; p = p->_parent) value = value * p->_opacity / 255;
    return static_cast<uint8_t>(value);
}

Color3B Node::getDisplayedColor() const {
    unsigned r = _color.r, g = _color.g, b = _color.b;
    for (const Node* p = _parent; p && p->_cascadeColor; p = p->_parent) {
        r = r * p->_color.r / 255;
        g = g * p->_color.g / 255;
        b = b * p->_color.b / 255;
    }
    return Color3B(uint8_t(r), uint8_t(g), uint8_t(b));
}

Color4B Node::getDisplayedColor4B() const {
    const Color3B c = getDisplayedColor();
    return Color4B(c.r, c.g, c.b, getDisplayedOpacity());
}

// ---- actions ----

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // On a node that is not running the action is added paused; resume() in onEnter() starts it.
    getActionManager().addAction(action, this, !_running);
    return action;
}
void Node::stopAllActions() { getActionManager().removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) { getActionManager().removeAction(action); }
void Node::stopActionByTag(int tag) { getActionManager().removeActionByTag(tag, this); }
Action* Node::getActionByTag(int tag) const { return getActionManager().getActionByTag(tag, this); }
size_t Node::getNumberOfRunningActions() const { return getActionManager().getNumberOfRunningActionsInTarget(this); }

// ---- scheduling ----

void Node::scheduleUpdate() {
    // The callback holds a bare pointer to this node, which is why the destructor must unschedule
    // everything. Calling update() through it reaches the subclass override.
    getScheduler().scheduleUpdate(
        this, [this](float dt) { update(dt); }, !_running);
}
void Node::unscheduleUpdate() { getScheduler().unscheduleUpdate(this); }

void Node::schedule(const std::function<void(float)>& callback, float interval, const std::string& key) {
    schedule(callback, interval, Scheduler::REPEAT_FOREVER, 0.f, key);
}

void Node::schedule(const std::function<void(float)>& callback, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    getScheduler().schedule(callback, this, key, interval, repeat, delay, !_running);
}

void Node::scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key) {
    getScheduler().schedule(callback, this, key, 0.f, 0, delay, !_running);
}

void Node::unschedule(const std::string& key) { getScheduler().unschedule(key, this); }
bool Node::isScheduled(const std::string& key) const { return getScheduler().isScheduled(key, this); }
void Node::unscheduleAllCallbacks() { getScheduler().unscheduleAllForTarget(this); }

// ---- lifecycle ----

void Node::onEnter() {
    // Set before the children enter, so a child added from one of their callbacks is entered by
    // insertChild().
    _running = true;
    sortAllChildren();
    // Iterates over a copy because a callback may add or remove children, which would invalidate
    // iterators into _children.
    std::vector<Node*> children = _children;
    for (Node* child : children) child->onEnter();
    resume();
}

void Node::onEnterTransitionDidFinish() {
    std::vector<Node*> children = _children;
    for (Node* child : children) child->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    std::vector<Node*> children = _children;
    for (Node* child : children) child->onExitTransitionDidStart();
}

void Node::onExit() {
    pause();
    // Cleared before the children exit, so a child added meanwhile does not enter a node that is
    // leaving.
    _running = false;
    std::vector<Node*> children = _children;
    for (Node* child : children) child->onExit();
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    getEventDispatcher().removeEventListenersForTarget(this);
    std::vector<Node*> children = _children;
    for (Node* child : children) child->cleanup();
}

// Affects this node's own timers, actions and listeners; children and the running flag are left
// alone.
void Node::pause() {
    getScheduler().pauseTarget(this);
    getActionManager().pauseTarget(this);
    getEventDispatcher().pauseEventListenersForTarget(this);
}

void Node::resume() {
    getScheduler().resumeTarget(this);
    getActionManager().resumeTarget(this);
    getEventDispatcher().resumeEventListenersForTarget(this);
}

// ---- drawing ----

void Node::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    // An invisible node hides its whole subtree, since the children are not visited either.
    if (!_visible) return;
    const AffineTransform transform = parentTransform * getNodeToParentTransform();
    sortAllChildren();
    size_t i = 0;
    // Children with negative z go behind the node's own drawing, and the second loop continues
    // from the same index. With z-orders -1, 0 and 2 the order is -1, the node itself, 0, 2. This
    // relies on the sort just above.
    for (; i < _children.size() && _children[i]->_localZOrder < 0; ++i) _children[i]->visit(renderer, transform);
    draw(renderer, transform);
    for (; i < _children.size(); ++i) _children[i]->visit(renderer, transform);
}

Scheduler& Node::getScheduler() const { return Director::getInstance().getScheduler(); }
ActionManager& Node::getActionManager() const { return Director::getInstance().getActionManager(); }
EventDispatcher& Node::getEventDispatcher() const { return Director::getInstance().getEventDispatcher(); }

} // namespace engine
