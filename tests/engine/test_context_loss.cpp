// A lost GL context made again: every kind of texture a scene shows comes back as it was (a file's, one
// made in code, a label's text, a render target drawn once and let go, one drawn frame after frame,
// one drawn in the very frame before the loss), and a file gone in the meantime costs a log line and an
// empty picture, never a crash.
#include "Harness.h"
#include "Pictures.h"

#include "engine/nodes/Label.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/platform/headless/HeadlessPlatform.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

using namespace engine;
using harness::glOptions;
using harness::Harness;

namespace {

constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kGreen{0, 255, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};
constexpr Color4B kYellow{255, 255, 0, 255};
constexpr Color4B kGrey{40, 40, 40, 255};

::testing::AssertionResult near(Color4B got, Color4B want) { return harness::colourNear(got, want, 2); }

long differingPixels(const Image& a, const Image& b) {
    if (a.width != b.width || a.height != b.height) return long(a.width) * a.height;
    long n = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4)
        for (size_t c = 0; c < 4; ++c)
            if (std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])) > 2) {
                ++n;
                break;
            }
    return n;
}

// Runs `work` inside the next frame, before its drawing (where a scene's touches and timers draw).
void inNextFrame(Harness& h, std::function<void()> work) {
    Director::getInstance().getScheduler().performFunctionInMainThread(std::move(work));
    h.step();
}

Image frameOf(const Harness& h) {
    Image image;
    EXPECT_TRUE(h.readPixels(image));
    return image;
}

// A sprite showing `target`, its bottom left corner at `corner`.
Sprite* showTarget(Node* parent, RenderTexture* target, const Vec2& corner) {
    Sprite* shown = Sprite::createWithTexture(target->getTexture());
    shown->setFlippedY(true);
    shown->setAnchorPoint(Vec2(0.f, 0.f));
    shown->setPosition(corner);
    parent->addChild(shown);
    return shown;
}

} // namespace

TEST(ContextLoss, EveryKindOfTextureComesBackAsItWas) {
    Harness h(glOptions(200, 200));
    HARNESS_REQUIRE_GL(h);
    harness::TempDir dir;
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(kGrey));
    h.runScene(scene);
    // A file's picture, sampled nearest.
    const std::string file = harness::writePng(dir, "red.png", harness::solidImage(40, 40, kRed));
    Sprite* fromFile = Sprite::create(file);
    fromFile->getTexture()->setAliasTexParameters();
    fromFile->setPosition(Vec2(30.f, 170.f));
    scene->addChild(fromFile);
    // A picture made in code.
    Sprite* made = Sprite::createWithTexture(Texture2D::createWithImage(harness::solidImage(40, 40, kGreen)));
    made->setPosition(Vec2(90.f, 170.f));
    scene->addChild(made);
    // A label's text.
    Label* label = Label::createWithSystemFont("Cake", "Arial", 32.f);
    label->setTextColor(Color4B(255, 255, 255, 255));
    label->setPosition(Vec2(100.f, 110.f));
    scene->addChild(label);
    // A render target drawn once, blue below and yellow above, and let go: only its sprite holds the
    // picture (as a masked picture does).
    RenderTexture* once = RenderTexture::create(40, 40);
    showTarget(scene, once, Vec2(130.f, 150.f));
    inNextFrame(h, [once] {
        once->beginWithClear(0.f, 0.f, 1.f, 1.f);
        LayerColor* top = LayerColor::create(kYellow, 40.f, 20.f);
        top->setPosition(Vec2(0.f, 20.f));
        once->drawNode(top);
        once->end();
    });
    // A render target painted frame after frame, then left: red, then green over its left half.
    RefPtr<RenderTexture> keepPainted(RenderTexture::create(40, 40));
    RenderTexture* painted = keepPainted.get();
    showTarget(scene, painted, Vec2(10.f, 10.f));
    for (int i = 0; i < 10; ++i)
        inNextFrame(h, [painted, i] {
            painted->beginWithClear(1.f, 0.f, 0.f, 1.f);
            if (i >= 5) painted->drawNode(LayerColor::create(kGreen, 20.f, 40.f));
            painted->end();
        });
    h.step(2);

    const Image before = frameOf(h);
    // What the scene shows (rows from the top of the 200 x 200 frame).
    ASSERT_TRUE(near(Harness::pixelAt(before, 30, 30), kRed));
    ASSERT_TRUE(near(Harness::pixelAt(before, 90, 30), kGreen));
    ASSERT_TRUE(near(Harness::pixelAt(before, 150, 45), kBlue));
    ASSERT_TRUE(near(Harness::pixelAt(before, 150, 25), kYellow));
    ASSERT_TRUE(near(Harness::pixelAt(before, 15, 170), kGreen));
    ASSERT_TRUE(near(Harness::pixelAt(before, 45, 170), kRed));

    ASSERT_TRUE(loseHeadlessContext());
    h.step();
    const Image after = frameOf(h);
    EXPECT_EQ(differingPixels(before, after), 0);
    EXPECT_TRUE(near(Harness::pixelAt(after, 30, 30), kRed));
    EXPECT_TRUE(near(Harness::pixelAt(after, 150, 45), kBlue));
    EXPECT_TRUE(near(Harness::pixelAt(after, 150, 25), kYellow));
    EXPECT_TRUE(near(Harness::pixelAt(after, 15, 170), kGreen));

    // Twice over, and the textures still take new drawing and new settings.
    ASSERT_TRUE(loseHeadlessContext());
    inNextFrame(h, [painted, label] {
        painted->beginWithClear(0.f, 0.f, 1.f, 1.f);
        painted->end();
        label->setString("Tart");
    });
    const Image again = frameOf(h);
    EXPECT_TRUE(near(Harness::pixelAt(again, 15, 170), kBlue));
    EXPECT_TRUE(near(Harness::pixelAt(again, 30, 30), kRed));
    EXPECT_TRUE(near(Harness::pixelAt(again, 150, 25), kYellow));
}

TEST(ContextLoss, ATargetStillBeingPaintedKeepsWhatWasPaintedHalfASecondAgo) {
    Harness h(glOptions(100, 100));
    HARNESS_REQUIRE_GL(h);
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(kGrey));
    h.runScene(scene);
    RefPtr<RenderTexture> keepPainted(RenderTexture::create(100, 100));
    RenderTexture* painted = keepPainted.get();
    showTarget(scene, painted, Vec2(0.f, 0.f));
    // Painted red every frame for a second, never left alone, then the context goes.
    for (int i = 0; i < 60; ++i)
        inNextFrame(h, [painted] {
            painted->beginWithClear(1.f, 0.f, 0.f, 1.f);
            painted->end();
        });
    ASSERT_TRUE(loseHeadlessContext());
    h.step();
    EXPECT_TRUE(near(Harness::pixelAt(frameOf(h), 50, 50), kRed)) << "the painting went with the context";
}

TEST(ContextLoss, ATargetDrawnInTheFrameJustBeforeTheLossKeepsItsDrawing) {
    Harness h(glOptions(64, 64));
    HARNESS_REQUIRE_GL(h);
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(kGrey));
    h.runScene(scene);
    RefPtr<RenderTexture> target(RenderTexture::create(64, 64));
    showTarget(scene, target.get(), Vec2(0.f, 0.f));
    h.step(3);
    inNextFrame(h, [&target] {
        target->beginWithClear(0.f, 0.f, 1.f, 1.f);
        target->end();
    });
    ASSERT_TRUE(near(Harness::pixelAt(frameOf(h), 32, 32), kBlue));
    ASSERT_TRUE(loseHeadlessContext());
    h.step();
    EXPECT_TRUE(near(Harness::pixelAt(frameOf(h), 32, 32), kBlue));
}

TEST(ContextLoss, AFileGoneMeanwhileIsAnEmptyPictureAndALogLine) {
    Harness h(glOptions(100, 100));
    HARNESS_REQUIRE_GL(h);
    harness::TempDir dir;
    const std::string gone = harness::writePng(dir, "gone.png", harness::solidImage(40, 40, kRed));
    const std::string kept = harness::writePng(dir, "kept.png", harness::solidImage(40, 40, kGreen));
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(kGrey));
    Sprite* a = Sprite::create(gone);
    a->setPosition(Vec2(25.f, 50.f));
    Sprite* b = Sprite::create(kept);
    b->setPosition(Vec2(75.f, 50.f));
    scene->addChild(a);
    scene->addChild(b);
    h.runScene(scene);
    h.step();
    ASSERT_TRUE(near(Harness::pixelAt(frameOf(h), 25, 50), kRed));
    ASSERT_EQ(std::remove(gone.c_str()), 0);

    ASSERT_TRUE(loseHeadlessContext());
    h.step();
    const Image after = frameOf(h);
    EXPECT_TRUE(near(Harness::pixelAt(after, 25, 50), kGrey)) << "a picture without its file draws nothing";
    EXPECT_TRUE(near(Harness::pixelAt(after, 75, 50), kGreen));
    EXPECT_TRUE(h.logged("image unreadable: " + gone + " (after the GL context was lost)"));
}
