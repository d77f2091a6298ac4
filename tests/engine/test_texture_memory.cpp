// What a texture costs on the device: a picture whose texels are all one colour (a flash of white, a
// shade laid over a scene) is held as one texel and draws the same pixels as the whole picture would,
// scaled, over what is below, and after the GL context is made again; a picture that differs in a
// single texel is held whole.
#include "Harness.h"
#include "Pictures.h"

#include "engine/platform/headless/HeadlessPlatform.h"

#include <gtest/gtest.h>

#include <map>

using namespace engine;
using harness::glOptions;
using harness::Harness;

namespace {

constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};

Color4B at(const Image& frame, int x, int y) { return Harness::pixelAt(frame, x, frame.height - 1 - y); }

// The GL's own texture device, with the size of every texture made on it written down.
class SizesSeen : public TextureDevice {
public:
    SizesSeen() : _gl(getTextureDevice()) { setTextureDevice(this); }
    // A new context installs the GL's device again: this goes back in front of it.
    void reinstall() {
        if (getTextureDevice() != this) _gl = getTextureDevice();
        setTextureDevice(this);
    }
    ~SizesSeen() override { setTextureDevice(_gl); }
    uint32_t createTexture(int width, int height, const uint8_t* rgba, bool aliased) override {
        const uint32_t name = _gl->createTexture(width, height, rgba, aliased);
        if (name) texels[name] = long(width) * height;
        return name;
    }
    bool updateTextureRows(uint32_t name, int firstRow, int width, int rows, const uint8_t* rgba) override {
        return _gl->updateTextureRows(name, firstRow, width, rows, rgba);
    }
    void setTextureAliased(uint32_t name, bool aliased) override { _gl->setTextureAliased(name, aliased); }
    void destroyTexture(uint32_t name) override {
        texels.erase(name);
        _gl->destroyTexture(name);
    }
    std::map<uint32_t, long> texels; // by name, those alive
private:
    TextureDevice* _gl;
};

} // namespace

TEST(TextureMemory, APictureOfOneColourIsHeldAsOneTexelAndDrawsTheSame) {
    struct Case {
        const char* name;
        Color4B colour;
        // Over red (left half) and blue (right half), straight alpha blended over opaque.
        Color4B overRed, overBlue;
    };
    const Case cases[] = {
        {"white, opaque", Color4B(255, 255, 255, 255), Color4B(255, 255, 255, 255), Color4B(255, 255, 255, 255)},
        {"black at half", Color4B(0, 0, 0, 128), Color4B(127, 0, 0, 255), Color4B(0, 0, 127, 255)},
        {"cream at a quarter", Color4B(255, 240, 200, 64), Color4B(255, 60, 50, 255), Color4B(64, 60, 241, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h(glOptions(200, 200));
        HARNESS_REQUIRE_GL(h);
        harness::TempDir dir;
        Scene* scene = Scene::create();
        LayerColor* left = LayerColor::create(kRed, 100.f, 200.f);
        scene->addChild(left);
        LayerColor* right = LayerColor::create(kBlue, 100.f, 200.f);
        right->setPosition(Vec2(100.f, 0.f));
        scene->addChild(right);
        // 120 x 90 texels shown 1.5 times as large, its centre at (100, 100): x 10 to 190, y 32.5 to 167.5.
        const std::string file = harness::writePng(dir, "shade.png", harness::solidImage(120, 90, c.colour));
        Sprite* shade = Sprite::create(file);
        ASSERT_NE(shade, nullptr);
        shade->setPosition(Vec2(100.f, 100.f));
        shade->setScale(1.5f);
        scene->addChild(shade);
        SizesSeen sizes;
        h.runScene(scene);
        h.step(2);

        Texture2D* texture = shade->getTexture();
        ASSERT_TRUE(texture->isUploaded());
        ASSERT_TRUE(sizes.texels.count(texture->getDeviceName()));
        EXPECT_EQ(sizes.texels[texture->getDeviceName()], 1) << "texels on the device";
        EXPECT_EQ(texture->getPixelsWide(), 120);
        EXPECT_EQ(texture->getPixelsHigh(), 90);
        EXPECT_LE(texture->getMemoryBytes(), 64u) << "the whole picture is 43,200 bytes";

        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round == 0 ? "first context" : "the context made again");
            Image frame;
            ASSERT_TRUE(h.readPixels(frame));
            // Inside, near every edge and in the middle, on both halves.
            for (int y : {34, 100, 166}) {
                EXPECT_TRUE(harness::colourNear(at(frame, 11, y), c.overRed, 2)) << "at 11," << y;
                EXPECT_TRUE(harness::colourNear(at(frame, 60, y), c.overRed, 2)) << "at 60," << y;
                EXPECT_TRUE(harness::colourNear(at(frame, 140, y), c.overBlue, 2)) << "at 140," << y;
                EXPECT_TRUE(harness::colourNear(at(frame, 188, y), c.overBlue, 2)) << "at 188," << y;
            }
            // Just outside: nothing of it.
            EXPECT_TRUE(harness::colourNear(at(frame, 8, 100), kRed, 2));
            EXPECT_TRUE(harness::colourNear(at(frame, 192, 100), kBlue, 2));
            EXPECT_TRUE(harness::colourNear(at(frame, 60, 30), kRed, 2));
            EXPECT_TRUE(harness::colourNear(at(frame, 140, 170), kBlue, 2));
            if (round == 0) {
                ASSERT_TRUE(loseHeadlessContext());
                sizes.reinstall();
                h.step();
                h.step();
                ASSERT_TRUE(sizes.texels.count(texture->getDeviceName()));
                EXPECT_EQ(sizes.texels[texture->getDeviceName()], 1) << "made again whole";
                EXPECT_LE(texture->getMemoryBytes(), 64u);
            }
        }
    }
}

TEST(TextureMemory, APictureThatDiffersInOneTexelIsHeldWhole) {
    Harness h(glOptions(200, 200));
    HARNESS_REQUIRE_GL(h);
    harness::TempDir dir;
    // White, but its last texel (bottom right of the file) green.
    Image picture = harness::solidImage(100, 80, Color4B(255, 255, 255, 255));
    harness::setPixel(picture, 99, 79, Color4B(0, 255, 0, 255));
    const std::string file = harness::writePng(dir, "almost.png", picture);
    Scene* scene = Scene::create();
    Sprite* sprite = Sprite::create(file);
    sprite->getTexture()->setAliasTexParameters();
    sprite->setAnchorPoint(Vec2(0.f, 0.f));
    sprite->setPosition(Vec2(0.f, 0.f));
    scene->addChild(sprite);
    SizesSeen sizes;
    h.runScene(scene);
    h.step(2);
    EXPECT_EQ(sizes.texels[sprite->getTexture()->getDeviceName()], 100 * 80);
    EXPECT_EQ(sprite->getTexture()->getMemoryBytes(), 100u * 80u * 4u);
    Image frame;
    ASSERT_TRUE(h.readPixels(frame));
    EXPECT_TRUE(harness::colourNear(at(frame, 99, 0), Color4B(0, 255, 0, 255), 2));
    EXPECT_TRUE(harness::colourNear(at(frame, 98, 0), Color4B(255, 255, 255, 255), 2));
    EXPECT_TRUE(harness::colourNear(at(frame, 50, 40), Color4B(255, 255, 255, 255), 2));
}
