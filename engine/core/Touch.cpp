/*
 * Each update moves the last point into the previous one; the first has none to move, so start and
 * previous take the new point and getDelta() is zero.
 */
#include "engine/core/Touch.h"

namespace engine {

Touch* Touch::create(int id) {
    auto* t = new Touch();
    t->_id = id;
    t->autorelease();
    return t;
}

void Touch::setTouchInfo(const Vec2& viewPoint, const Vec2& glPoint) {
    if (!_started) {
        _started = true;
        _start = _previous = glPoint;
        _startInView = _previousInView = viewPoint;
    } else {
        _previous = _location;
        _previousInView = _locationInView;
    }
    _location = glPoint;
    _locationInView = viewPoint;
}

} // namespace engine
