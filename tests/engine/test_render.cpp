// Pixel tests of the GLES2 renderer on the headless EGL context: transforms, blending, batching,
// clipping and render targets, checked at known pixels of small generated images.
#include "Harness.h"
#include "Pictures.h"

#include "engine/nodes/RenderTexture.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace engine;
using harness::Harness;

namespace {

using harness::glOptions;
using harness::setPixel;
using harness::solidImage;
using harness::writePng;

// Close enough for linear filtering and 8-bit rounding.
::testing::AssertionResult near(Color4B got, Color4B want, int tolerance = 3) {
    return harness::colourNear(got, want, tolerance);
}

constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kGreen{0, 255, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};
constexpr Color4B kWhite{255, 255, 255, 255};
constexpr Color4B kBlack{0, 0, 0, 255};


// Frame pixel at a world (design) point, the view being the design size.
Color4B at(const Image& frame, float x, float y) { return Harness::pixelAt(frame, int(x), frame.height - 1 - int(y)); }

} // namespace

TEST(Render, TransformedSpritesLandOnTheirPixels) {
    Harness h(glOptions());
    HARNESS_REQUIRE_GL(h);
    harness::TempDir dir;
    // 40 x 20: left half red, right half blue.
    Image img = solidImage(40, 20, kRed);
    for (int y = 0; y < 20; ++y)
        for (int x = 20; x < 40; ++x) setPixel(img, x, y, kBlue);
    const std::string file = writePng(dir, "halves.png", img);

    Scene* scene = Scene::create();
    // Plain: centred at (50, 150).
    Sprite* plain = Sprite::create(file);
    plain->setPosition(50, 150);
    scene->addChild(plain);
    // Rotated 90 degrees clockwise about its centre (150, 150): the red half goes to the top.
    Sprite* rotated = Sprite::create(file);
    rotated->setPosition(150, 150);
    rotated->setRotation(90.f);
    scene->addChild(rotated);
    // Scaled 2x horizontally, -1 vertically, at (60, 60): 80 wide, red on the left.
    Sprite* scaled = Sprite::create(file);
    scaled->setPosition(60, 60);
    scaled->setScale(2.f, 1.f);
    scene->addChild(scaled);
    // Skewed 45 degrees along x at (150, 50): the top edge shifts right by the height (20).
    Sprite* skewed = Sprite::create(file);
    skewed->setAnchorPoint(Vec2(0.f, 0.f));
    skewed->setPosition(130, 40);
    skewed->setSkewX(45.f);
    scene->addChild(skewed);
    h.runScene(scene);

    Image frame;
    ASSERT_TRUE(h.readPixels(frame));
    ASSERT_EQ(frame.width, 200);
    if (const char* dump = std::getenv("RENDER_TEST_DUMP")) h.screenshot(std::string(dump) + "/transform.png");
    // Plain: x 30..70, y 140..160.
    EXPECT_TRUE(near(at(frame, 35, 150), kRed));
    EXPECT_TRUE(near(at(frame, 65, 150), kBlue));
    EXPECT_TRUE(near(at(frame, 50, 165), kBlack));
    // Rotated: 20 wide, 40 tall; red on top.
    EXPECT_TRUE(near(at(frame, 150, 165), kRed));
    EXPECT_TRUE(near(at(frame, 150, 135), kBlue));
    EXPECT_TRUE(near(at(frame, 165, 150), kBlack));
    // Scaled: x 20..100, y 50..70.
    EXPECT_TRUE(near(at(frame, 25, 60), kRed));
    EXPECT_TRUE(near(at(frame, 95, 60), kBlue));
    EXPECT_TRUE(near(at(frame, 105, 60), kBlack));
    // Skewed: bottom row spans 130..170, top row 150..190.
    EXPECT_TRUE(near(at(frame, 132, 41), kRed));
    EXPECT_TRUE(near(at(frame, 132, 58), kBlack));
    EXPECT_TRUE(near(at(frame, 187, 58), kBlue));
    EXPECT_TRUE(near(at(frame, 187, 41), kBlack));
}

TEST(Render, OpacityBlendsOverWhatIsBelow) {
    Harness h(glOptions());
    HARNESS_REQUIRE_GL(h);
    harness::TempDir dir;
    const std::string white = writePng(dir, "white.png", solidImage(100, 100, kWhite));
    const std::string red = writePng(dir, "red.png", solidImage(20, 20, kRed));
    const std::string halfGreen = writePng(dir, "hg.png", solidImage(20, 20, Color4B(0, 255, 0, 128)));

    Scene* scene = Scene::create();
    Sprite* back = Sprite::create(white);
    back->setPosition(100, 100);
    scene->addChild(back);
    Sprite* faded = Sprite::create(red);
    faded->setPosition(80, 100);
    faded->setOpacity(128);
    scene->addChild(faded);
    Sprite* translucent = Sprite::create(halfGreen);
    translucent->setPosition(120, 100);
    scene->addChild(translucent);
    h.runScene(scene);

    Image frame;
    ASSERT_TRUE(h.readPixels(frame));
    // Half red over white: (255, 127, 127).
    EXPECT_TRUE(near(at(frame, 80, 100), Color4B(255, 127, 127, 255), 2));
    // A half-transparent image pixel over white: (127, 255, 127).
    EXPECT_TRUE(near(at(frame, 120, 100), Color4B(127, 255, 127, 255), 2));
    EXPECT_TRUE(near(at(frame, 60, 60), kWhite));
}

TEST(Render, ConsecutiveQuadsOfOneTextureAndBlendShareADrawCall) {
    Harness h(glOptions());
    HARNESS_REQUIRE_GL(h);
    harness::TempDir dir;
    // Two colours in each (a picture of one colour is drawn as plain colour, without its texture).
    Image red = solidImage(8, 8, kRed), blue = solidImage(8, 8, kBlue);
    harness::setPixel(red, 0, 0, kBlue);
    harness::setPixel(blue, 0, 0, kRed);
    const std::string a = writePng(dir, "a.png", red);
    const std::string b = writePng(dir, "b.png", blue);
    Scene* scene = Scene::create();
    for (int i = 0; i < 5; ++i) {
        Sprite* s = Sprite::create(a);
        s->setPosition(10.f + 10.f * float(i), 10.f);
        scene->addChild(s);
    }
    h.runScene(scene);
    Renderer* r = Director::getInstance().getRenderer();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->drawCallsLastFrame(), 1u);
    EXPECT_EQ(r->quadsLastFrame(), 5u);

    // Another texture in the middle, then another blend at the end: three more runs.
    Sprite* other = Sprite::create(b);
    other->setLocalZOrder(0);
    scene->addChild(other);
    Sprite* additive = Sprite::create(a);
    additive->setBlendFunc(BlendFunc::ADDITIVE);
    scene->addChild(additive);
    h.step();
    EXPECT_EQ(r->drawCallsLastFrame(), 3u);
    EXPECT_EQ(r->quadsLastFrame(), 7u);
}

TEST(Render, ScissorClipsToTheWorldRectangle) {
    Harness h(glOptions());
    HARNESS_REQUIRE_GL(h);
    harness::TempDir dir;
    const std::string green = writePng(dir, "g.png", solidImage(100, 100, kGreen));

    // A node that clips its children to (50, 50, 40, 30).
    struct Clipper : Node {
        void visit(Renderer& r, const AffineTransform& t) override {
            r.pushScissor(Rect(50, 50, 40, 30));
            Node::visit(r, t);
            r.popScissor();
        }
    };
    Scene* scene = Scene::create();
    auto* clip = new Clipper();
    clip->autorelease();
    Sprite* s = Sprite::create(green);
    s->setPosition(100, 100);
    clip->addChild(s);
    scene->addChild(clip);
    // Drawn after the clipper: not clipped.
    Sprite* after = Sprite::create(green);
    after->setScale(0.1f);
    after->setPosition(20, 20);
    scene->addChild(after);
    h.runScene(scene);

    Image frame;
    ASSERT_TRUE(h.readPixels(frame));
    EXPECT_TRUE(near(at(frame, 51, 51), kGreen));
    EXPECT_TRUE(near(at(frame, 88, 78), kGreen));
    EXPECT_TRUE(near(at(frame, 92, 60), kBlack));
    EXPECT_TRUE(near(at(frame, 60, 82), kBlack));
    EXPECT_TRUE(near(at(frame, 48, 60), kBlack));
    EXPECT_TRUE(near(at(frame, 20, 20), kGreen));
}

TEST(Render, ExactFitStretchesTheDesignOverTheFrame) {
    harness::Options o = glOptions(100, 100);
    o.designWidth = 200;
    o.designHeight = 50;
    Harness h(o);
    HARNESS_REQUIRE_GL(h);
    harness::TempDir dir;
    const std::string red = writePng(dir, "r.png", solidImage(20, 10, kRed));
    Scene* scene = Scene::create();
    Sprite* s = Sprite::create(red);
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(100, 25); // design: x 100..120, y 25..35 -> pixels x 50..60, y 50..70 from the bottom
    scene->addChild(s);
    h.runScene(scene);
    Image frame;
    ASSERT_TRUE(h.readPixels(frame));
    EXPECT_TRUE(near(Harness::pixelAt(frame, 55, 100 - 60), kRed));
    EXPECT_TRUE(near(Harness::pixelAt(frame, 48, 100 - 60), kBlack));
    EXPECT_TRUE(near(Harness::pixelAt(frame, 62, 100 - 60), kBlack));
    EXPECT_TRUE(near(Harness::pixelAt(frame, 55, 100 - 72), kBlack));
    EXPECT_TRUE(near(Harness::pixelAt(frame, 55, 100 - 48), kBlack));
}
