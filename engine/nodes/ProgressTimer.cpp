/*
 * Draws part of a sprite's picture by making new quads each frame rather than changing the sprite.
 * The stored percentage, midpoint and direction settings are read at draw time, so setters may be
 * called in any order. Bar type turns them into one rectangle through getVisibleUnitRect, radial
 * type into a fan of slices, and both place their corners with the same unit-square mapping.
 */
#include "engine/nodes/ProgressTimer.h"

#include "engine/nodes/Sprite.h"
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

ProgressTimer::ProgressTimer() { _anchorPoint = Vec2(0.5f, 0.5f); }

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    auto* p = new ProgressTimer();
    // Without a sprite the node is still valid but draws nothing. The size is taken once, here.
    if (sprite) {
        p->_sprite = sprite;
        p->setContentSize(sprite->getContentSize());
    }
    p->autorelease();
    return p;
}

ProgressTimer::~ProgressTimer() = default;

// Clamping keeps the bar fraction within 0 to 1 and the radial sweep within one turn.
void ProgressTimer::setPercentage(float percent) { _percentage = clampf(percent, 0.f, 100.f); }

Rect ProgressTimer::getVisibleUnitRect() const {
    const float alpha = _percentage / 100.f;
    // Extent shown per axis: rate 0 gives the full 1, rate 1 gives alpha. With rate (1, 0),
    // midpoint (0, 0.5) and 25 percent it is (0.25, 1), so x spans -0.125 to 0.125 and then slides
    // to 0 to 0.25.
    const Vec2 offset((1.f - _barChangeRate.x) + alpha * _barChangeRate.x,
                      (1.f - _barChangeRate.y) + alpha * _barChangeRate.y);
    Vec2 lo = _midpoint - offset * 0.5f;
    Vec2 hi = _midpoint + offset * 0.5f;
    // Keep the shown part inside the sprite, sliding it when the midpoint is at an edge.
    if (lo.x < 0.f) {
        hi.x -= lo.x;
        lo.x = 0.f;
    }
    if (hi.x > 1.f) {
        lo.x -= hi.x - 1.f;
        hi.x = 1.f;
    }
    if (lo.y < 0.f) {
        hi.y -= lo.y;
        lo.y = 0.f;
    }
    if (hi.y > 1.f) {
        lo.y -= hi.y - 1.f;
        hi.y = 1.f;
    }
    lo.x = clampf(lo.x, 0.f, 1.f);
    lo.y = clampf(lo.y, 0.f, 1.f);
    return Rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
}

void ProgressTimer::draw(Renderer& renderer, const AffineTransform& transform) {
    if (!_sprite || !_sprite->getTexture() || _percentage <= 0.f) return;
    // Corners of the whole sprite, as the sprite itself would draw them at this node's transform.
    const QuadVertices full = _sprite->makeQuad(transform);
    Color4B c = full.bl.color;
    {
        // The sprite's own opacity is ignored; ours (with cascade) is used.
        const uint8_t a = getDisplayedOpacity();
        const Color3B col = getDisplayedColor();
        // Colour is premultiplied by the opacity.
        c = Color4B(uint8_t(col.r * a / 255), uint8_t(col.g * a / 255), uint8_t(col.b * a / 255), a);
    }
    const Size size = _contentSize;
    auto vertexAt = [&](float ux, float uy) {
        V2F_C4B_T2F v;
        v.position = transform.apply(Vec2(ux * size.width, uy * size.height));
        v.color = c;
        // Only texture coordinates come from the sprite's quad; positions use this node's content
        // size.
        v.texCoords.u = full.bl.texCoords.u + (full.br.texCoords.u - full.bl.texCoords.u) * ux;
        v.texCoords.v = full.bl.texCoords.v + (full.tl.texCoords.v - full.bl.texCoords.v) * uy;
        return v;
    };
    if (_type == Type::BAR) {
        const Rect r = getVisibleUnitRect();
        QuadVertices q{vertexAt(r.getMinX(), r.getMinY()), vertexAt(r.getMaxX(), r.getMinY()),
                       vertexAt(r.getMinX(), r.getMaxY()), vertexAt(r.getMaxX(), r.getMaxY())};
        renderer.drawQuads(_sprite->getTexture(), _sprite->getBlendFunc(), &q, 1);
        return;
    }
    // Radial: a fan of thin quads from the midpoint, clockwise from the top.
    const float sweep = (_percentage / 100.f) * 6.2831853f;
    // At most 1/64 of a turn per slice: 25 percent gives 16 slices.
    const int steps = std::max(1, static_cast<int>(std::ceil(_percentage / 100.f * 64.f)));
    std::vector<QuadVertices> quads;
    auto edgePoint = [&](float angle) {
        float dx = std::sin(angle), dy = std::cos(angle);
        if (_reverse) dx = -dx;
        // Stretches the direction to the border, using the longer side of the midpoint; that is at
        // least 0.5, so never a zero divisor. The clamp pulls in overshoot on the shorter side.
        const float scale = 1.f / std::max(std::fabs(dx) / std::max(_midpoint.x, 1.f - _midpoint.x) * 1.f,
                                           std::fabs(dy) / std::max(_midpoint.y, 1.f - _midpoint.y) * 1.f);
        return Vec2(clampf(_midpoint.x + dx * scale, 0.f, 1.f), clampf(_midpoint.y + dy * scale, 0.f, 1.f));
    };
    for (int i = 0; i < steps; ++i) {
        const Vec2 a = edgePoint(sweep * float(i) / float(steps));
        const Vec2 b = edgePoint(sweep * float(i + 1) / float(steps));
        const V2F_C4B_T2F m = vertexAt(_midpoint.x, _midpoint.y);
        // Two corners share the midpoint, so each quad collapses to one triangle.
        quads.push_back(QuadVertices{m, vertexAt(a.x, a.y), m, vertexAt(b.x, b.y)});
    }
    renderer.drawQuads(_sprite->getTexture(), _sprite->getBlendFunc(), quads.data(), quads.size());
}

} // namespace engine
