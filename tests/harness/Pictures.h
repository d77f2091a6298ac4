// Small pictures for the rendering tests: made in memory, written as PNG files into a temporary folder,
// and compared colour by colour with a tolerance (linear filtering and 8-bit rounding move a value or
// two). Also the options of a small square GL view whose design size is its pixel size.
#pragma once

#include "Harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace harness {

// `w` x `h` pixels, each the colour `colour(x, y)` gives (rows from the top).
inline engine::Image makeImage(int w, int h, const std::function<engine::Color4B(int x, int y)>& colour) {
    engine::Image img;
    img.width = w;
    img.height = h;
    img.rgba.resize(size_t(w) * h * 4, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const engine::Color4B c = colour(x, y);
            uint8_t* p = &img.rgba[(size_t(y) * w + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    return img;
}

inline engine::Image solidImage(int w, int h, engine::Color4B c) {
    return makeImage(w, h, [c](int, int) { return c; });
}

inline void setPixel(engine::Image& img, int x, int y, engine::Color4B c) {
    uint8_t* p = &img.rgba[(size_t(y) * img.width + x) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

// `img` as a PNG (with alpha) named `name` in `dir`; its path.
inline std::string writePng(const TempDir& dir, const std::string& name, const engine::Image& img) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(engine::encodePng(img, true, bytes));
    const std::string path = dir.path() + name;
    EXPECT_TRUE(engine::FileUtils::writeFileAtomically(path, bytes.data(), bytes.size()));
    return path;
}

// Every channel of `got` within `tolerance` of `want`.
inline ::testing::AssertionResult colourNear(engine::Color4B got, engine::Color4B want, int tolerance) {
    auto d = [](int a, int b) { return std::abs(a - b); };
    if (d(got.r, want.r) <= tolerance && d(got.g, want.g) <= tolerance && d(got.b, want.b) <= tolerance &&
        d(got.a, want.a) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b) << ","
                                         << int(got.a) << ") want (" << int(want.r) << "," << int(want.g) << ","
                                         << int(want.b) << "," << int(want.a) << ")";
}

// A `w` x `h` GL view showing a `w` x `h` design.
inline Options glOptions(int w = 200, int h = 200) {
    Options o;
    o.width = w;
    o.height = h;
    o.designWidth = float(w);
    o.designHeight = float(h);
    o.gl = true;
    return o;
}

} // namespace harness
