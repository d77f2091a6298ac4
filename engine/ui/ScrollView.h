// A scroll view: a visible window (its content size) onto a larger inner container that holds the
// children. Children are clipped to the visible area. The strip moves by dragging (with inertia after
// a flick), by jumps to either end, and by timed scrolls to either end, optionally attenuated (fast at
// first, slowing down to the end). The inner container never leaves the visible area uncovered: its
// position stays between the two ends.
//
// Coordinates: the inner container's origin is its bottom left corner in the scroll view's space;
// at the left end its x is 0, at the right end it is visibleWidth - innerWidth. A horizontal strip
// keeps the inner container's top edge on the view's top edge.
#pragma once

#include "engine/ui/Widget.h"

#include <deque>

namespace engine {
namespace ui {

class ScrollView : public Widget {
public:
    enum class Direction { NONE, VERTICAL, HORIZONTAL, BOTH };

    static ScrollView* create();

    void setDirection(Direction direction);
    Direction getDirection() const { return _direction; }

    // The node that holds the scrolled children.
    Node* getInnerContainer() const { return _inner; }
    // At least the visible size in each direction.
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;
    void setInnerContainerPosition(const Vec2& position);
    const Vec2& getInnerContainerPosition() const;

    // The visible size is the content size.
    void setContentSize(const Size& size) override;

    void jumpToLeft();
    void jumpToRight();
    void jumpToTop();
    void jumpToBottom();
    void jumpToPercentHorizontal(float percent);
    void scrollToLeft(float timeInSec, bool attenuated);
    void scrollToRight(float timeInSec, bool attenuated);
    void scrollToTop(float timeInSec, bool attenuated);
    void scrollToBottom(float timeInSec, bool attenuated);
    void scrollToPercentHorizontal(float percent, float timeInSec, bool attenuated);
    bool isAutoScrolling() const { return _autoScrolling; }
    // Whether the last press landed on the view while it was scrolling on its own (the press stops it):
    // what was under the finger then was passing by.
    bool pressStoppedAutoScroll() const { return _pressStoppedAutoScroll; }
    bool isDragging() const { return _dragging; }
    void stopAutoScroll() { _autoScrolling = false; }

    void setInertiaScrollEnabled(bool enabled) { _inertia = enabled; }
    bool isInertiaScrollEnabled() const { return _inertia; }
    // Kept for callers that set it; the strip never bounces past its ends.
    void setBounceEnabled(bool enabled) { _bounce = enabled; }
    bool isBounceEnabled() const { return _bounce; }
    void setScrollBarEnabled(bool) {}
    void setClippingEnabled(bool enabled) { _clipping = enabled; }
    bool isClippingEnabled() const { return _clipping; }
    // Whether a GL (world) point is inside the visible area.
    bool isInVisibleArea(const Vec2& worldPoint) const;

    // Children go into the inner container.
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    void visit(Renderer& renderer, const AffineTransform& parentTransform) override;
    void update(float dt) override;
    void onEnter() override;
    // A child widget's touch: the scroll view follows the drag and cancels the child's press once the
    // drag has gone beyond kClickCancelDistance.
    void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;

    ~ScrollView() override;

protected:
    ScrollView();
    bool init() override;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    void handlePress(Touch* touch);
    void handleMove(Touch* touch, Widget* sender);
    void handleRelease();
    void startAutoScroll(const Vec2& target, float timeInSec, bool attenuated);
    Vec2 clampPosition(const Vec2& position) const;
    Vec2 minPosition() const;
    bool scrollsX() const { return _direction == Direction::HORIZONTAL || _direction == Direction::BOTH; }
    bool scrollsY() const { return _direction == Direction::VERTICAL || _direction == Direction::BOTH; }

    Node* _inner = nullptr; // a child
    Direction _direction = Direction::HORIZONTAL;
    bool _inertia = true;
    bool _bounce = false;
    bool _clipping = true;

    // Dragging.
    bool _touching = false;
    bool _dragging = false; // moved beyond kClickCancelDistance since the press
    Vec2 _pressPoint;       // in this node's space
    Vec2 _lastPoint;
    struct Sample {
        double time;
        Vec2 point;
    };
    std::deque<Sample> _samples;

    // Timed scrolling (also the inertia after a flick).
    bool _autoScrolling = false;
    bool _pressStoppedAutoScroll = false;
    bool _autoAttenuated = false;
    Vec2 _autoStart, _autoTarget;
    float _autoDuration = 0.f;
    float _autoElapsed = 0.f;
};

} // namespace ui
} // namespace engine
