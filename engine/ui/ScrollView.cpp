/*
 * Moves one container node beneath a clipped window, and every position written here passes
 * through clampPosition. The position changes in three ways: direct sets and jumps, a timed scroll
 * that update() plays frame by frame, and finger drags. Touches arrive either from the view's own
 * listener or from a child widget through interceptTouchEvent, and both routes feed handlePress,
 * handleMove and handleRelease. A fast enough release ends in startAutoScroll, so a flick is an
 * ordinary timed scroll.
 */
#include "engine/ui/ScrollView.h"

#include "engine/core/Director.h"
#include "engine/core/Touch.h"
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace ui {
namespace {
// Velocity after a flick is measured over the last moments of the drag.
constexpr double kVelocityWindow = 0.1;
// A slower release leaves the strip where the finger left it.
constexpr float kMinFlickSpeed = 50.f; // units per second
constexpr float kInertiaFactor = 0.7f; // how far a flick carries: speed times this many seconds

// Covers most of the way early: t = 0.5 already gives 1 - 1/32, about 0.97.
float quintEaseOut(float t) {
    const float u = 1.f - t;
    return 1.f - u * u * u * u * u;
}
} // namespace

ScrollView* ScrollView::create() {
    auto* view = new ScrollView();
    view->init();
    view->autorelease();
    return view;
}

ScrollView::ScrollView() = default;
ScrollView::~ScrollView() = default;

bool ScrollView::init() {
    Widget::init();
    setTouchEnabled(true);
    _inner = Node::create();
    // With a zero anchor the node's position is its bottom left corner, which the clamping
    // arithmetic relies on.
    _inner->setAnchorPoint(Vec2::ZERO);
    _inner->setCascadeOpacityEnabled(true);
    _inner->setCascadeColorEnabled(true);
    // The qualified call matters: this class's own addChild would put the container inside itself.
    Node::addChild(_inner, 0);
    scheduleUpdate();
    return true;
}

void ScrollView::onEnter() {
    Widget::onEnter();
    scheduleUpdate();
}

void ScrollView::setDirection(Direction direction) {
    _direction = direction;
    // Setting the same position again snaps an axis that no longer scrolls back to its resting
    // place.
    setInnerContainerPosition(_inner->getPosition());
}

void ScrollView::setContentSize(const Size& size) {
    Widget::setContentSize(size);
    // The container does not exist until init() makes it. Passing its current size again raises it
    // to at least the new visible size and clamps the position anew.
    if (_inner) setInnerContainerSize(_inner->getContentSize());
}

// For a visible height of 100 and a container growing from 300 to 400 at y = -200, y becomes -300
// and the top edge stays at 100.
void ScrollView::setInnerContainerSize(const Size& size) {
    const Size visible = getContentSize();
    const Size inner(std::max(size.width, visible.width), std::max(size.height, visible.height));
    const Size old = _inner->getContentSize();
    Vec2 pos = _inner->getPosition();
    // Keep the top edge where it was (a horizontal strip hangs from the view's top edge).
    pos.y += old.height - inner.height;
    _inner->setContentSize(inner);
    // The shift above misses a change of the visible height alone, so a strip that does not scroll
    // vertically is pinned to the top outright.
    if (!scrollsY()) pos.y = visible.height - inner.height;
    _inner->setPosition(clampPosition(pos));
}

const Size& ScrollView::getInnerContainerSize() const { return _inner->getContentSize(); }

// On an axis that does not scroll, the caller's value is ignored. This does not stop a running
// timed scroll, whose next update() overwrites the position; the jumps clear _autoScrolling first
// for that reason.
void ScrollView::setInnerContainerPosition(const Vec2& position) {
    Vec2 pos = position;
    if (!scrollsY()) pos.y = getContentSize().height - _inner->getContentSize().height;
    if (!scrollsX()) pos.x = 0.f;
    _inner->setPosition(clampPosition(pos));
}

const Vec2& ScrollView::getInnerContainerPosition() const { return _inner->getPosition(); }

// The far end of the range: 300 visible and 800 inside give -500. The cap at 0 keeps the range
// valid if the container is smaller than the view.
Vec2 ScrollView::minPosition() const {
    const Size visible = getContentSize();
    const Size inner = _inner->getContentSize();
    return Vec2(std::min(0.f, visible.width - inner.width), std::min(0.f, visible.height - inner.height));
}

Vec2 ScrollView::clampPosition(const Vec2& p) const {
    const Vec2 lo = minPosition();
    return Vec2(clampf(p.x, lo.x, 0.f), clampf(p.y, lo.y, 0.f));
}

void ScrollView::jumpToLeft() {
    _autoScrolling = false;
    setInnerContainerPosition(Vec2(0.f, _inner->getPositionY()));
}
void ScrollView::jumpToRight() {
    _autoScrolling = false;
    setInnerContainerPosition(Vec2(minPosition().x, _inner->getPositionY()));
}
// Lowering the container brings its top edge into view, so the top is the minimum y and the bottom
// is 0.
void ScrollView::jumpToTop() {
    _autoScrolling = false;
    setInnerContainerPosition(Vec2(_inner->getPositionX(), minPosition().y));
}
void ScrollView::jumpToBottom() {
    _autoScrolling = false;
    setInnerContainerPosition(Vec2(_inner->getPositionX(), 0.f));
}
// Percent runs from the left end: with a minimum x of -500, 25 gives -125.
void ScrollView::jumpToPercentHorizontal(float percent) {
    _autoScrolling = false;
    setInnerContainerPosition(Vec2(minPosition().x * clampf(percent, 0.f, 100.f) / 100.f, _inner->getPositionY()));
}

void ScrollView::scrollToLeft(float t, bool attenuated) {
    startAutoScroll(Vec2(0.f, _inner->getPositionY()), t, attenuated);
}
void ScrollView::scrollToRight(float t, bool attenuated) {
    startAutoScroll(Vec2(minPosition().x, _inner->getPositionY()), t, attenuated);
}
void ScrollView::scrollToTop(float t, bool attenuated) {
    startAutoScroll(Vec2(_inner->getPositionX(), minPosition().y), t, attenuated);
}
void ScrollView::scrollToBottom(float t, bool attenuated) {
    startAutoScroll(Vec2(_inner->getPositionX(), 0.f), t, attenuated);
}
void ScrollView::scrollToPercentHorizontal(float percent, float t, bool attenuated) {
    startAutoScroll(Vec2(minPosition().x * clampf(percent, 0.f, 100.f) / 100.f, _inner->getPositionY()), t, attenuated);
}

// Replaces any scroll in progress, starting from the current position. A time of zero or less
// moves at once, which also keeps update() from dividing by zero.
void ScrollView::startAutoScroll(const Vec2& target, float timeInSec, bool attenuated) {
    const Vec2 clamped = clampPosition(target);
    if (timeInSec <= 0.f) {
        _autoScrolling = false;
        setInnerContainerPosition(clamped);
        return;
    }
    _autoScrolling = true;
    _autoAttenuated = attenuated;
    _autoStart = _inner->getPosition();
    _autoTarget = clamped;
    _autoDuration = timeInSec;
    _autoElapsed = 0.f;
}

void ScrollView::update(float dt) {
    if (!_autoScrolling) return;
    _autoElapsed += dt;
    // Done in the first frame at or after the duration (the frame clock's rounding forgiven).
    const bool done = _autoElapsed >= _autoDuration - 1e-4f;
    const float t = done ? 1.f : _autoElapsed / _autoDuration;
    const float f = _autoAttenuated ? quintEaseOut(t) : t;
    setInnerContainerPosition(_autoStart + (_autoTarget - _autoStart) * f);
    if (done) _autoScrolling = false;
}

bool ScrollView::isInVisibleArea(const Vec2& worldPoint) const {
    const AffineTransform m = getNodeToWorldTransform();
    const float det = m.a * m.d - m.b * m.c;
    // A view scaled to nothing has no inverse transform, so no point counts as inside it.
    if (std::fabs(det) < 1e-9f) return false;
    const Vec2 local = m.inverse().apply(worldPoint);
    return Rect(0.f, 0.f, _contentSize.width, _contentSize.height).containsPoint(local);
}

// ---- children ----

void ScrollView::addChild(Node* child) { _inner->addChild(child); }
void ScrollView::addChild(Node* child, int z) { _inner->addChild(child, z); }
void ScrollView::addChild(Node* child, int z, int tag) { _inner->addChild(child, z, tag); }
void ScrollView::addChild(Node* child, int z, const std::string& name) { _inner->addChild(child, z, name); }
void ScrollView::removeAllChildrenWithCleanup(bool cleanup) { _inner->removeAllChildrenWithCleanup(cleanup); }

void ScrollView::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    if (!_visible) return;
    if (!_clipping) {
        Widget::visit(renderer, parentTransform);
        return;
    }
    const AffineTransform m = parentTransform * getNodeToParentTransform();
    renderer.pushScissor(m.apply(Rect(0.f, 0.f, _contentSize.width, _contentSize.height)));
    Widget::visit(renderer, parentTransform);
    renderer.popScissor();
}

// ---- touches ----

bool ScrollView::onTouchBegan(Touch* touch, Event*) {
    if (!_touchEnabled || !_enabled || !isRunning() || !isVisibleInTree()) return false;
    if (!isInVisibleArea(touch->getLocation())) return false;
    // A point that an outer clipping scroll view cuts off is not a touch on this one.
    for (const Node* p = getParent(); p; p = p->getParent())
        if (auto* scroll = dynamic_cast<const ScrollView*>(p))
            if (scroll->isClippingEnabled() && !scroll->isInVisibleArea(touch->getLocation())) return false;
    _tracking = true;
    handlePress(touch);
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event*) {
    if (_tracking) handleMove(touch, nullptr);
}

void ScrollView::onTouchEnded(Touch*, Event*) {
    if (!_tracking) return;
    _tracking = false;
    handleRelease();
}

void ScrollView::onTouchCancelled(Touch*, Event*) {
    if (!_tracking) return;
    _tracking = false;
    // With no samples left, handleRelease resets the drag state but starts no inertia.
    _samples.clear();
    handleRelease();
}

void ScrollView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    switch (type) {
    case TouchEventType::BEGAN: handlePress(touch); break;
    case TouchEventType::MOVED: handleMove(touch, sender); break;
    case TouchEventType::ENDED: handleRelease(); break;
    case TouchEventType::CANCELED:
        _samples.clear();
        handleRelease();
        break;
    }
}

void ScrollView::handlePress(Touch* touch) {
    // A press on a child widget reaches here twice (the view's own listener and the widget's), the
    // second time with the scroll already stopped.
    _pressStoppedAutoScroll = _autoScrolling || (_touching && _pressStoppedAutoScroll);
    // Cleared only after the line above has read it.
    _autoScrolling = false;
    _touching = true;
    _dragging = false;
    // Measured in the view's space, not the container's, so the point does not shift as the strip
    // moves.
    _pressPoint = _lastPoint = convertToNodeSpace(touch->getLocation());
    _samples.clear();
    _samples.push_back(Sample{Director::getInstance().getTotalTime(), _pressPoint});
}

// May run twice for one finger movement, once per route; the second call finds _lastPoint already
// updated, so its delta is zero.
void ScrollView::handleMove(Touch* touch, Widget* sender) {
    if (!_touching) return;
    const Vec2 point = convertToNodeSpace(touch->getLocation());
    Vec2 delta = point - _lastPoint;
    _lastPoint = point;
    if (!scrollsX()) delta.x = 0.f;
    if (!scrollsY()) delta.y = 0.f;
    setInnerContainerPosition(_inner->getPosition() + delta);
    // Only travel along a scrolling axis counts: sliding vertically on a horizontal strip never
    // cancels a button's press.
    Vec2 travel = point - _pressPoint;
    if (!scrollsX()) travel.x = 0.f;
    if (!scrollsY()) travel.y = 0.f;
    if (!_dragging && travel.length() > kClickCancelDistance) _dragging = true;
    // Kept apart from the test above because the view's own listener, which passes no sender, may
    // have set _dragging first.
    if (_dragging && sender) sender->cancelPress();
    const double now = Director::getInstance().getTotalTime();
    _samples.push_back(Sample{now, point});
    while (_samples.size() > 2 && now - _samples.front().time > kVelocityWindow) _samples.pop_front();
}

// When both routes report the release, the second call stops at _touching.
void ScrollView::handleRelease() {
    if (!_touching) return;
    _touching = false;
    const bool wasDragging = _dragging;
    _dragging = false;
    if (!_inertia || !wasDragging || _samples.size() < 2) return;
    const Sample& first = _samples.front();
    const Sample& last = _samples.back();
    const double span = last.time - first.time;
    // A finger held still before lifting carries no speed.
    if (span <= 0.0 || Director::getInstance().getTotalTime() - last.time > kVelocityWindow) return;
    Vec2 velocity = (last.point - first.point) / float(span);
    if (!scrollsX()) velocity.x = 0.f;
    if (!scrollsY()) velocity.y = 0.f;
    const float speed = velocity.length();
    if (speed < kMinFlickSpeed) return;
    // The duration grows with the fourth root of speed: 80 units per second gives 1 second over 56
    // units, 405 gives 1.5 seconds over 283.5. startAutoScroll clamps the target but not the time,
    // so a flick near an end takes just as long.
    const float time = std::sqrt(std::sqrt(speed / 5.f)) * 0.5f;
    startAutoScroll(_inner->getPosition() + velocity * kInertiaFactor, time, true);
}

} // namespace ui
} // namespace engine
