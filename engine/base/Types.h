// Value types of the 2D layer: points, sizes, rectangles, colours and the 2D affine transform.
// Coordinates follow the GL convention: origin at the bottom left, y upwards.
#pragma once

#include <cmath>
#include <cstdint>

namespace engine {

// A point or an offset, with the same arithmetic for both. Default construction gives (0, 0).
struct Vec2 {
    float x = 0.f, y = 0.f;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    Vec2 operator-() const { return {-x, -y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    // There is no check for zero: with IEEE floats a zero divisor gives infinities or NaN, so the
    // caller must rule it out.
    Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(const Vec2& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(const Vec2& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    Vec2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    // Compares exactly, without tolerance, so two results that differ only by rounding are
    // unequal, and a vector holding NaN is unequal even to itself.
    bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Vec2& o) const { return !(*this == o); }
    float length() const { return std::sqrt(x * x + y * y); }
    // Saves the square root when only comparing distances; compare it with the squared limit, such
    // as 25 for a radius of 5.
    float lengthSquared() const { return x * x + y * y; }
    float distance(const Vec2& o) const { return (*this - o).length(); }
    float dot(const Vec2& o) const { return x * o.x + y * o.y; }
    // Keeps the direction and makes the length 1: (3, 4) has length 5 and becomes (0.6, 0.8). A
    // zero vector has no direction and comes back as (0, 0) instead of dividing by zero.
    Vec2 normalized() const {
        float l = length();
        return l > 0.f ? Vec2(x / l, y / l) : Vec2();
    }
    // Linear interpolation: t = 0 gives this, t = 1 gives o.
    Vec2 lerp(const Vec2& o, float t) const { return {x + (o.x - x) * t, y + (o.y - y) * t}; }
    // These are defined in Types.cpp, because a class cannot initialise a constant of its own type
    // while it is still incomplete.
    static const Vec2 ZERO;
    static const Vec2 ANCHOR_MIDDLE;
    static const Vec2 ANCHOR_BOTTOM_LEFT;
};

// A width and a height, compared exactly. Negative values are not refused here, so code that needs
// an area has to test for them, as Rect::containsPoint does.
struct Size {
    float width = 0.f, height = 0.f;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    bool operator!=(const Size& o) const { return !(*this == o); }
    Size operator*(float s) const { return {width * s, height * s}; }
    static const Size ZERO;
};

// Stored as a corner and a size; the other edges are worked out on each call. The origin is the
// bottom left corner only while the size is not negative: a width of -2 puts getMaxX() left of
// getMinX().
struct Rect {
    Vec2 origin;
    Size size;
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}
    float getMinX() const { return origin.x; }
    float getMaxX() const { return origin.x + size.width; }
    float getMidX() const { return origin.x + size.width * 0.5f; }
    float getMinY() const { return origin.y; }
    float getMaxY() const { return origin.y + size.height; }
    float getMidY() const { return origin.y + size.height * 0.5f; }
    // Edges included: a point on the border is inside. A rectangle without area holds no point, so a
    // node of size 0 (an empty sprite: missing art) takes no touch.
    bool containsPoint(const Vec2& p) const {
        if (size.width <= 0.f || size.height <= 0.f) return false;
        // As both ends count, a point on the border shared by two neighbouring rectangles is
        // inside both, and the caller has to choose between them.
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    // True unless one rectangle lies wholly beyond an edge of the other, so touching is enough:
    // {0, 0, 2, 2} and {2, 0, 1, 1} intersect at x = 2. Unlike containsPoint, this lets a
    // rectangle without area intersect.
    bool intersectsRect(const Rect& r) const {
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    bool equals(const Rect& r) const { return origin == r.origin && size == r.size; }
    static const Rect ZERO;
};

// Colour without alpha, 0 to 255 per channel; the default is white.
struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr Color3B() = default;
    constexpr Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
    bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Color3B& o) const { return !(*this == o); }
    static const Color3B WHITE;
    static const Color3B BLACK;
};

// Byte colour with alpha; the default is opaque white, and equality includes alpha even when both
// colours are fully transparent.
struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr Color4B() = default;
    constexpr Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color4B& o) const { return !(*this == o); }
};

// Float colour in which 1 is a full channel. Values outside 0 to 1 are kept as given, not clamped.
struct Color4F {
    float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
    constexpr Color4F() = default;
    constexpr Color4F(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
};

// x' = a*x + c*y + tx ; y' = b*x + d*y + ty
struct AffineTransform {
    // The defaults form the identity. Brace lists fill the fields in this order, so the two
    // columns (a, b) and (c, d) come before the translation.
    float a = 1.f, b = 0.f, c = 0.f, d = 1.f, tx = 0.f, ty = 0.f;

    // The translation is always added, so this suits positions; to turn an offset between two
    // points, subtract the two transformed points.
    Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // The axis-aligned box around the transformed rectangle.
    Rect apply(const Rect& r) const;
    // this * other: other is applied first, then this.
    AffineTransform operator*(const AffineTransform& o) const {
        // Order matters: translation(10, 0) * scaling(2, 2) takes (1, 1) to (12, 2), while the
        // reverse product scales the shift as well and gives (22, 2).
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    // Undoes this transform, so that apply on the result maps a transformed point back, up to
    // rounding. A determinant of exactly 0 yields the identity.
    AffineTransform inverse() const;
    static AffineTransform translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static AffineTransform scaling(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    static const AffineTransform IDENTITY;
};

// The factor is pi / 180, so 180 degrees gives about 3.14159.
inline float degreesToRadians(float deg) { return deg * 0.01745329252f; }
inline float radiansToDegrees(float rad) { return rad * 57.29577951f; }
// Expects lo <= hi. A NaN fails both comparisons and is returned unchanged.
inline float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

} // namespace engine
