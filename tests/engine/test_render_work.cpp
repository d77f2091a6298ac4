// The work the renderer leaves out must never show: runs of quads that cover what is under them are
// drawn without blending, and a frame the same as the one before is not drawn again. Each case here
// is one where leaving work out wrongly would put other pixels on the screen.
#include "Harness.h"
#include "Pictures.h"

#include "engine/nodes/RenderTexture.h"
#include "engine/render/GLRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

using namespace engine;
using harness::Harness;

namespace {

using harness::glOptions;
using harness::solidImage;
using harness::writePng;

constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kGreen{0, 255, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};

::testing::AssertionResult near(Color4B got, Color4B want, int tolerance = 2) {
    return harness::colourNear(got, want, tolerance);
}

// Frame pixel at a world point (the view is the design size).
Color4B at(const Image& frame, float x, float y) { return Harness::pixelAt(frame, int(x), frame.height - 1 - int(y)); }

Color4B frameAt(const Harness& h, float x, float y) {
    Image frame;
    EXPECT_TRUE(h.readPixels(frame));
    return at(frame, x, y);
}

bool lastFrameSkipped() { return Director::getInstance().getRenderer()->lastFrameSkipped(); }

// A red background over the whole 200 x 200 view, for what is drawn over it to blend with.
Sprite* redBackground(const harness::TempDir& dir, Scene* scene) {
    Sprite* back = Sprite::create(writePng(dir, "red.png", solidImage(200, 200, kRed)));
    back->setAnchorPoint(Vec2(0, 0));
    scene->addChild(back);
    return back;
}

} // namespace

TEST(RenderWork, WhatLetsTheBackgroundThroughIsStillBlended) {
    Harness h(glOptions());
    HARNESS_REQUIRE_GL(h);
    harness::TempDir dir;
    // Green and opaque but for one texel of alpha 100 in the middle of a 20 x 20 picture.
    Image nearlyOpaque = solidImage(20, 20, kGreen);
    harness::setPixel(nearlyOpaque, 10, 10, Color4B(0, 255, 0, 100));
    const std::string nearly = writePng(dir, "nearly.png", nearlyOpaque);
    const std::string green = writePng(dir, "green.png", solidImage(20, 20, kGreen));
    const std::string blue = writePng(dir, "blue.png", solidImage(20, 20, kBlue));

    Scene* scene = Scene::create();
    redBackground(dir, scene);
    auto place = [&](const std::string& file, float x, float y) {
        Sprite* s = Sprite::create(file);
        s->setPosition(x, y);
        scene->addChild(s);
        return s;
    };
    // Row 1: the one translucent texel shows the red under it.
    place(nearly, 30, 170);
    // Row 2: the same opaque picture twice in one run, the second at half opacity: the run blends.
    place(green, 30, 120);
    place(green, 70, 120)->setOpacity(128);
    // Row 3: an opaque picture added onto the red, and one under a blend that keeps the source only.
    place(blue, 30, 70)->setBlendFunc(BlendFunc::ADDITIVE);
    Sprite* kept = place(nearly, 70, 70);
    kept->setBlendFunc(BlendFunc::DISABLE);
    // Row 4: a plain colour, full and half.
    LayerColor* fullColour = LayerColor::create(Color4B(0, 0, 255, 255), 20, 20);
    fullColour->setPosition(20, 10);
    scene->addChild(fullColour);
    LayerColor* halfColour = LayerColor::create(Color4B(0, 0, 255, 128), 20, 20);
    halfColour->setPosition(60, 10);
    scene->addChild(halfColour);
    h.runScene(scene);

    Image frame;
    ASSERT_TRUE(h.readPixels(frame));
    // Alpha 100 of green over red: green 100, red 155.
    EXPECT_TRUE(near(at(frame, 30, 169), Color4B(155, 100, 0, 255)));
    EXPECT_TRUE(near(at(frame, 24, 176), kGreen));
    EXPECT_TRUE(near(at(frame, 30, 120), kGreen));
    EXPECT_TRUE(near(at(frame, 70, 120), Color4B(127, 128, 0, 255)));
    EXPECT_TRUE(near(at(frame, 30, 70), Color4B(255, 0, 255, 255)));
    // DISABLE writes the source as it is: the translucent texel with its own alpha, no red (the frame is
    // read back with straight alpha).
    EXPECT_TRUE(near(at(frame, 70, 69), Color4B(0, 255, 0, 100)));
    EXPECT_TRUE(near(at(frame, 64, 76), kGreen));
    EXPECT_TRUE(near(at(frame, 30, 20), kBlue));
    // Half blue over red with straight-alpha blending, alpha included: (127, 0, 128) at alpha 191.
    EXPECT_TRUE(near(at(frame, 70, 20), Color4B(170, 0, 171, 191)));
}

TEST(RenderWork, AFrameLikeTheOneBeforeIsNotDrawnAgainButStillShows) {
    Harness h(glOptions());
    HARNESS_REQUIRE_GL(h);
    harness::TempDir dir;
    Scene* scene = Scene::create();
    redBackground(dir, scene);
    Sprite* mover = Sprite::create(writePng(dir, "blue.png", solidImage(20, 20, kBlue)));
    mover->setPosition(50, 50);
    scene->addChild(mover);
    h.runScene(scene);
    h.step();
    EXPECT_TRUE(lastFrameSkipped());
    EXPECT_TRUE(near(frameAt(h, 50, 50), kBlue));
    EXPECT_TRUE(near(frameAt(h, 150, 150), kRed));

    // A quarter of a unit is a change.
    mover->setPosition(50.25f, 50);
    h.step();
    EXPECT_FALSE(lastFrameSkipped());
    // Moved by an action: every frame of it is drawn, and the last one shows where it ended.
    mover->runAction(MoveTo::create(0.5f, Vec2(150, 150)));
    for (int i = 0; i < 30; ++i) {
        h.step();
        EXPECT_FALSE(lastFrameSkipped()) << "frame " << i;
    }
    h.step(2);
    EXPECT_TRUE(lastFrameSkipped());
    EXPECT_TRUE(near(frameAt(h, 150, 150), kBlue));
    EXPECT_TRUE(near(frameAt(h, 50, 50), kRed));
}

TEST(RenderWork, NewPixelsUnderTheSameQuadsAreDrawn) {
    Harness h(glOptions());
    HARNESS_REQUIRE_GL(h);
    harness::TempDir dir;
    Scene* scene = Scene::create();
    redBackground(dir, scene);
    // A render target's picture, shown by its sprite: redrawing the target changes no quad of the frame.
    RenderTexture* target = RenderTexture::create(40, 40);
    target->setPosition(50, 50);
    scene->addChild(target);
    target->beginWithClear(0, 1, 0, 1);
    target->end();
    // A picture whose texture goes and whose GL name the next picture (same size, same place) may get.
    // Each has a corner of another colour, so they are sampled (one-colour pictures are drawn as colour).
    Image green = solidImage(20, 20, kGreen), blue = solidImage(20, 20, kBlue);
    harness::setPixel(green, 0, 0, kRed);
    harness::setPixel(blue, 0, 0, kRed);
    const std::string greenFile = writePng(dir, "green.png", green);
    const std::string blueFile = writePng(dir, "blue.png", blue);
    Sprite* swapped = Sprite::create(greenFile);
    swapped->setPosition(150, 150);
    scene->addChild(swapped);
    h.runScene(scene);
    h.step();
    ASSERT_TRUE(lastFrameSkipped());
    EXPECT_TRUE(near(frameAt(h, 50, 50), kGreen));
    EXPECT_TRUE(near(frameAt(h, 150, 150), kGreen));

    target->beginWithClear(0, 0, 1, 1);
    target->end();
    h.step();
    EXPECT_FALSE(lastFrameSkipped());
    EXPECT_TRUE(near(frameAt(h, 50, 50), kBlue));

    swapped->removeFromParent();
    TextureCache::getInstance().removeUnusedTextures();
    Sprite* replacement = Sprite::create(blueFile);
    replacement->setPosition(150, 150);
    scene->addChild(replacement);
    h.step();
    h.step();
    EXPECT_TRUE(near(frameAt(h, 150, 150), kBlue));
    EXPECT_TRUE(near(frameAt(h, 50, 50), kBlue));
}

TEST(RenderWork, ClippingThatMovesAloneIsDrawn) {
    Harness h(glOptions());
    HARNESS_REQUIRE_GL(h);
    harness::TempDir dir;
    struct Clipper : Node {
        Rect clip{0, 0, 100, 200};
        void visit(Renderer& r, const AffineTransform& t) override {
            r.pushScissor(clip);
            Node::visit(r, t);
            r.popScissor();
        }
    };
    Scene* scene = Scene::create();
    auto* clipper = new Clipper();
    clipper->autorelease();
    Sprite* green = Sprite::create(writePng(dir, "green.png", solidImage(200, 200, kGreen)));
    green->setAnchorPoint(Vec2(0, 0));
    clipper->addChild(green);
    scene->addChild(clipper);
    h.runScene(scene);
    h.step();
    ASSERT_TRUE(lastFrameSkipped());
    EXPECT_TRUE(near(frameAt(h, 50, 100), kGreen));
    EXPECT_TRUE(near(frameAt(h, 150, 100), Color4B(0, 0, 0, 255)));

    clipper->clip = Rect(100, 0, 100, 200);
    h.step();
    EXPECT_TRUE(near(frameAt(h, 150, 100), kGreen));
    EXPECT_TRUE(near(frameAt(h, 50, 100), Color4B(0, 0, 0, 255)));
}

TEST(RenderWork, ANewFrameSizeIsDrawnAtOnce) {
    Harness h(glOptions());
    HARNESS_REQUIRE_GL(h);
    harness::TempDir dir;
    Scene* scene = Scene::create();
    redBackground(dir, scene);
    h.runScene(scene);
    h.step();
    ASSERT_TRUE(lastFrameSkipped());
    // The view grows; the design is stretched over the new frame, whose buffer is new.
    h.view().setFrameSize(300, 300);
    h.view().setDesignResolutionSize(200, 200, ResolutionPolicy::EXACT_FIT);
    h.step();
    EXPECT_FALSE(lastFrameSkipped());
    Image frame;
    ASSERT_TRUE(h.readPixels(frame));
    ASSERT_EQ(frame.width, 300);
    EXPECT_TRUE(near(Harness::pixelAt(frame, 290, 290), kRed));
    EXPECT_TRUE(near(Harness::pixelAt(frame, 5, 5), kRed));
}

namespace {

// The frame as the renderer left it, and the same frame drawn whole: they must agree to the bit.
void expectSameAsWholeFrame(const Harness& h) {
    Image asLeft, whole;
    ASSERT_TRUE(h.readPixels(asLeft));
    auto* renderer = dynamic_cast<GLRenderer*>(Director::getInstance().getRenderer());
    ASSERT_NE(renderer, nullptr);
    renderer->invalidateFrame();
    Director::getInstance().drawCurrentFrame();
    ASSERT_TRUE(h.readPixels(whole));
    ASSERT_EQ(asLeft.rgba.size(), whole.rgba.size());
    EXPECT_EQ(std::memcmp(asLeft.rgba.data(), whole.rgba.data(), whole.rgba.size()), 0);
}

unsigned long long totalDrawCalls() {
    return dynamic_cast<GLRenderer*>(Director::getInstance().getRenderer())->totalDrawCalls();
}

// A veil over the whole view (half black) with a picture on it, as a layer put over a scene.
Layer* veilWithPicture(const std::string& picture, float x, float y) {
    Layer* layer = Layer::create();
    layer->addChild(LayerColor::create(Color4B(0, 0, 0, 128), 200, 200));
    Sprite* s = Sprite::create(picture);
    s->setPosition(x, y);
    layer->addChild(s);
    return layer;
}

} // namespace

TEST(RenderWork, ALayerPutOverTheFrameIsDrawnOverItAlone) {
    Harness h(glOptions());
    HARNESS_REQUIRE_GL(h);
    harness::TempDir dir;
    const std::string blue = writePng(dir, "blue.png", solidImage(20, 20, kBlue));
    const std::string green = writePng(dir, "green.png", solidImage(20, 20, kGreen));
    Scene* scene = Scene::create();
    redBackground(dir, scene);
    Sprite* under = Sprite::create(blue);
    under->setPosition(50, 50);
    scene->addChild(under);
    RenderTexture* target = RenderTexture::create(40, 40);
    target->setPosition(150, 50);
    scene->addChild(target);
    target->beginWithClear(0, 1, 0, 1);
    target->end();
    h.runScene(scene);
    h.step();
    ASSERT_TRUE(lastFrameSkipped());

    // The veil and its picture (a texture made since the frame before): their two runs are all that is
    // drawn, and the frame is the whole frame.
    unsigned long long calls = totalDrawCalls();
    scene->addChild(veilWithPicture(green, 150, 150));
    h.step();
    EXPECT_EQ(totalDrawCalls() - calls, 2u);
    // Half black over blue, alpha blended too (read back with straight alpha).
    EXPECT_TRUE(near(frameAt(h, 50, 50), Color4B(0, 0, 170, 191)));
    EXPECT_TRUE(near(frameAt(h, 150, 150), kGreen));
    expectSameAsWholeFrame(h);
    h.step();
    ASSERT_TRUE(lastFrameSkipped());

    // The picture under the veil moves as another veil comes: the frame before is drawn again where it
    // moved (then and now), the new veil over everything.
    auto* renderer = dynamic_cast<GLRenderer*>(Director::getInstance().getRenderer());
    const unsigned long long inParts = renderer->framesDrawnInParts();
    under->setPosition(60, 40);
    Layer* moved = veilWithPicture(green, 100, 20);
    scene->addChild(moved);
    h.step();
    EXPECT_EQ(renderer->framesDrawnInParts(), inParts + 1);
    EXPECT_TRUE(near(frameAt(h, 60, 40), Color4B(0, 0, 101, 159)));
    EXPECT_TRUE(near(frameAt(h, 45, 55), Color4B(101, 0, 0, 159)));
    expectSameAsWholeFrame(h);
    moved->removeFromParent();
    h.step(2);
    ASSERT_TRUE(lastFrameSkipped());

    // A second veil while a picture the frame before drew changes (the render target redrawn blue): the
    // pixels under the veils are new, so the whole frame is drawn.
    target->beginWithClear(0, 0, 1, 1);
    target->end();
    calls = totalDrawCalls();
    scene->addChild(veilWithPicture(blue, 100, 100));
    h.step();
    EXPECT_GT(totalDrawCalls() - calls, 2u);
    EXPECT_TRUE(near(frameAt(h, 150, 50), Color4B(0, 0, 101, 159)));
    expectSameAsWholeFrame(h);

    // A picture under the veils goes and another takes its place (its GL name may be the old one's)
    // while a third layer comes: drawn whole again.
    h.step();
    const std::string red = writePng(dir, "small-red.png", solidImage(20, 20, kRed));
    under->removeFromParent();
    TextureCache::getInstance().removeUnusedTextures();
    Sprite* again = Sprite::create(red);
    again->setPosition(50, 50);
    scene->addChild(again, -1);
    scene->addChild(veilWithPicture(green, 20, 180));
    h.step();
    expectSameAsWholeFrame(h);
}

namespace {

// A 300 x 240 picture with room around what it shows, as the game's pictures have: clear rows at the
// top and columns at the left, a disc with a soft rim (alpha falling off over 12 texels) and an opaque
// middle, a hard-edged opaque block in a frame of half alpha, a translucent bar under it, and one lone
// texel far out in the clear part.
Image pictureWithRoom() {
    Image img = solidImage(300, 240, Color4B(0, 0, 0, 0));
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 300; ++x) {
            const float dx = float(x - 200), dy = float(y - 70), d = std::sqrt(dx * dx + dy * dy);
            if (d < 60.f) {
                const float edge = std::min(1.f, (60.f - d) / 12.f);
                const auto a = static_cast<uint8_t>(std::lround(255.f * edge));
                harness::setPixel(img, x, y, Color4B(uint8_t(x % 256), uint8_t(y % 256), 90, a));
            } else if (y >= 149 && y <= 223 && x >= 19 && x <= 281) {
                const bool frame = x == 19 || x == 281 || y == 149 || y == 223;
                harness::setPixel(img, x, y, frame ? Color4B(60, 0, 60, 128) : Color4B(uint8_t(x % 200), 40, 120, 255));
            } else if (y >= 228 && y < 234 && x >= 90 && x < 250) {
                harness::setPixel(img, x, y, Color4B(20, 200, 220, 140));
            }
        }
    harness::setPixel(img, 10, 8, Color4B(255, 255, 0, 255));
    return img;
}

// Stripes and a ramp, for whatever blends over them to show.
Image busyBackground(int w, int h) {
    Image img = solidImage(w, h, kRed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            harness::setPixel(img, x, y,
                              Color4B(uint8_t((x * 5) % 256), uint8_t((y * 3) % 256), uint8_t((x + y) % 7 * 30), 255));
    return img;
}

} // namespace

// A big picture with clear parts is drawn only where its texels reach and, where every sample is opaque,
// without blending: the frame must be the same to the bit as with every quad drawn whole and blended,
// however the picture is placed, scaled, flipped, tinted, faded, sampled, blended or clipped.
TEST(RenderWork, ABigPictureDrawnInPartsShowsExactlyWhatItWouldWhole) {
    // A frame of 400 x 400 pixels over a 300 x 300 world: the pictures are scaled on the way.
    harness::Options options = glOptions(400, 400);
    options.designWidth = 300.f;
    options.designHeight = 300.f;
    Harness h(options);
    HARNESS_REQUIRE_GL(h);
    harness::TempDir dir;
    const std::string picture = writePng(dir, "room.png", pictureWithRoom());
    const std::string back = writePng(dir, "busy.png", busyBackground(300, 300));
    auto* renderer = dynamic_cast<GLRenderer*>(Director::getInstance().getRenderer());
    ASSERT_NE(renderer, nullptr);

    struct Case {
        const char* name;
        std::function<void(Sprite&)> setUp;
        bool clipped;
        bool inParts; // the parts leave work out here (fewer pixels drawn, so more draw calls)
    };
    const Case cases[] = {
        {"as it is", [](Sprite&) {}, false, true},
        {"at a fractional place, scaled down", [](Sprite& s) { s.setPosition(97.3f, 121.6f), s.setScale(0.61f); },
         false, true},
        {"scaled up, past the frame's edge", [](Sprite& s) { s.setPosition(60.4f, 250.2f), s.setScale(1.7f, 1.3f); },
         false, true},
        {"flipped both ways", [](Sprite& s) { s.setFlippedX(true), s.setFlippedY(true); }, false, true},
        {"tinted", [](Sprite& s) { s.setColor(Color3B(200, 120, 60)); }, false, true},
        {"faded", [](Sprite& s) { s.setOpacity(150); }, false, true},
        {"added", [](Sprite& s) { s.setBlendFunc(BlendFunc::ADDITIVE); }, false, true},
        {"sampled nearest", [](Sprite& s) { s.getTexture()->setAliasTexParameters(); }, false, true},
        {"clipped", [](Sprite&) {}, true, true},
        {"turned (drawn whole)", [](Sprite& s) { s.setRotation(17.f); }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        struct Clipper : Node {
            bool on = false;
            void visit(Renderer& r, const AffineTransform& t) override {
                if (on) r.pushScissor(Rect(71.3f, 40.6f, 150.2f, 200.7f));
                Node::visit(r, t);
                if (on) r.popScissor();
            }
        };
        Scene* scene = Scene::create();
        Sprite* ground = Sprite::create(back);
        ground->setAnchorPoint(Vec2(0, 0));
        scene->addChild(ground);
        auto* clipper = new Clipper();
        clipper->autorelease();
        clipper->on = c.clipped;
        scene->addChild(clipper);
        Sprite* sprite = Sprite::create(picture);
        ASSERT_TRUE(sprite->hasTexture());
        sprite->setPosition(150.f, 150.f);
        c.setUp(*sprite);
        clipper->addChild(sprite);
        h.runScene(scene);

        Image inParts, whole;
        ASSERT_TRUE(h.readPixels(inParts));
        const unsigned callsInParts = renderer->drawCallsLastFrame();
        renderer->setLeaveOutWork(false);
        renderer->invalidateFrame();
        Director::getInstance().drawCurrentFrame();
        const unsigned callsWhole = renderer->drawCallsLastFrame();
        ASSERT_TRUE(h.readPixels(whole));
        renderer->setLeaveOutWork(true);
        renderer->invalidateFrame();
        ASSERT_EQ(inParts.rgba.size(), whole.rgba.size());
        size_t differing = 0;
        for (size_t i = 0; i < whole.rgba.size(); i += 4)
            if (std::memcmp(&inParts.rgba[i], &whole.rgba[i], 4) != 0) ++differing;
        EXPECT_EQ(differing, 0u) << "pixels that differ from the picture drawn whole";
        if (c.inParts) EXPECT_GT(callsInParts, callsWhole);
        else EXPECT_EQ(callsInParts, callsWhole);
        sprite->getTexture()->setAntiAliasTexParameters();
    }
}

namespace {

// Pixels of the frame as the renderer left it that differ from the same frame drawn with no work left
// out (every quad drawn, sampled and blended). The renderer then draws the frame again its own way, so
// the next frame is compared with it as usual.
size_t differsFromEverythingDrawn(const Harness& h, unsigned* callsLeft = nullptr, unsigned* callsAll = nullptr) {
    Image asLeft, everything;
    EXPECT_TRUE(h.readPixels(asLeft));
    auto* renderer = dynamic_cast<GLRenderer*>(Director::getInstance().getRenderer());
    if (callsLeft) *callsLeft = renderer->drawCallsLastFrame();
    renderer->setLeaveOutWork(false);
    renderer->invalidateFrame();
    Director::getInstance().drawCurrentFrame();
    if (callsAll) *callsAll = renderer->drawCallsLastFrame();
    EXPECT_TRUE(h.readPixels(everything));
    renderer->setLeaveOutWork(true);
    renderer->invalidateFrame();
    Director::getInstance().drawCurrentFrame();
    EXPECT_EQ(asLeft.rgba.size(), everything.rgba.size());
    size_t differing = 0;
    for (size_t i = 0; i + 4 <= std::min(asLeft.rgba.size(), everything.rgba.size()); i += 4)
        if (std::memcmp(&asLeft.rgba[i], &everything.rgba[i], 4) != 0) ++differing;
    return differing;
}

// Clips its children to a rectangle of the world when on.
struct ClippingNode : Node {
    bool on = false;
    Rect clip;
    void visit(Renderer& r, const AffineTransform& t) override {
        if (on) r.pushScissor(clip);
        Node::visit(r, t);
        if (on) r.popScissor();
    }
};

} // namespace

// A picture that paints over the whole frame hides what was drawn before it, which is then not drawn;
// a picture of one opaque colour is drawn as that colour. The frame must be the same to the bit as with
// everything drawn, wherever the cover falls short: by part of a pixel, turned, clipped, faded, added.
TEST(RenderWork, WhatAPictureCoversIsNotDrawnAndNeverShows) {
    Harness h(glOptions());
    HARNESS_REQUIRE_GL(h);
    harness::TempDir dir;
    const std::string back = writePng(dir, "busy.png", busyBackground(200, 200));
    const std::string busyCover = writePng(dir, "cover.png", busyBackground(200, 200));
    const std::string bigCover = writePng(dir, "big-cover.png", busyBackground(230, 230));
    // As tall as a tall screen's background, one colour: the flash of a picture being taken.
    const std::string white = writePng(dir, "white.png", solidImage(200, 300, Color4B(255, 255, 255, 255)));
    const std::string halfWhite = writePng(dir, "half-white.png", solidImage(200, 300, Color4B(255, 255, 255, 128)));
    // Small pictures of many colours under the cover and over it (one-colour pictures would be drawn
    // as colour and share draw calls).
    const std::string small = writePng(dir, "small.png", busyBackground(20, 20));
    const std::string other = writePng(dir, "other.png", busyBackground(24, 18));

    struct Case {
        const char* name;
        const std::string* picture;
        std::function<void(Sprite&, ClippingNode&)> setUp;
        bool covers; // the work under it is left out (fewer draw calls)
        bool oneColour;
        Color4B centre;
    };
    const Color4B kWhite{255, 255, 255, 255};
    const Case cases[] = {
        {"one colour over everything", &white, [](Sprite&, ClippingNode&) {}, true, true, kWhite},
        {"one colour, tinted", &white, [](Sprite& s, ClippingNode&) { s.setColor(Color3B(200, 100, 50)); }, true, true,
         Color4B(200, 100, 50, 255)},
        {"one colour at half alpha (blended)", &halfWhite, [](Sprite&, ClippingNode&) {}, false, false, Color4B()},
        {"a picture over everything", &bigCover, [](Sprite&, ClippingNode&) {}, true, false, Color4B()},
        {"short of the left edge by 0.2 of a pixel (every pixel centre inside)", &busyCover,
         [](Sprite& s, ClippingNode&) { s.setPosition(100.2f, 100.f); }, true, false, Color4B()},
        {"short of the left edge by 0.6 of a pixel", &busyCover,
         [](Sprite& s, ClippingNode&) { s.setPosition(100.6f, 100.f); }, false, false, Color4B()},
        {"short of the top by 0.6 of a pixel", &busyCover,
         [](Sprite& s, ClippingNode&) { s.setPosition(100.f, 99.4f); }, false, false, Color4B()},
        {"turned a little (still over everything)", &bigCover, [](Sprite& s, ClippingNode&) { s.setRotation(1.f); },
         false, false, Color4B()},
        {"clipped", &bigCover, [](Sprite&, ClippingNode& c) { c.on = true, c.clip = Rect(10.f, 10.f, 180.f, 180.f); },
         false, false, Color4B()},
        {"clipped to more than the frame", &bigCover,
         [](Sprite&, ClippingNode& c) { c.on = true, c.clip = Rect(-10.f, -10.f, 220.f, 220.f); }, true, false,
         Color4B()},
        {"faded", &bigCover, [](Sprite& s, ClippingNode&) { s.setOpacity(254); }, false, false, Color4B()},
        {"added", &bigCover, [](Sprite& s, ClippingNode&) { s.setBlendFunc(BlendFunc::ADDITIVE); }, false, false,
         Color4B()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene* scene = Scene::create();
        Sprite* ground = Sprite::create(back);
        ground->setAnchorPoint(Vec2(0, 0));
        scene->addChild(ground);
        for (int i = 0; i < 4; ++i) {
            Sprite* s = Sprite::create(i % 2 ? small : other);
            s->setPosition(30.f + 45.f * float(i), 40.f + 30.f * float(i));
            s->setOpacity(i == 3 ? 120 : 255);
            scene->addChild(s);
        }
        auto* clipper = new ClippingNode();
        clipper->autorelease();
        scene->addChild(clipper);
        Sprite* cover = Sprite::create(*c.picture);
        ASSERT_TRUE(cover->hasTexture());
        cover->setPosition(100.f, 100.f);
        c.setUp(*cover, *clipper);
        clipper->addChild(cover);
        // A small picture over the cover still shows.
        Sprite* over = Sprite::create(small);
        over->setPosition(150.f, 150.f);
        scene->addChild(over);
        h.runScene(scene);

        if (c.oneColour) {
            EXPECT_TRUE(near(frameAt(h, 100.f, 100.f), c.centre, 0));
        }
        unsigned callsLeft = 0, callsAll = 0;
        EXPECT_EQ(differsFromEverythingDrawn(h, &callsLeft, &callsAll), 0u) << "pixels that differ";
        if (c.covers) {
            EXPECT_LT(callsLeft, callsAll);
        } else {
            EXPECT_EQ(callsLeft, callsAll);
        }
    }
}

// Under a cover, what changes is not drawn again and still never shows; where it comes out from under
// the cover, it does. A layer put over the frame that covers it hides the frame before.
TEST(RenderWork, ChangesUnderACoverStayHiddenAndShowWhereItEnds) {
    Harness h(glOptions());
    HARNESS_REQUIRE_GL(h);
    harness::TempDir dir;
    const std::string back = writePng(dir, "busy.png", busyBackground(200, 200));
    const std::string card = writePng(dir, "card.png", busyBackground(120, 120));
    const std::string blue = writePng(dir, "blue.png", solidImage(20, 20, kBlue));
    const std::string white = writePng(dir, "white.png", solidImage(200, 300, Color4B(255, 255, 255, 255)));
    Scene* scene = Scene::create();
    Sprite* ground = Sprite::create(back);
    ground->setAnchorPoint(Vec2(0, 0));
    scene->addChild(ground);
    Sprite* mover = Sprite::create(blue);
    mover->setPosition(90.f, 90.f);
    scene->addChild(mover);
    Sprite* cover = Sprite::create(card); // over the middle, from 40 to 160
    cover->setPosition(100.f, 100.f);
    scene->addChild(cover);
    h.runScene(scene);
    h.step();
    ASSERT_TRUE(lastFrameSkipped());

    const Vec2 places[] = {{100.f, 110.f}, {55.f, 60.f}, {45.f, 100.f}, {20.f, 20.f}, {100.f, 100.f}};
    for (const Vec2& at : places) {
        SCOPED_TRACE(testing::Message() << "the picture under the cover moved to " << at.x << ", " << at.y);
        mover->setPosition(at);
        h.step();
        EXPECT_EQ(differsFromEverythingDrawn(h), 0u);
    }
    EXPECT_TRUE(near(frameAt(h, 20.f, 20.f), at(busyBackground(200, 200), 20.f, 20.f), 0));

    // A layer over all of it: the flash of a picture being taken, while the picture under it moves.
    Layer* flash = Layer::create();
    Sprite* whiteSprite = Sprite::create(white);
    whiteSprite->setPosition(100.f, 100.f);
    flash->addChild(whiteSprite);
    scene->addChild(flash);
    mover->setPosition(30.f, 170.f);
    h.step();
    EXPECT_TRUE(near(frameAt(h, 30.f, 170.f), Color4B(255, 255, 255, 255), 0));
    EXPECT_EQ(differsFromEverythingDrawn(h), 0u);
    flash->removeFromParent();
    h.step();
    EXPECT_TRUE(near(frameAt(h, 30.f, 170.f), kBlue, 0));
    EXPECT_EQ(differsFromEverythingDrawn(h), 0u);
}

// Pictures drawn offscreen (render targets made, drawn into and dropped) leave the frame as it was: it is
// not drawn again. A render target the frame shows is drawn again where it shows, and a picture whose
// sampling changes is drawn again too.
TEST(RenderWork, OffscreenWorkLeavesTheFrameAloneButWhatItShowsIsDrawnAgain) {
    Harness h(glOptions());
    HARNESS_REQUIRE_GL(h);
    harness::TempDir dir;
    Scene* scene = Scene::create();
    Sprite* ground = Sprite::create(writePng(dir, "busy.png", busyBackground(200, 200)));
    ground->setAnchorPoint(Vec2(0, 0));
    scene->addChild(ground);
    RenderTexture* shown = RenderTexture::create(40, 40);
    shown->setPosition(50, 50);
    scene->addChild(shown);
    shown->beginWithClear(0, 1, 0, 1);
    shown->end();
    // Scaled up, so nearest and linear sampling differ.
    Sprite* scaled = Sprite::create(writePng(dir, "small.png", busyBackground(16, 16)));
    scaled->setPosition(150, 150);
    scaled->setScale(3.3f);
    scene->addChild(scaled);
    h.runScene(scene);
    h.step();
    ASSERT_TRUE(lastFrameSkipped());

    // A picture of the scene drawn offscreen, read and dropped, as a saved picture is.
    {
        RefPtr<RenderTexture> shot(RenderTexture::create(200, 200));
        shot->beginWithClear(0, 0, 0, 1);
        shot->drawNode(scene);
        shot->end();
        Image picture;
        ASSERT_TRUE(shot->readPixels(picture));
    }
    AutoreleasePool::instance().drain();
    h.step();
    EXPECT_TRUE(lastFrameSkipped()) << "the frame was drawn again for work that did not show in it";
    EXPECT_EQ(differsFromEverythingDrawn(h), 0u);
    h.step();

    // The shown target drawn blue: the frame shows it.
    shown->beginWithClear(0, 0, 1, 1);
    shown->end();
    h.step();
    EXPECT_FALSE(lastFrameSkipped());
    EXPECT_TRUE(near(frameAt(h, 50, 50), kBlue, 0));
    EXPECT_EQ(differsFromEverythingDrawn(h), 0u);
    h.step();
    // And a picture drawn into it, without clearing it first.
    Sprite* mark = Sprite::create(writePng(dir, "mark.png", busyBackground(10, 10)));
    mark->setPosition(20, 20);
    shown->begin();
    shown->drawNode(mark);
    shown->end();
    h.step();
    EXPECT_FALSE(lastFrameSkipped());
    EXPECT_FALSE(near(frameAt(h, 50, 50), kBlue, 0));
    EXPECT_EQ(differsFromEverythingDrawn(h), 0u);
    h.step();

    // Sampled nearest from now on.
    scaled->getTexture()->setAliasTexParameters();
    h.step();
    EXPECT_FALSE(lastFrameSkipped());
    EXPECT_EQ(differsFromEverythingDrawn(h), 0u);
    scaled->getTexture()->setAntiAliasTexParameters();
}
