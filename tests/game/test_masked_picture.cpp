// The decorating tables' picture of the cake (saveMaskedPicture): where the outline's corner falls on a
// whole pixel it is drawn straight into the window-sized picture, otherwise the outline-sized picture is
// drawn first and copied into place. Both must give the file the copying way gives, byte for byte, for
// an outline of soft edges or of one colour, scaled or not, inside the window or across its edge.
#include "Harness.h"
#include "Pictures.h"

#include "shell/GameState.h"
#include "toolkit/DesignUnits.h"
#include "toolkit/MaskedPicture.h"
#include "toolkit/NodeHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

using namespace engine;
using harness::Harness;

namespace {

// Stripes and ramps, every texel its own.
Image busy(int w, int h, int seed) {
    Image img = harness::solidImage(w, h, Color4B(0, 0, 0, 255));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            harness::setPixel(img, x, y,
                              Color4B(uint8_t((x * 5 + seed) % 256), uint8_t((y * 3 + seed * 7) % 256),
                                      uint8_t((x + y) % 7 * 30), uint8_t(x % 9 == 0 ? 90 : 255)));
    return img;
}

// An outline: an ellipse with a rim fading over 6 texels, clear around it.
Image softOutline(int w, int h) {
    Image img = harness::solidImage(w, h, Color4B(0, 0, 0, 0));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float dx = (float(x) + 0.5f - float(w) / 2.f) / (float(w) / 2.f);
            const float dy = (float(y) + 0.5f - float(h) / 2.f) / (float(h) / 2.f);
            const float inside = (1.f - std::sqrt(dx * dx + dy * dy)) * float(std::min(w, h)) / 2.f / 6.f;
            if (inside > 0.f)
                harness::setPixel(img, x, y,
                                  Color4B(255, 255, 255, uint8_t(std::lround(255.f * std::min(1.f, inside)))));
        }
    return img;
}

Image readFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    Image img;
    if (FileUtils::getInstance().getDataFromFile(path, bytes)) decodeImage(bytes.data(), bytes.size(), img);
    return img;
}

// The copying way, step by step: the parts in a window-sized picture, that picture through the outline
// into one the outline's size, that one copied into a window-sized picture, written as `file`.
void writeTheCopyingWay(Layer* layer, const MaskedPicture& picture, const std::string& file) {
    const Size win = Director::getInstance().getWinSize();
    RenderTexture* parts = RenderTexture::create(int(win.width), int(win.height));
    parts->beginWithClear(0, 0, 0, 0);
    for (Node* part : picture.parts) parts->drawNode(part);
    parts->end();
    Sprite* capture = Sprite::createWithTexture(parts->getTexture());
    capture->setFlippedY(true);
    capture->setPosition(Vec2(designX(384.f), designY(512.f)));
    layer->addChild(capture, 111);
    Sprite* mask = createSprite(layer, picture.outline, picture.outlineAt, 0, 0);
    mask->setScale(picture.outlineScale.x, picture.outlineScale.y);
    Sprite* result = maskedSprite(capture, mask, 0.f, 0.f);
    capture->removeFromParent();
    mask->removeFromParent();
    ASSERT_NE(result, nullptr);
    RenderTexture* target = RenderTexture::create(int(win.width), int(win.height));
    target->beginWithClear(0, 0, 0, 0);
    target->drawNode(result);
    target->end();
    ASSERT_TRUE(target->saveToFile(file, RenderTexture::Format::PNG, true, nullptr));
}

} // namespace

TEST(MaskedPicture, DrawnStraightIntoPlaceItIsTheSamePictureAsCopiedIntoPlace) {
    harness::TempDir art;
    harness::Options options = harness::glOptions(300, 400);
    options.designWidth = 300.f;
    options.designHeight = 400.f;
    options.resources = art.path();
    Harness h(options);
    HARNESS_REQUIRE_GL(h);
    harness::writePng(art, "soft.png", softOutline(120, 90));
    harness::writePng(art, "white.png", harness::solidImage(110, 130, Color4B(255, 255, 255, 255)));
    harness::writePng(art, "odd.png", softOutline(77, 51));
    const std::string cream = harness::writePng(art, "cream.png", busy(260, 300, 1));
    const std::string decor = harness::writePng(art, "decor.png", busy(40, 33, 2));

    struct Case {
        const char* name;
        const char* outline;
        Vec2 at;
        Vec2 scale;
    };
    const Case cases[] = {
        {"soft outline, corner on a pixel", "soft.png", Vec2(150.f, 200.f), Vec2(1.f, 1.f)},
        {"soft outline scaled taller", "soft.png", Vec2(140.f, 215.f), Vec2(1.f, 1.2f)},
        {"one-colour outline", "white.png", Vec2(155.f, 185.f), Vec2(1.f, 1.f)},
        {"across the window's corner", "soft.png", Vec2(280.f, 360.f), Vec2(1.f, 1.f)},
        {"odd size: the corner half a pixel off (copied)", "odd.png", Vec2(150.f, 200.f), Vec2(1.f, 1.f)},
        {"corner a quarter off (copied)", "soft.png", Vec2(150.25f, 200.f), Vec2(1.f, 1.f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene* scene = Scene::create();
        Layer* layer = Layer::create();
        scene->addChild(layer);
        Sprite* cake = Sprite::create(cream);
        cake->setPosition(150.f, 200.f);
        layer->addChild(cake);
        Sprite* topping = Sprite::create(decor);
        topping->setPosition(133.3f, 236.6f);
        topping->setRotation(12.f);
        layer->addChild(topping);
        h.runScene(scene);

        MaskedPicture picture;
        picture.parts = {cake, topping};
        picture.outline = c.outline;
        picture.outlineAt = c.at;
        picture.outlineScale = c.scale;
        picture.file = "picture.png";
        picture.failure = "could not write";
        ASSERT_TRUE(saveMaskedPicture(layer, picture));
        writeTheCopyingWay(layer, picture, "copied.png");
        h.step(); // read back before the frame is drawn
        RenderTexture::waitForPendingSaves();
        h.step();

        const Image made = readFile(h.writableDir() + "picture.png");
        const Image copied = readFile(h.writableDir() + "copied.png");
        ASSERT_EQ(made.width, 300);
        ASSERT_EQ(made.height, 400);
        ASSERT_EQ(made.rgba.size(), copied.rgba.size());
        size_t differing = 0, shown = 0;
        for (size_t i = 0; i < made.rgba.size(); i += 4) {
            if (std::memcmp(&made.rgba[i], &copied.rgba[i], 4) != 0) ++differing;
            if (made.rgba[i + 3] != 0) ++shown;
        }
        EXPECT_EQ(differing, 0u);
        EXPECT_GT(shown, 500u) << "the picture shows the cake";
    }
}
