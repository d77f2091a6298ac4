// Reading the written pictures back and working out, on the CPU, what a stack of sprites should look
// like at a point, so a picture can be checked pixel by pixel against the art it was made from.
#pragma once

#include "engine/Engine.h"

#include <memory>
#include <string>
#include <vector>

namespace sticker_test {

// A decoded file, straight-alpha RGBA rows from the top; empty when it cannot be read.
engine::Image loadImage(const std::string& fileOrPath);

// One sprite of a stack: its image and where it stands in the picture (its node-to-parent transform,
// the parent's space being the picture's with y up, origin bottom left).
struct Layer {
    std::string name;
    std::shared_ptr<engine::Image> image;
    engine::AffineTransform toPicture;
    bool nearest = false; // sampled without filtering
};

Layer layerOf(const std::string& name, const engine::Sprite* sprite);

// A layer's texel under a picture point: straight RGBA; `flat` tells whether the 3x3 texels around it
// are all the same, to a colour step (so any filtering gives this value, to that step).
engine::Color4B texelAt(const Layer& layer, const engine::Vec2& point, bool* flat);

struct Expected {
    float r = 0, g = 0, b = 0, a = 0; // premultiplied, 0..255
    bool flat = true;
    int top = -1; // index of the topmost layer with alpha there (-1: none)
    engine::Color4B straight() const;
};
// The layers drawn in order with the premultiplied "over" blend.
Expected composite(const std::vector<Layer>& layers, const engine::Vec2& point);

// The picture's pixel at a picture point (y up), read from `image` (rows from the top).
engine::Color4B pixelAtPoint(const engine::Image& image, const engine::Vec2& point);

bool near(const engine::Color4B& a, const engine::Color4B& b, int tolerance);

// A window-sized decoratives picture as the cream table leaves it: transparent but for a few of the
// game's decoratives on the cake, for a picture drawn at the cake's decoratives place `decorAt`.
bool writeDecorFixture(const std::string& path, const engine::Vec2& decorAt, int cake);

} // namespace sticker_test
