// UI widgets: nodes that take touches themselves. A widget claims a touch that begins on it (in its
// content rectangle, visible, enabled, and inside the visible area of every scroll view it sits in)
// and swallows it. A widget inside a scroll view shares its touches with the scroll view, so dragging
// on a button still scrolls the strip; once the drag has scrolled beyond a small distance the press is
// cancelled and releasing the finger is not a click.
#pragma once

#include "engine/core/EventDispatcher.h"
#include "engine/nodes/Node.h"

#include <functional>

namespace engine {
class Touch;
class Event;

namespace ui {

enum class TextureResType { LOCAL, PLIST };

class ScrollView;

class Widget : public Node {
public:
    enum class TouchEventType { BEGAN, MOVED, ENDED, CANCELED };
    using ccWidgetClickCallback = std::function<void(Ref*)>;
    using ccWidgetTouchCallback = std::function<void(Ref*, TouchEventType)>;

    ~Widget() override;

    // A disabled widget takes no touches and shows its disabled look.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }
    // A widget that is not bright shows its disabled look (it still takes touches when enabled).
    virtual void setBright(bool bright);
    bool isBright() const { return _bright; }
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchEnabled; }
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const;
    // Pressed right now (the finger went down on it and is still over it).
    bool isHighlighted() const { return _highlighted; }

    // Called with the widget when a press is released on it.
    void addClickEventListener(const ccWidgetClickCallback& callback) { _clickCallback = callback; }
    void addTouchEventListener(const ccWidgetTouchCallback& callback) { _touchCallback = callback; }

    // Whether a GL (world) point lands on the widget, inside every clipping scroll view above it.
    virtual bool hitTest(const Vec2& worldPoint) const;
    // The widget and all its ancestors are visible.
    bool isVisibleInTree() const;

    // The touch's press no longer counts: no click at its end (a scroll view took the drag over).
    void cancelPress();

    void onEnter() override;
    void onExit() override;

    // How far (in the scroll view's units) a drag must move before the press under it is cancelled.
    static constexpr float kClickCancelDistance = 10.f;

protected:
    Widget();
    bool init() override;

    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    // Shows the normal, pressed or disabled look for the current state.
    virtual void onPressStateChanged() {}
    // A child widget shares its touch (scroll views take part in their buttons' drags).
    virtual void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch);
    ScrollView* findScrollParent() const;
    void setHighlighted(bool highlighted);

    RefPtr<EventListenerTouchOneByOne> _listener;
    ccWidgetClickCallback _clickCallback;
    ccWidgetTouchCallback _touchCallback;
    bool _enabled = true;
    bool _bright = true;
    bool _touchEnabled = false;
    bool _highlighted = false;
    bool _pressCancelled = false;
    bool _tracking = false;

    friend class ScrollView;
};

} // namespace ui
} // namespace engine
