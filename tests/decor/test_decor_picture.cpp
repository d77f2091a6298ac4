// The decoratives' picture, drawn for real (headless GL): each cake decorated through touches only
// (cream, pattern, three decoratives, one dragged to the edge of the cake and one removed by a triple
// tap), then next. "my_cakemacker.png" is checked pixel by pixel against what the cake's outline and
// the decoratives' own pictures say it must hold: clear outside the outline, each remaining decorative
// at its place in the layer, cut off at the outline, nothing where the removed one stood. Also: with
// every decorative removed the picture is entirely clear.
#include "DecorFixture.h"

#include "workshop/StickerTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

using namespace engine;
using decor_test::DecorTable;

namespace {

Image loadImage(const std::string& path) {
    std::vector<uint8_t> bytes;
    Image img;
    const std::string full = FileUtils::getInstance().fullPathForFilename(path);
    if (FileUtils::getInstance().getDataFromFile(full.empty() ? path : full, bytes))
        decodeImage(bytes.data(), bytes.size(), img);
    return img;
}

// Alpha of a texel (x from the left, row from the top); 0 outside the image.
int alphaAt(const Image& img, int x, int row) {
    if (x < 0 || row < 0 || x >= img.width || row >= img.height) return 0;
    return img.rgba[(size_t(row) * img.width + x) * 4 + 3];
}

// Several pictures stand half a pixel off the grid (the cake's outline, decoratives of odd height), so
// a drawn pixel mixes neighbouring texels: checks look at texels two away on every side.
constexpr int kReach = 2;

// The same alpha on the texel and its neighbours within kReach (-1 when they differ), so that checks
// stay away from edges.
int steadyAlpha(const Image& img, int x, int row) {
    const int a = alphaAt(img, x, row);
    for (int dy = -kReach; dy <= kReach; ++dy)
        for (int dx = -kReach; dx <= kReach; ++dx)
            if (alphaAt(img, x + dx, row + dy) != a) return -1;
    return a;
}

// A picture standing in the layer: its texel under the layer point (x, y).
struct Placed {
    Image image;
    Vec2 origin; // layer point of its bottom left corner
    float scaleY = 1.f;
    // Texel column and row (from the top) under a layer point.
    void texel(float x, float y, int& col, int& row) const {
        col = static_cast<int>(std::floor(x - origin.x));
        const float fromBottom = (y - origin.y) / scaleY;
        row = static_cast<int>(std::floor(float(image.height) - fromBottom));
    }
    int steady(float x, float y) const {
        int c, r;
        texel(x, y, c, r);
        return steadyAlpha(image, c, r);
    }
};

struct PictureCheck {
    int kept = 0;    // opaque decorative pixels inside the outline found in the picture
    int clipped = 0; // opaque decorative pixels outside the outline (they must be clear)
    int wrong = 0;   // decorative pixels inside the outline that do not show the decorative
};

struct DecorPicture : DecorTable {
    // A point of the placed decorative `d` that no older decorative covers (where a finger picks it).
    Vec2 pickPoint(const Sprite* d) {
        const Rect box = d->getBoundingBox();
        for (float fy = 0.5f; fy > 0.05f; fy -= 0.1f)
            for (float fx = 0.5f; fx > 0.05f; fx -= 0.1f)
                for (const Vec2 p : {Vec2(box.getMinX() + box.size.width * fx, box.getMinY() + box.size.height * fy),
                                     Vec2(box.getMaxX() - box.size.width * fx, box.getMaxY() - box.size.height * fy)}) {
                    bool covered = false;
                    for (int n = 0; n < deco->placedCount() && deco->placedDecorative(n) != d; ++n)
                        if (const Sprite* older = deco->placedDecorative(n))
                            covered |= older->getBoundingBox().containsPoint(p);
                    if (!covered) return p;
                }
        ADD_FAILURE() << "a decorative is hidden under older ones";
        return centreOf(d);
    }

    std::string pictureFile() const { return FileUtils::getInstance().getWritablePath() + decor_test::kDecorFile; }

    // Presses next and waits for the picture and the sticker table.
    Image pressNextAndReadPicture() {
        h().tap(deco->categoryMenu(), deco->nextButton()->getPosition());
        const std::string file = pictureFile();
        EXPECT_TRUE(h().stepUntil([&] { return h().logged("filepath : " + file); }, 30));
        Image picture = loadImage(file);
        h().advance(1.6);
        EXPECT_NE(game->layer<StickerTable>(), nullptr);
        return picture;
    }

    void closePanel() {
        press(deco->closeButton());
        h().advance(1.1);
    }
};

TEST_F(DecorPicture, EachCakeDecoratedByTouchGivesTheClippedPicture) {
    struct Row {
        int cake;
        Vec2 edgeTouch; // where the finger drags the tall decorative: the top right corner of the region
    };
    const Row rows[] = {{1, {470, 790}}, {2, {555, 681}}, {3, {558, 633}}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.cake);
        open(r.cake, true);
        HARNESS_REQUIRE_GL(h());

        applyCream(3);
        closePanel();
        openCategory(deco->patternButton());
        choose(deco->patternThumbs()[1]);
        closePanel();
        openCategory(deco->decorButton());
        choose(deco->decorThumbs()[0]);
        choose(deco->decorThumbs()[1]);
        // The candle (item 20, standing on its base) is further along the strip.
        bringIntoView(deco->decorThumbs()[19]);
        choose(deco->decorThumbs()[19]);
        closePanel();
        ASSERT_TRUE(decor(0) && decor(1) && decor(2));

        // The candle follows the finger towards the edge of the cake and stops where it would stick
        // out of its outline: the picture keeps it whole.
        const Vec2 start = pickPoint(decor(2));
        const Vec2 before = decor(2)->getPosition();
        h().drag(deco, start, r.edgeTouch, 40);
        EXPECT_NE(decor(2)->getPosition(), r.edgeTouch + Vec2(0, 60)) << "it went to the very edge";
        EXPECT_GT(decor(2)->getPosition().distance(before), 10.f) << "it did not follow the finger";
        // The second goes away after three quick taps.
        const Sprite* second = decor(1);
        const Vec2 at = pickPoint(second);
        const Rect removedBox = second->getBoundingBox();
        tapLayer(at);
        tapLayer(at);
        tapLayer(at);
        ASSERT_EQ(decor(1), nullptr);
        ASSERT_TRUE(deco->nextButton()->isVisible());
        h().advance(0.5);

        if (r.cake == 1) {
            const char* dir = std::getenv("DECOR_SCREENSHOT_DIR");
            if (dir && *dir) h().screenshot(std::string(dir) + "/decor.png");
        }

        // What the picture must hold, worked out from the art itself.
        std::vector<Placed> kept;
        for (int i : {0, 2}) {
            const Sprite* d = decor(i);
            Placed p;
            p.image = loadImage(d->getFileName());
            ASSERT_GT(p.image.width, 0);
            const Size s = d->getContentSize();
            p.origin = d->getPosition() - Vec2(d->getAnchorPoint().x * s.width, d->getAnchorPoint().y * s.height);
            kept.push_back(p);
        }
        Placed outline;
        outline.image = loadImage("white_bgDummy_" + std::to_string(r.cake) + ".png");
        ASSERT_GT(outline.image.width, 0);
        const Vec2 maskAt(deco->creamReveal()->getPositionX() - 5, deco->creamReveal()->getPositionY());
        const float mw = float(outline.image.width), mh = float(outline.image.height);
        // The outline is drawn 1.2 times as tall about the centre of a target of its own size.
        outline.scaleY = 1.2f;
        outline.origin = Vec2(maskAt.x - mw / 2, maskAt.y - mh / 2 * 1.2f);
        const Rect maskTarget(maskAt.x - mw / 2, maskAt.y - mh / 2, mw, mh);
        const Rect aroundTarget(maskTarget.origin.x - 2, maskTarget.origin.y - 2, mw + 4, mh + 4);
        const Rect withinTarget(maskTarget.origin.x + 2, maskTarget.origin.y + 2, mw - 4, mh - 4);

        const Image picture = pressNextAndReadPicture();
        ASSERT_EQ(picture.width, 768);
        ASSERT_EQ(picture.height, 1024);

        PictureCheck check;
        int strayPixels = 0;
        for (int row = 1; row < picture.height - 1; ++row)
            for (int col = 1; col < picture.width - 1; ++col) {
                const float x = float(col) + 0.5f, y = float(picture.height - row) - 0.5f; // layer point of the pixel
                const int got = alphaAt(picture, col, row);
                // The outline's alpha here: 0 well outside its target, unsure (-1) on the target's edge.
                int mask = -1;
                if (!aroundTarget.containsPoint(Vec2(x, y))) mask = 0;
                else if (withinTarget.containsPoint(Vec2(x, y))) mask = outline.steady(x, y);
                // Which decoratives cover this pixel (steadily opaque, or on an edge).
                int opaque = 0, unsure = 0;
                const Placed* over = nullptr;
                for (const Placed& p : kept) {
                    const int a = p.steady(x, y);
                    if (a == 255) {
                        ++opaque;
                        over = &p;
                    } else if (a != 0) {
                        ++unsure;
                    }
                }
                if (mask == 0) {
                    // Outside the outline: clear, whatever stood there.
                    if (got != 0) ++strayPixels;
                    if (opaque == 1 && unsure == 0) ++check.clipped;
                } else if (mask == 255 && opaque == 0 && unsure == 0) {
                    // Inside the outline where no decorative stands: clear.
                    if (got != 0) ++strayPixels;
                } else if (mask == 255 && opaque == 1 && unsure == 0) {
                    // Inside the outline on one decorative: its own colour, opaque.
                    int c, rr;
                    over->texel(x, y, c, rr);
                    const uint8_t* px = &picture.rgba[(size_t(row) * picture.width + col) * 4];
                    // The colour lies within what the decorative's texels around that point hold.
                    bool same = px[3] >= 250;
                    for (int k = 0; k < 3; ++k) {
                        int lo = 255, hi = 0;
                        for (int dy = -kReach; dy <= kReach; ++dy)
                            for (int dx = -kReach; dx <= kReach; ++dx) {
                                const int v = over->image.rgba[(size_t(rr + dy) * over->image.width + c + dx) * 4 + k];
                                lo = std::min(lo, v);
                                hi = std::max(hi, v);
                            }
                        same &= px[k] + 4 >= lo && px[k] <= hi + 4;
                    }
                    if (same) ++check.kept;
                    else ++check.wrong;
                }
            }
        EXPECT_EQ(check.wrong, 0);
        EXPECT_EQ(strayPixels, 0);
        EXPECT_GT(check.kept, 300);  // both remaining decoratives show
        EXPECT_EQ(check.clipped, 0); // nothing is cut off: the dragged one lies whole in the outline

        // Nothing where the removed decorative stood (unless a remaining one covers the spot).
        for (int row = 0; row < picture.height; ++row)
            for (int col = 0; col < picture.width; ++col) {
                const float x = float(col) + 0.5f, y = float(picture.height - row) - 0.5f;
                if (!removedBox.containsPoint(Vec2(x, y))) continue;
                bool near = false;
                for (const Placed& p : kept) {
                    int c, rr;
                    p.texel(x, y, c, rr);
                    near |= c >= -2 && rr >= -2 && c < p.image.width + 2 && rr < p.image.height + 2;
                }
                if (!near) {
                    EXPECT_EQ(alphaAt(picture, col, row), 0) << col << "," << row;
                }
            }
    }
}

TEST_F(DecorPicture, AllDecorativesRemovedGivesAClearPicture) {
    open(2, true);
    HARNESS_REQUIRE_GL(h());
    applyCream(1);
    closePanel();
    openCategory(deco->patternButton());
    choose(deco->patternThumbs()[0]);
    closePanel();
    openCategory(deco->decorButton());
    choose(deco->decorThumbs()[0]);
    closePanel();
    const Vec2 at = pickPoint(decor(0));
    tapLayer(at);
    tapLayer(at);
    tapLayer(at);
    ASSERT_EQ(decor(0), nullptr);
    h().advance(0.5);
    ASSERT_TRUE(deco->nextButton()->isVisible());
    const Image picture = pressNextAndReadPicture();
    ASSERT_EQ(picture.width, 768);
    size_t opaque = 0;
    for (size_t i = 3; i < picture.rgba.size(); i += 4) opaque += picture.rgba[i] != 0;
    EXPECT_EQ(opaque, 0u);
}

} // namespace
