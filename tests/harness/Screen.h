// What the player sees of a node: its rectangle on the screen, and the pixels a drawn frame shows of
// it (the frame with the node against the same frame without it). Screen pixels here are rows from
// the top of a frame read back from the harness; world points are GL points, y up.
#pragma once

#include "Harness.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

namespace harness {

// The screen rectangle (world points) that `local`, a rectangle in `node`'s own content space, covers.
inline engine::Rect onScreen(const engine::Node* node, const engine::Rect& local) {
    const engine::AffineTransform t = node->getNodeToWorldTransform();
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const engine::Vec2& c :
         {engine::Vec2(local.getMinX(), local.getMinY()), engine::Vec2(local.getMaxX(), local.getMinY()),
          engine::Vec2(local.getMinX(), local.getMaxY()), engine::Vec2(local.getMaxX(), local.getMaxY())}) {
        const engine::Vec2 p = t.apply(c);
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    return engine::Rect(x0, y0, x1 - x0, y1 - y0);
}

// The node's whole content box on the screen.
inline engine::Rect onScreen(const engine::Node* node) {
    const engine::Size s = node->getContentSize();
    return onScreen(node, engine::Rect(0, 0, s.width, s.height));
}

// A world point's pixel in a frame of `frameHeight` rows (column, row from the top).
inline void toPixel(const engine::Vec2& world, int frameHeight, int& col, int& row) {
    col = static_cast<int>(std::floor(world.x));
    row = static_cast<int>(std::floor(float(frameHeight) - world.y));
}

// The frame as drawn now, and as drawn with `node` hidden (the node is shown again after).
inline bool frameWithAndWithout(Harness& h, engine::Node* node, engine::Image& with, engine::Image& without) {
    h.step();
    if (!h.readPixels(with)) return false;
    const bool visible = node->isVisible();
    node->setVisible(false);
    h.step();
    const bool ok = h.readPixels(without);
    node->setVisible(visible);
    h.step();
    return ok;
}

// Pixels where two frames differ by more than `tolerance` in a channel: the node's visible pixels.
struct Shown {
    int width = 0, height = 0;
    std::vector<uint8_t> mask; // 1 where the node shows
    int count = 0;
    int minCol = 1 << 30, maxCol = -1, minRow = 1 << 30, maxRow = -1;
    bool at(int col, int row) const {
        return col >= 0 && row >= 0 && col < width && row < height && mask[size_t(row) * width + col];
    }
};

inline Shown shownPixels(const engine::Image& with, const engine::Image& without, int tolerance = 10) {
    Shown s;
    s.width = with.width;
    s.height = with.height;
    s.mask.assign(size_t(s.width) * s.height, 0);
    for (int row = 0; row < s.height; ++row)
        for (int col = 0; col < s.width; ++col) {
            const engine::Color4B a = Harness::pixelAt(with, col, row), b = Harness::pixelAt(without, col, row);
            if (std::abs(a.r - b.r) > tolerance || std::abs(a.g - b.g) > tolerance || std::abs(a.b - b.b) > tolerance) {
                s.mask[size_t(row) * s.width + col] = 1;
                ++s.count;
                s.minCol = std::min(s.minCol, col);
                s.maxCol = std::max(s.maxCol, col);
                s.minRow = std::min(s.minRow, row);
                s.maxRow = std::max(s.maxRow, row);
            }
        }
    return s;
}

// Relative luminance of a colour (sRGB), 0 black to 1 white.
inline double luminance(const engine::Color4B& c) {
    auto lin = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

// The contrast ratio of two luminances (1 to 21).
inline double contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

} // namespace harness
