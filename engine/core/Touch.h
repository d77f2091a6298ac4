// One touch: its id and where it is, in view coordinates (pixels, y down) and GL coordinates
// (design units, y up) as converted by the director's exact-fit mapping.
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Touch : public Ref {
public:
    static Touch* create(int id);
    int getId() const { return _id; }
    Vec2 getLocation() const { return _location; }
    Vec2 getPreviousLocation() const { return _previous; }
    Vec2 getStartLocation() const { return _start; }
    Vec2 getDelta() const { return _location - _previous; }
    Vec2 getLocationInView() const { return _locationInView; }
    Vec2 getPreviousLocationInView() const { return _previousInView; }
    Vec2 getStartLocationInView() const { return _startInView; }

    // Sets the view point and its GL conversion; the first call also sets the start.
    void setTouchInfo(const Vec2& viewPoint, const Vec2& glPoint);

private:
    int _id = 0;
    bool _started = false;
    Vec2 _location, _previous, _start;
    Vec2 _locationInView, _previousInView, _startInView;
};

class Event {
public:
    enum class Type { Touch, Custom };
    explicit Event(Type type) : _type(type) {}
    Type getType() const { return _type; }
    void stopPropagation() { _stopped = true; }
    bool isStopped() const { return _stopped; }
    // The node of the listener that is being called.
    class Node* getCurrentTarget() const {
        return _currentTarget;
    }
    void setCurrentTarget(class Node* node) { _currentTarget = node; }

private:
    Type _type;
    bool _stopped = false;
    class Node* _currentTarget = nullptr;
};

} // namespace engine
