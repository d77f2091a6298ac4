// UI widgets: buttons (click, pressed and disabled looks, zoom while pressed) and the horizontal
// scroll view (ends, timed and attenuated scrolls, dragging with inertia, clipping, sharing touches
// with the buttons inside it).
#include "Harness.h"

#include "engine/ui/UI.h"

#include <gtest/gtest.h>

using namespace engine;
using harness::Harness;

namespace {

std::string writeSolid(const harness::TempDir& dir, const std::string& name, int w, int h, Color4B c) {
    Image img;
    img.width = w;
    img.height = h;
    img.rgba.resize(size_t(w) * h * 4, 0);
    for (size_t i = 0; i < img.rgba.size(); i += 4) {
        img.rgba[i] = c.r;
        img.rgba[i + 1] = c.g;
        img.rgba[i + 2] = c.b;
        img.rgba[i + 3] = c.a;
    }
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(encodePng(img, true, bytes));
    EXPECT_TRUE(FileUtils::writeFileAtomically(dir.path() + name, bytes.data(), bytes.size()));
    return dir.path() + name;
}

// A scene with a layer, a strip 300 x 100 at (50, 100) with an inner container 1000 wide, and
// five 80 x 80 buttons in it every 200 units from x = 100.
struct StripFixture {
    harness::TempDir dir;
    std::string normal, pressed, disabled;
    Scene* scene = nullptr;
    Layer* layer = nullptr;
    ui::ScrollView* strip = nullptr;
    std::vector<ui::Button*> buttons;
    std::vector<int> clicks;

    explicit StripFixture(Harness& h) {
        normal = writeSolid(dir, "thumb.png", 80, 80, Color4B(255, 0, 0, 255));
        pressed = writeSolid(dir, "thumb_on.png", 80, 80, Color4B(0, 255, 0, 255));
        disabled = writeSolid(dir, "thumb_off.png", 80, 80, Color4B(90, 90, 90, 255));
        scene = Scene::create();
        layer = Layer::create();
        scene->addChild(layer);
        strip = ui::ScrollView::create();
        strip->setDirection(ui::ScrollView::Direction::HORIZONTAL);
        strip->setContentSize(Size(300, 100));
        strip->setAnchorPoint(Vec2(0, 0));
        strip->setPosition(50, 100);
        strip->setInnerContainerSize(Size(1000, 100));
        layer->addChild(strip, 200);
        for (int i = 0; i < 5; ++i) {
            ui::Button* b = ui::Button::create(normal, normal, normal, ui::TextureResType::LOCAL);
            b->setTag(501 + i);
            b->setPosition(100.f + 200.f * float(i), 50.f);
            b->addClickEventListener([this](Ref* sender) { clicks.push_back(static_cast<Node*>(sender)->getTag()); });
            strip->addChild(b, 100);
            buttons.push_back(b);
        }
        h.runScene(scene);
    }
};

} // namespace

TEST(UiButton, ClickComesOnReleaseOverTheButton) {
    Harness h;
    StripFixture f(h);
    ui::Button* b = f.buttons[0];
    EXPECT_EQ(b->getContentSize(), Size(80, 80));
    EXPECT_EQ(b->getParent(), f.strip->getInnerContainer());
    h.tapNode(b);
    ASSERT_EQ(f.clicks, std::vector<int>{501});
    // Pressed, then the finger slides off and lifts: no click.
    h.touchDown(b, Vec2(40, 40));
    h.step();
    EXPECT_TRUE(b->isHighlighted());
    h.touchMove(b, Vec2(40, 140));
    h.step();
    EXPECT_FALSE(b->isHighlighted());
    h.touchUp(b, Vec2(40, 140));
    h.step();
    EXPECT_EQ(f.clicks.size(), 1u);
    // Beside the button (inside the strip) the strip claims the touch, the button does not.
    h.tap(f.strip, Vec2(20, 50));
    EXPECT_EQ(f.clicks.size(), 1u);
}

TEST(UiButton, DisabledAndDimmedButtonsShowTheirLooks) {
    Harness h;
    StripFixture f(h);
    ui::Button* b = ui::Button::create(f.normal, f.pressed, f.disabled);
    int clicks = 0;
    b->addClickEventListener([&](Ref*) { ++clicks; });
    b->setPosition(200, 400);
    f.layer->addChild(b);
    h.step();
    EXPECT_EQ(b->getShownRenderer(), b->getRendererNormal());
    h.touchDown(b, Vec2(40, 40));
    h.step();
    EXPECT_EQ(b->getShownRenderer(), b->getRendererClicked());
    h.touchUp(b, Vec2(40, 40));
    h.step();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(b->getShownRenderer(), b->getRendererNormal());

    b->setEnabled(false);
    EXPECT_EQ(b->getShownRenderer(), b->getRendererDisabled());
    h.tapNode(b);
    EXPECT_EQ(clicks, 1);
    b->setEnabled(true);
    b->setBright(false);
    EXPECT_EQ(b->getShownRenderer(), b->getRendererDisabled());
    h.tapNode(b);
    EXPECT_EQ(clicks, 2); // dimmed but enabled still clicks
    b->setBright(true);
    EXPECT_EQ(b->getShownRenderer(), b->getRendererNormal());
}

TEST(UiButton, PressedActionZoomsTheImageNotTheButton) {
    Harness h;
    StripFixture f(h);
    ui::Button* b = f.buttons[0];
    b->setPressedActionEnabled(true);
    b->setScale(0.5f); // the game's own scale stays as it is
    h.touchDown(b, Vec2(40, 40));
    h.step(4);
    EXPECT_FLOAT_EQ(b->getRendererNormal()->getScale(), 1.1f);
    EXPECT_FLOAT_EQ(b->getScale(), 0.5f);
    h.touchUp(b, Vec2(40, 40));
    h.step(4);
    EXPECT_FLOAT_EQ(b->getRendererNormal()->getScale(), 1.f);
    EXPECT_EQ(f.clicks.size(), 1u);
}

TEST(UiButton, HiddenOrShrunkOrClippedButtonsTakeNoTouch) {
    Harness h;
    StripFixture f(h);
    f.buttons[0]->setScale(0.f);
    h.tap(f.strip, Vec2(100, 50));
    f.buttons[0]->setScale(1.f);
    f.buttons[0]->setVisible(false);
    h.tap(f.strip, Vec2(100, 50));
    f.buttons[0]->setVisible(true);
    // Button 3 (x = 500 in the inner container) lies right of the visible 300 units.
    h.tap(f.strip->getInnerContainer(), Vec2(500, 50));
    EXPECT_TRUE(f.clicks.empty());
    // Once scrolled into view it clicks.
    f.strip->jumpToRight(); // inner x = 300 - 1000
    h.tap(f.strip->getInnerContainer(), Vec2(900, 50));
    EXPECT_EQ(f.clicks, std::vector<int>{505});
}

TEST(UiScrollView, EndsAndTimedAttenuatedScrolls) {
    Harness h;
    StripFixture f(h);
    ui::ScrollView* s = f.strip;
    EXPECT_EQ(s->getInnerContainerPosition(), Vec2(0, 0));
    s->jumpToRight();
    EXPECT_EQ(s->getInnerContainerPosition().x, -700.f);
    // The inner container never leaves the view uncovered.
    s->setInnerContainerPosition(Vec2(100, 0));
    EXPECT_EQ(s->getInnerContainerPosition().x, 0.f);
    s->setInnerContainerSize(Size(100, 50)); // smaller than the view: the view's size
    EXPECT_EQ(s->getInnerContainerSize(), Size(300, 100));
    s->setInnerContainerSize(Size(1000, 140)); // taller: hangs from the top edge
    EXPECT_EQ(s->getInnerContainerPosition().y, -40.f);
    s->setInnerContainerSize(Size(1000, 100));

    s->jumpToRight();
    s->scrollToLeft(1.f, true);
    EXPECT_TRUE(s->isAutoScrolling());
    h.advance(0.5);
    // Attenuated: 1 - (1 - 0.5)^5 of the way after half the time.
    EXPECT_NEAR(s->getInnerContainerPosition().x, -700.f * (1.f - 0.96875f), 0.5f);
    h.advance(0.5);
    EXPECT_FLOAT_EQ(s->getInnerContainerPosition().x, 0.f);
    EXPECT_FALSE(s->isAutoScrolling());

    s->scrollToRight(1.f, false);
    h.advance(0.5);
    EXPECT_NEAR(s->getInnerContainerPosition().x, -350.f, 0.5f);
    h.advance(0.5);
    EXPECT_FLOAT_EQ(s->getInnerContainerPosition().x, -700.f);
}

TEST(UiScrollView, DraggingOnAButtonScrollsAndIsNoClick) {
    Harness h;
    StripFixture f(h);
    f.strip->setInertiaScrollEnabled(false);
    // Points in the strip's own space (the buttons move with the drag). Drag 150 units to the left
    // starting on the first button (x = 100).
    h.drag(f.strip, Vec2(100, 50), Vec2(-50, 50), 10);
    EXPECT_TRUE(f.clicks.empty());
    EXPECT_NEAR(f.strip->getInnerContainerPosition().x, -150.f, 0.01f);
    // A tiny wobble on the second button (now at x = 150) is still a tap.
    h.drag(f.strip, Vec2(150, 50), Vec2(155, 52), 3);
    EXPECT_EQ(f.clicks, std::vector<int>{502});
    // Dragging beyond the end stops at the end.
    h.drag(f.strip, Vec2(250, 50), Vec2(-1000, 50), 10);
    EXPECT_FLOAT_EQ(f.strip->getInnerContainerPosition().x, -700.f);
    EXPECT_EQ(f.clicks.size(), 1u);
}

TEST(UiScrollView, AFlickCarriesOnAfterRelease) {
    Harness h;
    StripFixture f(h);
    h.drag(f.strip, Vec2(250, 50), Vec2(150, 50), 5); // 100 units in 5 frames: 1200 units/s
    // The release frame already carries it a little further.
    const float released = f.strip->getInnerContainerPosition().x;
    EXPECT_LT(released, -100.f);
    EXPECT_TRUE(f.strip->isAutoScrolling());
    h.advance(3.0);
    EXPECT_FALSE(f.strip->isAutoScrolling());
    EXPECT_LT(f.strip->getInnerContainerPosition().x, released - 100.f);
    EXPECT_GE(f.strip->getInnerContainerPosition().x, -700.f);

    // A drag that stops before the finger lifts carries nothing.
    f.strip->jumpToLeft();
    h.touchDown(f.strip, Vec2(250, 50));
    h.step();
    for (int i = 1; i <= 5; ++i) {
        h.touchMove(f.strip, Vec2(250.f - 20.f * float(i), 50));
        h.step();
    }
    h.step(20);
    h.touchUp(f.strip, Vec2(150, 50));
    h.step();
    EXPECT_FALSE(f.strip->isAutoScrolling());
    EXPECT_NEAR(f.strip->getInnerContainerPosition().x, -100.f, 0.01f);
}

TEST(UiScrollView, ClaimsOnlyTouchesInsideItsVisibleArea) {
    Harness h;
    StripFixture f(h);
    bool layerTouched = false;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](Touch*, Event*) {
        layerTouched = true;
        return true;
    };
    f.layer->getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, f.layer);
    h.tap(f.strip, Vec2(150, 50));
    EXPECT_FALSE(layerTouched);
    h.tap(f.strip, Vec2(150, 120)); // above the strip
    EXPECT_TRUE(layerTouched);
}

TEST(UiScrollView, ChildrenAreClippedToTheVisibleArea) {
    harness::Options o;
    o.width = o.height = 400;
    o.designWidth = o.designHeight = 400;
    o.gl = true;
    Harness h(o);
    HARNESS_REQUIRE_GL(h);
    StripFixture f(h);
    // A wide child across the whole inner container.
    const std::string wide = writeSolid(f.dir, "wide.png", 1000, 100, Color4B(0, 0, 255, 255));
    Sprite* band = Sprite::create(wide);
    band->setAnchorPoint(Vec2(0, 0));
    f.strip->addChild(band, 0);
    h.step();
    Image frame;
    ASSERT_TRUE(h.readPixels(frame));
    auto px = [&](int x, int y) { return Harness::pixelAt(frame, x, 400 - 1 - y); };
    // The strip covers x 50..350, y 100..200.
    EXPECT_EQ(px(60, 110), Color4B(0, 0, 255, 255));
    EXPECT_EQ(px(150, 150), Color4B(255, 0, 0, 255)); // a button over the band
    EXPECT_EQ(px(349, 199), Color4B(0, 0, 255, 255));
    EXPECT_EQ(px(352, 150), Color4B(0, 0, 0, 255));
    EXPECT_EQ(px(45, 150), Color4B(0, 0, 0, 255));
    EXPECT_EQ(px(200, 202), Color4B(0, 0, 0, 255));
    EXPECT_EQ(px(200, 97), Color4B(0, 0, 0, 255));
    // Scaling the strip's parent scales the clip with it.
    f.layer->setScale(1.f, 0.5f);
    f.layer->setAnchorPoint(Vec2(0, 0));
    h.step();
    ASSERT_TRUE(h.readPixels(frame));
    EXPECT_EQ(px(60, 55), Color4B(0, 0, 255, 255));
    EXPECT_EQ(px(60, 105), Color4B(0, 0, 0, 255));
}
