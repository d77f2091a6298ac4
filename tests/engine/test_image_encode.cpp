// The PNG encoder the game's pictures and screenshots go through: whatever the pixels (noise, flat
// runs, transparency, odd sizes, big pictures encoded in bands side by side), libpng reads back exactly
// what was written, with an alpha channel only when one was asked for.
#include "engine/render/Image.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <random>

using namespace engine;

namespace {

struct Case {
    const char* name;
    int width, height;
    bool withAlpha;
    int pattern; // 0 noise, 1 a transparent picture with an opaque disc, 2 flat bands
};

Image makePicture(const Case& c) {
    Image img;
    img.width = c.width;
    img.height = c.height;
    img.rgba.resize(size_t(c.width) * c.height * 4);
    std::mt19937 random(7);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            uint8_t* p = &img.rgba[(size_t(y) * c.width + x) * 4];
            switch (c.pattern) {
            case 0:
                for (int k = 0; k < 4; ++k) p[k] = uint8_t(random());
                break;
            case 1: {
                const int dx = x - c.width / 2, dy = y - c.height / 2;
                const bool inside = dx * dx + dy * dy < c.width * c.width / 9;
                p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = uint8_t(x ^ y), p[3] = inside ? 255 : (x % 7 == 0 ? 40 : 0);
                break;
            }
            default: p[0] = uint8_t(y / 8 * 30), p[1] = 200, p[2] = uint8_t(255 - y), p[3] = 255; break;
            }
        }
    return img;
}

} // namespace

TEST(ImageEncode, PngReadsBackPixelForPixelWithLibpng) {
    const Case cases[] = {
        {"noise with alpha", 61, 37, true, 0},
        {"noise without alpha", 61, 37, false, 0},
        {"transparent picture with a disc", 200, 150, true, 1},
        {"flat bands, opaque", 128, 300, false, 2},
        {"one pixel", 1, 1, true, 0},
        {"one column", 1, 50, false, 0},
        // Big enough to be encoded in bands side by side (one per core, up to four).
        {"window-sized transparent picture with a disc", 768, 1024, true, 1},
        {"noise without alpha, rows not a multiple of the bands", 97, 517, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image picture = makePicture(c);
        std::vector<uint8_t> file;
        ASSERT_TRUE(encodePng(picture, c.withAlpha, file));
        ASSERT_GT(file.size(), 33u);
        // IHDR's colour type: 6 is RGBA, 2 is RGB.
        EXPECT_EQ(file[25], c.withAlpha ? 6 : 2);

        png_image read;
        std::memset(&read, 0, sizeof read);
        read.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_memory(&read, file.data(), file.size())) << read.message;
        read.format = PNG_FORMAT_RGBA;
        std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(read));
        ASSERT_TRUE(png_image_finish_read(&read, nullptr, pixels.data(), 0, nullptr)) << read.message;
        ASSERT_EQ(int(read.width), c.width);
        ASSERT_EQ(int(read.height), c.height);
        size_t differing = 0;
        for (size_t i = 0; i < pixels.size(); ++i) {
            const uint8_t expected = (!c.withAlpha && i % 4 == 3) ? 255 : picture.rgba[i];
            if (pixels[i] != expected) ++differing;
        }
        EXPECT_EQ(differing, 0u);
    }
}

TEST(ImageEncode, AnEmptyOrShortPictureIsRefused) {
    std::vector<uint8_t> file;
    EXPECT_FALSE(encodePng(Image(), true, file));
    Image shortOne;
    shortOne.width = 10;
    shortOne.height = 10;
    shortOne.rgba.resize(10 * 9 * 4);
    EXPECT_FALSE(encodePng(shortOne, true, file));
    EXPECT_TRUE(file.empty());
}
