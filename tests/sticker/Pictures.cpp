/*
 * Turns sprites into decoded layers and samples them without the GPU, giving tests a colour to
 * hold a rendered pixel against. layerOf freezes a sprite's art and transform, composite asks
 * texelAt for each layer's texel and blends them bottom to top, and near compares the result with
 * what pixelAtPoint reads. Points have y up while image rows run down, so both samplers flip y
 * before the shared bounds-checked lookup. writeDecorFixture goes the other way and blends art
 * into a new PNG.
 */
#include "Pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace engine;

namespace sticker_test {

// An unreadable file gives a default Image, and the decoder's result is not passed on, so callers
// check the width or height.
Image loadImage(const std::string& fileOrPath) {
    Image image;
    std::vector<uint8_t> bytes;
    if (!FileUtils::getInstance().getDataFromFile(fileOrPath, bytes)) return image;
    decodeImage(bytes.data(), bytes.size(), image);
    return image;
}

// The transform is a snapshot: moving the sprite afterwards does not move the layer. The sprite
// must not be null.
Layer layerOf(const std::string& name, const Sprite* sprite) {
    Layer layer;
    layer.name = name;
    layer.image = std::make_shared<Image>(loadImage(sprite->getFileName()));
    layer.toPicture = sprite->getNodeToParentTransform();
    layer.nearest = sprite->getTexture() && sprite->getTexture()->isAliased();
    return layer;
}

namespace {
Color4B texel(const Image& image, int x, int y) {
    // Outside the image reads as transparent, so an opaque texel on the border has differing
    // neighbours and is not flat.
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return Color4B(0, 0, 0, 0);
    const uint8_t* p = &image.rgba[(size_t(y) * image.width + x) * 4];
    return Color4B(p[0], p[1], p[2], p[3]);
}
// Texels a filter cannot tell apart: the same alpha, colours within one step (a lit gradient changes
// by at most a step from texel to texel, so filtering there stays within a step of the centre).
bool same(const Color4B& a, const Color4B& b) {
    if (a.a == 0 && b.a == 0) return true;
    auto close = [](uint8_t u, uint8_t v) { return std::abs(int(u) - int(v)) <= 1; };
    return close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b) && a.a == b.a;
}
} // namespace

Color4B texelAt(const Layer& layer, const Vec2& point, bool* flat) {
    const Image& image = *layer.image;
    // The local point is used directly as texel coordinates, so one content unit must equal one
    // texel of the file.
    const Vec2 local = layer.toPicture.inverse().apply(point);
    // Content space has y up from the bottom; image rows run from the top.
    const int x = static_cast<int>(std::floor(local.x));
    // With height 100, local y 99.5 gives row 0 and 0.5 gives row 99.
    const int y = static_cast<int>(std::floor(float(image.height) - local.y));
    const Color4B centre = texel(image, x, y);
    if (flat) {
        *flat = true;
        // The break leaves only the inner loop; testing flat here ends the outer one.
        for (int dy = -1; dy <= 1 && *flat; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (!same(texel(image, x + dx, y + dy), centre)) {
                    *flat = false;
                    break;
                }
    }
    return centre;
}

Color4B Expected::straight() const {
    if (a <= 0.f) return Color4B(0, 0, 0, 0);
    // Undoes the premultiplication: r 50 at a 127.5 gives 100. The cap keeps float rounding from
    // wrapping the byte.
    auto channel = [this](float c) { return static_cast<uint8_t>(std::lround(std::min(255.f, c * 255.f / a))); };
    return Color4B(channel(r), channel(g), channel(b), static_cast<uint8_t>(std::lround(a)));
}

Expected composite(const std::vector<Layer>& layers, const Vec2& point) {
    Expected out;
    for (size_t i = 0; i < layers.size(); ++i) {
        bool flat = true;
        const Color4B c = texelAt(layers[i], point, &flat);
        // Tested before the transparent skip, because a clear texel beside an edge can still pick
        // up colour through filtering.
        if (!flat) out.flat = false;
        if (c.a == 0) continue;
        const float sa = c.a / 255.f;
        const float keep = 1.f - sa;
        out.r = c.r * sa + out.r * keep;
        out.g = c.g * sa + out.g * keep;
        out.b = c.b * sa + out.b * keep;
        // Alpha is already premultiplied by itself: 128 over an opaque 255 gives 128 + 127 = 255.
        out.a = c.a + out.a * keep;
        out.top = static_cast<int>(i);
    }
    return out;
}

Color4B pixelAtPoint(const Image& image, const Vec2& point) {
    return texel(image, static_cast<int>(std::floor(point.x)),
                 static_cast<int>(std::floor(float(image.height) - point.y)));
}

bool near(const Color4B& a, const Color4B& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
           std::abs(a.a - b.a) <= tolerance;
}

bool writeDecorFixture(const std::string& path, const Vec2& decorAt, int cake) {
    // Decoratives where the cream table drops them on each cake (layer points).
    struct Placed {
        const char* file;
        Vec2 at;
    };
    // Any cake other than 1 gets the second list.
    const std::vector<Placed> placed = cake == 1 ? std::vector<Placed>{{"cake_decorative_3.png", {318, 628}},
                                                                       {"cake_decorative_13.png", {455, 640}},
                                                                       {"cake_decorative_22.png", {330, 735}}}
                                                 : std::vector<Placed>{{"cake_decorative_3.png", {280, 600}},
                                                                       {"cake_decorative_13.png", {480, 610}},
                                                                       {"cake_decorative_7.png", {380, 560}}};
    const Size win = Director::getInstance().getWinSize();
    Image picture;
    picture.width = static_cast<int>(win.width);
    picture.height = static_cast<int>(win.height);
    picture.rgba.assign(size_t(picture.width) * size_t(picture.height) * 4, 0);
    for (const Placed& p : placed) {
        std::vector<uint8_t> bytes;
        Image art;
        if (!FileUtils::getInstance().getDataFromFile(p.file, bytes) || !decodeImage(bytes.data(), bytes.size(), art))
            return false;
        // The picture's centre sits on decorAt; rows run from the top.
        const int left = static_cast<int>(p.at.x - decorAt.x + win.width / 2.f) - art.width / 2;
        // In a 1024-high window, art at y 628 with decorAt y 600 is centred on row 512 - 28 = 484.
        const int top = static_cast<int>(win.height / 2.f - (p.at.y - decorAt.y)) - art.height / 2;
        for (int y = 0; y < art.height; ++y)
            for (int x = 0; x < art.width; ++x) {
                const int px = left + x, py = top + y;
                // Art hanging over the window's edge is clipped.
                if (px < 0 || py < 0 || px >= picture.width || py >= picture.height) continue;
                const uint8_t* src = &art.rgba[(size_t(y) * art.width + x) * 4];
                uint8_t* dst = &picture.rgba[(size_t(py) * picture.width + px) * 4];
                // Straight-alpha "over".
                const float sa = src[3] / 255.f, da = dst[3] / 255.f;
                // Half-opaque 200 over half-opaque 100: oa is 0.75 and the colour (100 + 25) /
                // 0.75, stored as 167.
                const float oa = sa + da * (1.f - sa);
                for (int c = 0; c < 3; ++c)
                    dst[c] = oa > 0.f ? static_cast<uint8_t>((src[c] * sa + dst[c] * da * (1.f - sa)) / oa + 0.5f)
                                      : uint8_t(0);
                dst[3] = static_cast<uint8_t>(oa * 255.f + 0.5f);
            }
    }
    std::vector<uint8_t> bytes;
    // A failed encode returns false before anything is written.
    return encodePng(picture, true, bytes) && FileUtils::writeFileAtomically(path, bytes.data(), bytes.size());
}

} // namespace sticker_test
