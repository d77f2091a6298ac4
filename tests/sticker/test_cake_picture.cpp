// The dressed-cake picture "my_cake.png", drawn with a real GL context: each cake dressed through
// touches (tag applied, dragged and turned; a doll on cake 1, a photo on cake 3), then next. The
// picture is checked pixel by pixel against the art: transparent wherever the cake's outline
// ("white_bgDummy.png") is, and inside it the cream, pattern, decoratives, doll or photo and tag in
// that order, the tag over the doll.
#include "Pictures.h"
#include "StickerFixture.h"

#include "shell/GameState.h"

#include <cstdlib>
#include <map>

using namespace engine;
// The tests live in the fixture's namespace: its name is the game class's too (::StickerTable).
namespace sticker_test {

namespace {

struct Dressing {
    int cake;
    Vec2 tagTo;       // where the tag is dragged (its centre)
    int turnsRight;   // rotate-right presses (negative: left)
    const char* docs; // a screenshot of the dressed table for the docs, or null
};

} // namespace

TEST_F(StickerTable, TheDressedCakePictureShowsTheCakeInsideItsOutlineOnly) {
    const Dressing dressings[] = {
        {1, Vec2(380, 990), 2, "sticker.png"}, // over the doll's upper body
        {2, Vec2(420, 600), -1, nullptr},
        {3, Vec2(400, 640), 1, nullptr},
    };
    for (const Dressing& d : dressings) {
        SCOPED_TRACE(d.cake);
        start(d.cake, true, true, [] {
            gameState().cream = 2;
            gameState().pattern = 2;
        });
        HARNESS_REQUIRE_GL(h());
        if (d.cake == 1) {
            open(table->dollButton());
            choose(table->dollThumbs(), 2);
            close();
        }
        if (d.cake == 3) {
            open(table->photoButton());
            choose(table->photoThumbs(), 2);
            close();
        }
        open(table->tagButton());
        choose(table->tagThumbs(), 2);
        close();
        h().drag(table, table->tagSprite()->getPosition(), d.tagTo, 8);
        for (int i = 0; i < std::abs(d.turnsRight); ++i) {
            press(d.turnsRight > 0 ? table->rotateRightButton() : table->rotateLeftButton());
            h().advance(0.25);
        }
        ASSERT_NEAR(table->tagSprite()->getRotation(), 10.f * float(d.turnsRight), 0.01f);
        // A screenshot for the docs when asked for (TOVANELLE_SCREENSHOTS names the folder).
        if (d.docs && std::getenv("TOVANELLE_SCREENSHOTS")) {
            h().step();
            h().screenshot(std::string(std::getenv("TOVANELLE_SCREENSHOTS")) + "/" + d.docs);
        }

        // The stack the picture is made of, in drawing order, and the outline.
        std::vector<sticker_test::Layer> layers;
        layers.push_back(sticker_test::layerOf("cream", table->creamSprite()));
        if (d.cake == 3) layers.push_back(sticker_test::layerOf("photo", table->photoSprite()));
        layers.push_back(sticker_test::layerOf("pattern", table->patternSprite()));
        layers.push_back(sticker_test::layerOf("decoratives", table->decorSnapshot()));
        if (d.cake == 1) layers.push_back(sticker_test::layerOf("doll", table->dollSprite()));
        layers.push_back(sticker_test::layerOf("tag", table->tagSprite()));
        for (const auto& l : layers) ASSERT_GT(l.image->width, 0) << l.name;
        const Image maskArt = sticker_test::loadImage("white_bgDummy.png");
        ASSERT_GT(maskArt.width, 0);
        sticker_test::Layer mask;
        mask.name = "outline";
        mask.image = std::make_shared<Image>(maskArt);
        mask.toPicture = AffineTransform::translation(384.f - float(maskArt.width) / 2.f,
                                                      659.f - float(maskArt.height) / 2.f);

        const std::string file = h().writableDir() + "my_cake.png";
        press(table->nextButton());
        ASSERT_TRUE(h().stepUntil([&] { return h().logged("filepath : " + file); }));
        const Image picture = sticker_test::loadImage(file);
        ASSERT_EQ(picture.width, 768);
        ASSERT_EQ(picture.height, 1024);

        // Outside the outline nothing at all.
        size_t outside = 0, leaks = 0;
        for (int y = 0; y < 1024; ++y)
            for (int x = 0; x < 768; ++x) {
                const Vec2 p(float(x) + 0.5f, float(1024 - y) - 0.5f);
                if (sticker_test::texelAt(mask, p, nullptr).a != 0) continue;
                ++outside;
                if (sticker_test::pixelAtPoint(picture, p).a != 0) ++leaks;
            }
        EXPECT_GT(outside, 300000u);
        EXPECT_EQ(leaks, 0u) << "pixels drawn outside the cake's outline";

        // Inside: the stack's colour wherever it is even (no edge blending), opaque or empty.
        std::map<std::string, int> seen, wrong;
        int tagOverDoll = 0;
        for (int y = 0; y < 1024; ++y)
            for (int x = 0; x < 768; ++x) {
                const Vec2 p(float(x) + 0.5f, float(1024 - y) - 0.5f);
                bool maskFlat = false;
                if (sticker_test::texelAt(mask, p, &maskFlat).a != 255 || !maskFlat) continue;
                const sticker_test::Expected e = sticker_test::composite(layers, p);
                if (!e.flat || (e.a > 0.5f && e.a < 254.5f)) continue;
                const std::string top = e.top < 0 ? "nothing" : layers[e.top].name;
                ++seen[top];
                const Color4B got = sticker_test::pixelAtPoint(picture, p);
                if (!sticker_test::near(got, e.straight(), 4)) ++wrong[top];
                if (top == "tag" && d.cake == 1) {
                    bool flat = false;
                    if (sticker_test::texelAt(layers[3], p, &flat).a == 255) ++tagOverDoll;
                }
            }
        for (const auto& l : layers) {
            // (the lit art leaves few texels even enough to compare, on the small pattern motifs most)
            EXPECT_GE(seen[l.name], 8) << l.name << " hardly shows in the picture's stack";
            EXPECT_LE(wrong[l.name], seen[l.name] / 50)
                << l.name << ": " << wrong[l.name] << " of " << seen[l.name] << " pixels differ";
        }
        EXPECT_LE(wrong["nothing"], seen["nothing"] / 50);
        if (d.cake == 1) {
            EXPECT_GE(tagOverDoll, 25) << "the tag lies over the doll";
        }
    }
}

} // namespace sticker_test
