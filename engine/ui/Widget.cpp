/*
 * Turns single touches into presses and clicks for a scene node. init registers one touch listener
 * whose callbacks lead to onTouchBegan, onTouchMoved, onTouchEnded and onTouchCancelled; the first
 * sets _tracking, and the other three do nothing without it. In each handler the nearest scroll
 * view above hears of the event before the widget's own callback, so a cancelPress made there
 * comes in time to stop the click. Changes of look go through onPressStateChanged.
 */
#include "engine/ui/Widget.h"

#include "engine/core/Director.h"
#include "engine/core/Touch.h"
#include "engine/ui/ScrollView.h"

#include <cmath>

namespace engine {
namespace ui {

Widget::Widget() { _anchorPoint = Vec2(0.5f, 0.5f); }

Widget::~Widget() {
    // The listener's lambdas hold a raw this, so it has to leave the dispatcher before the
    // widget's memory goes.
    if (_listener) getEventDispatcher().removeEventListener(_listener.get());
}

bool Widget::init() {
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    _listener = EventListenerTouchOneByOne::create();
    _listener->setSwallowTouches(true);
    _listener->setEnabled(_touchEnabled);
    _listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    _listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    _listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    _listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    getEventDispatcher().addEventListenerWithSceneGraphPriority(_listener.get(), this);
    return true;
}

void Widget::setEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    // Drops a press in progress, but _tracking stays set, so the touch's end still reaches
    // _touchCallback, as CANCELED.
    if (!enabled) cancelPress();
    onPressStateChanged();
}

void Widget::setBright(bool bright) {
    if (_bright == bright) return;
    _bright = bright;
    onPressStateChanged();
}

void Widget::setTouchEnabled(bool enabled) {
    _touchEnabled = enabled;
    if (_listener) _listener->setEnabled(enabled);
}

void Widget::setSwallowTouches(bool swallow) {
    if (_listener) _listener->setSwallowTouches(swallow);
}

bool Widget::isSwallowTouches() const { return _listener && _listener->isSwallowTouches(); }

bool Widget::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

bool Widget::hitTest(const Vec2& worldPoint) const {
    const AffineTransform m = getNodeToWorldTransform();
    // A matrix with determinant 0 has no inverse: scale 0 on one axis gives 0 and no hit, while
    // scale 0.5 on both gives 0.25 and goes on.
    const float det = m.a * m.d - m.b * m.c;
    if (std::fabs(det) < 1e-9f) return false; // scaled to nothing
    const Vec2 local = m.inverse().apply(worldPoint);
    if (!Rect(0.f, 0.f, _contentSize.width, _contentSize.height).containsPoint(local)) return false;
    // Every clipping scroll view up the tree must show the point, not just the nearest, since an
    // outer one can hide part of an inner one.
    for (const Node* p = getParent(); p; p = p->getParent())
        if (auto* scroll = dynamic_cast<const ScrollView*>(p))
            if (scroll->isClippingEnabled() && !scroll->isInVisibleArea(worldPoint)) return false;
    return true;
}

ScrollView* Widget::findScrollParent() const {
    for (Node* p = getParent(); p; p = p->getParent())
        if (auto* scroll = dynamic_cast<ScrollView*>(p)) return scroll;
    return nullptr;
}

void Widget::setHighlighted(bool highlighted) {
    if (_highlighted == highlighted) return;
    _highlighted = highlighted;
    onPressStateChanged();
}

void Widget::cancelPress() {
    // The flag outlasts the highlight: without it, the next move over the widget would light it
    // again and the release would count as a click.
    _pressCancelled = true;
    setHighlighted(false);
}

void Widget::interceptTouchEvent(TouchEventType, Widget*, Touch*) {}

bool Widget::onTouchBegan(Touch* touch, Event*) {
    if (!_touchEnabled || !_enabled || !isRunning() || !isVisibleInTree() || !hitTest(touch->getLocation()))
        return false;
    _tracking = true;
    _pressCancelled = false;
    setHighlighted(true);
    if (ScrollView* scroll = findScrollParent()) scroll->interceptTouchEvent(TouchEventType::BEGAN, this, touch);
    if (_touchCallback) _touchCallback(this, TouchEventType::BEGAN);
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event*) {
    if (!_tracking) return;
    const RefPtr<Widget> keep(this); // a callback may remove this widget
    if (ScrollView* scroll = findScrollParent()) scroll->interceptTouchEvent(TouchEventType::MOVED, this, touch);
    // Runs after the scroll view's turn, so a cancelPress made there is seen in this same move. A
    // finger that slides off and back lights the widget again unless the press was cancelled.
    setHighlighted(!_pressCancelled && _enabled && hitTest(touch->getLocation()));
    if (_touchCallback) _touchCallback(this, TouchEventType::MOVED);
}

void Widget::onTouchEnded(Touch* touch, Event*) {
    if (!_tracking) return;
    _tracking = false;
    const RefPtr<Widget> keep(this); // a callback may remove this widget
    if (ScrollView* scroll = findScrollParent()) scroll->interceptTouchEvent(TouchEventType::ENDED, this, touch);
    // Worked out before setHighlighted(false) clears the flag. _highlighted dates from the last
    // change, so the release point itself is not tested.
    const bool click = _highlighted && !_pressCancelled && _enabled;
    setHighlighted(false);
    if (click) {
        if (_touchCallback) _touchCallback(this, TouchEventType::ENDED);
        if (_clickCallback) _clickCallback(this);
    } else if (_touchCallback) {
        _touchCallback(this, TouchEventType::CANCELED);
    }
}

void Widget::onTouchCancelled(Touch* touch, Event*) {
    if (!_tracking) return;
    _tracking = false;
    const RefPtr<Widget> keep(this); // a callback may remove this widget
    if (ScrollView* scroll = findScrollParent()) scroll->interceptTouchEvent(TouchEventType::CANCELED, this, touch);
    setHighlighted(false);
    if (_touchCallback) _touchCallback(this, TouchEventType::CANCELED);
}

void Widget::onEnter() {
    // A widget removed with cleanup lost its listener; back in a scene it takes touches again.
    if (_listener && !_listener->isRegistered())
        getEventDispatcher().addEventListenerWithSceneGraphPriority(_listener.get(), this);
    Node::onEnter();
}

void Widget::onExit() {
    // Forgets the touch, so a later move or end of it is ignored even if the widget is back in a
    // scene by then.
    _tracking = false;
    _pressCancelled = false;
    setHighlighted(false);
    Node::onExit();
}

} // namespace ui
} // namespace engine
