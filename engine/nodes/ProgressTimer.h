// A progress bar drawn from a sprite: the part of the sprite that the percentage uncovers, growing from
// the midpoint along the axes the change rate names (bar type), or swept round the midpoint (radial).
#pragma once

#include "engine/nodes/Node.h"

namespace engine {

class Sprite;

class ProgressTimer : public Node {
public:
    enum class Type { BAR, RADIAL };
    static ProgressTimer* create(Sprite* sprite);
    ~ProgressTimer() override;

    void setType(Type type) { _type = type; }
    Type getType() const { return _type; }
    // Where the bar grows from, in the sprite's unit square.
    void setMidpoint(const Vec2& midpoint) { _midpoint = midpoint; }
    const Vec2& getMidpoint() const { return _midpoint; }
    // Which axes change with the percentage: (1, 0) grows horizontally only.
    void setBarChangeRate(const Vec2& rate) { _barChangeRate = rate; }
    const Vec2& getBarChangeRate() const { return _barChangeRate; }
    void setPercentage(float percent);
    float getPercentage() const { return _percentage; }
    Sprite* getSprite() const { return _sprite.get(); }
    void setReverseDirection(bool reverse) { _reverse = reverse; }

    // The shown part of the sprite, in its unit square (bar type).
    Rect getVisibleUnitRect() const;
    void draw(Renderer& renderer, const AffineTransform& transform) override;

private:
    ProgressTimer();
    RefPtr<Sprite> _sprite; // not a child
    Type _type = Type::RADIAL;
    Vec2 _midpoint{0.5f, 0.5f};
    Vec2 _barChangeRate{1.f, 1.f};
    float _percentage = 0.f;
    bool _reverse = false;
};

} // namespace engine
