// The pattern strip shows each pattern on the cake in the cream the player chose: what the frame shows
// of a pattern thumbnail's cake is the colour of that cream's own picture, whichever cream it is.
#include "DecorFixture.h"

#include "Screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

using namespace engine;
using decor_test::DecorTable;

namespace {

Image loadPicture(const std::string& file) {
    std::vector<uint8_t> bytes;
    Image img;
    if (FileUtils::getInstance().getDataFromFile(FileUtils::getInstance().fullPathForFilename(file), bytes))
        decodeImage(bytes.data(), bytes.size(), img);
    return img;
}

using Colour = std::array<int, 3>;

// The median colour of the opaque pixels in a box (columns x0..x1, rows y0..y1 from the top).
Colour medianColour(const Image& img, int x0, int y0, int x1, int y1) {
    std::array<std::vector<int>, 3> ch;
    for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(img.width, x1); ++x) {
            const uint8_t* p = &img.rgba[(size_t(y) * img.width + x) * 4];
            if (p[3] < 250) continue;
            for (int c = 0; c < 3; ++c) ch[c].push_back(p[c]);
        }
    Colour out{-1000, -1000, -1000};
    if (ch[0].empty()) return out;
    for (int c = 0; c < 3; ++c) {
        std::nth_element(ch[c].begin(), ch[c].begin() + long(ch[c].size() / 2), ch[c].end());
        out[size_t(c)] = ch[c][ch[c].size() / 2];
    }
    return out;
}

int distance(const Colour& a, const Colour& b) {
    int d = 0;
    for (size_t c = 0; c < 3; ++c) d += std::abs(a[c] - b[c]);
    return d;
}

} // namespace

TEST_F(DecorTable, PatternThumbnailsShowTheChosenCream) {
    struct Row {
        int cake;
        int creams[2];
    };
    // Creams of the strip's first window (pink, chocolate, vanilla, mint: far apart), on each cake.
    const Row rows[] = {{1, {4, 2}}, {2, {3, 1}}, {3, {2, 4}}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.cake);
        open(r.cake, true);
        HARNESS_REQUIRE_GL(h());
        // Each cream's colour as its own picture shows it: the middle of its lower half (below the
        // drips and the top's shine).
        std::vector<Colour> creamColours;
        for (int n = 1; n <= 10; ++n) {
            const Image pic = loadPicture("s_" + std::to_string(r.cake) + "_c_" + std::to_string(n) + ".png");
            ASSERT_GT(pic.width, 0);
            creamColours.push_back(medianColour(pic, pic.width / 2 - 30, pic.height * 55 / 100, pic.width / 2 + 30,
                                                pic.height * 70 / 100));
        }
        for (int cream : r.creams) {
            SCOPED_TRACE(cream);
            applyCream(cream);
            ASSERT_EQ(gameState().cream, cream);
            press(deco->closeButton());
            h().advance(1.1);
            openCategory(deco->patternButton());
            h().step();
            Image frame;
            ASSERT_TRUE(h().readPixels(frame));
            // The first thumbnail, slid back into view: its cake's lower middle, as drawn.
            const ui::Button* thumb = deco->patternThumbs()[0];
            const Rect box = harness::onScreen(thumb);
            int col = 0, row = 0;
            harness::toPixel(Vec2(box.getMidX(), box.getMinY() + box.size.height * 0.42f), frame.height, col, row);
            const Colour seen = medianColour(frame, col - 12, row - 5, col + 12, row + 5);
            int nearest = 0;
            for (int n = 1; n < 10; ++n)
                if (distance(seen, creamColours[size_t(n)]) < distance(seen, creamColours[size_t(nearest)]))
                    nearest = n;
            EXPECT_EQ(nearest + 1, cream) << "the thumbnail shows " << seen[0] << "," << seen[1] << "," << seen[2];
            press(deco->closeButton());
            h().advance(1.1);
        }
    }
}
