// The finished cake whole in its picture: each cake played by the autoplay, with a real GL context, to
// the sticker table; there, again and again, dressed and its birthday tag left at one corner of the
// cake's drag region before next. Each picture "my_cake.png" keeps a clear border of 8 pixels all
// round, and holds the whole tag, the whole doll (crown to waist) on the princess cake, the whole
// photo on the photo cake and the whole cream with its plate.
#include "Autoplay.h"
#include "GameHarness.h"
#include "Pictures.h"

#include "shell/GameState.h"
#include "workshop/StickerTable.h"
#include "workshop/CakeReady.h"
#include "cakes/Cakes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr int kBorder = 8; // rows and columns at each edge of the picture that must stay clear

// The corners of each cake's drag region (the decoratives' region of the cream table, layer points):
// the princess cake's is two tiers, the lower one wider.
std::vector<Vec2> regionCorners(int cake) {
    switch (cake) {
    case 1: return {{245, 502}, {537, 502}, {537, 679}, {472, 679}, {472, 793}, {297, 793}, {297, 679}, {245, 679}};
    case 2: return {{218, 496}, {556, 496}, {556, 682}, {218, 682}};
    default: return {{206, 504}, {559, 504}, {559, 634}, {206, 634}};
    }
}

struct Whole {
    int opaque = 0;  // the sprite's opaque texels (away from its edges)
    int missing = 0; // of those, how many the picture does not show opaque
    int topRow = -1; // the picture row (from the top) of the sprite's highest opaque texel
};

// How much of `sprite`, where it stands on the table, the picture shows: a texel that is opaque and
// has opaque neighbours must come out opaque in the picture (everything drawn over it is opaque too).
Whole wholeIn(const Image& picture, const Sprite* sprite) {
    Whole w;
    const sticker_test::Layer layer = sticker_test::layerOf("sprite", sprite);
    const Image& art = *layer.image;
    for (int y = 1; y + 1 < art.height; ++y)
        for (int x = 1; x + 1 < art.width; ++x) {
            bool opaque = true;
            for (int dy = -1; dy <= 1 && opaque; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (art.rgba[(size_t(y + dy) * art.width + x + dx) * 4 + 3] != 255) {
                        opaque = false;
                        break;
                    }
            if (!opaque) continue;
            ++w.opaque;
            const Vec2 at = layer.toPicture.apply(Vec2(float(x) + 0.5f, float(art.height - y) - 0.5f));
            const int row = static_cast<int>(float(picture.height) - at.y);
            if (w.topRow < 0 || row < w.topRow) w.topRow = row;
            if (sticker_test::pixelAtPoint(picture, at).a < 250) ++w.missing;
        }
    return w;
}

// Opaque pixels within `border` of the picture's edges.
int pixelsAtTheEdges(const Image& picture, int border) {
    int n = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const bool edge = y < border || y >= picture.height - border || x < border || x >= picture.width - border;
            if (edge && picture.rgba[(size_t(y) * picture.width + x) * 4 + 3] != 0) ++n;
        }
    return n;
}

struct FinishedCake : ::testing::TestWithParam<int> {
    void TearDown() override { CakeReady::clearSkeletonCache(); }
};

TEST_P(FinishedCake, TheWholeDressedCakeIsInItsPictureWhereverTheTagIsLeft) {
    const int cake = GetParam();
    game_test::GameOptions options;
    options.gl = true;
    game_test::GameHarness game(options);
    HARNESS_REQUIRE_GL(game.h());
    // Only the game's own pictures are drawn (as a headless run of the launcher does).
    Director::getInstance().setFrameDrawing(false);
    game.reachMainMenu();
    autoplay::FixedFrames frames;
    autoplay::Player player(frames);
    while (autoplay::currentStage() != autoplay::Stage::StickerTable) ASSERT_NO_THROW(player.playStage(cake));

    const std::string file = game.h().writableDir() + "my_cake.png";
    for (const Vec2& corner : regionCorners(cake)) {
        SCOPED_TRACE("tag left at (" + std::to_string(int(corner.x)) + ", " + std::to_string(int(corner.y)) + ")");
        auto* table = game.layer<StickerTable>();
        ASSERT_NE(table, nullptr);
        player.tagDragTo = corner;
        ASSERT_NO_THROW(player.playStage(cake));
        ASSERT_EQ(autoplay::currentStage(), autoplay::Stage::CakeReady);
        ASSERT_LT(table->tagSprite()->getPosition().distance(corner), 1.f) << "the tag did not follow the finger";

        const Image picture = sticker_test::loadImage(file);
        ASSERT_EQ(picture.width, 768);
        ASSERT_EQ(picture.height, 1024);
        EXPECT_EQ(pixelsAtTheEdges(picture, kBorder), 0) << "the picture's outer 8 rows and columns are not clear";

        struct Part {
            const char* name;
            const Sprite* sprite;
        };
        std::vector<Part> parts = {{"birthday tag", table->tagSprite()}, {"cream and plate", table->creamSprite()}};
        if (cake == 1) parts.push_back({"doll", table->dollSprite()});
        if (cake == 3) parts.push_back({"photo", table->photoSprite()});
        for (const Part& part : parts) {
            ASSERT_TRUE(part.sprite->isVisible()) << part.name;
            const Whole w = wholeIn(picture, part.sprite);
            ASSERT_GT(w.opaque, 500) << part.name;
            EXPECT_EQ(w.missing, 0) << part.name << ": " << w.missing << " of its " << w.opaque
                                    << " opaque pixels are cut off in the picture";
            // The doll's crown and the photo's top edge, the highest points of each, inside the margin.
            EXPECT_GE(w.topRow, kBorder) << part.name << " reaches the picture's top rows";
        }

        // The next visit of the table: the same cake, dressed again.
        Director::getInstance().replaceScene(StickerTable::createScene());
        player.frame();
        ASSERT_EQ(autoplay::currentStage(), autoplay::Stage::StickerTable);
    }
}

INSTANTIATE_TEST_SUITE_P(EachCake, FinishedCake, ::testing::ValuesIn(cakeNumbers()));

} // namespace
