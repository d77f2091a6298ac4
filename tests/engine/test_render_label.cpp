// System-font labels: the family is found through fontconfig, the text is rasterised with FreeType,
// the label's size is its text's size, and the text really reaches the screen in its colour.
#include "Harness.h"
#include "Pictures.h"

#include "engine/nodes/Label.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace engine;
using harness::Harness;

namespace {
harness::Options glOptions() { return harness::glOptions(300, 100); }

struct Ink {
    int count = 0;
    int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
    bool foreignColour = false;
};

// Pixels that are not background, and whether any is not a shade of the text colour (red).
Ink inkOf(const Image& frame) {
    Ink ink;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const Color4B c = Harness::pixelAt(frame, x, y);
            if (c.r == 0 && c.g == 0 && c.b == 0) continue;
            ++ink.count;
            ink.minX = std::min(ink.minX, x);
            ink.maxX = std::max(ink.maxX, x);
            ink.minY = std::min(ink.minY, y);
            ink.maxY = std::max(ink.maxY, y);
            if (c.g != 0 || c.b != 0) ink.foreignColour = true;
        }
    return ink;
}
} // namespace

TEST(Label, ArialResolvesToAMetricCompatibleFont) {
    Harness h;
    Label* label = Label::createWithSystemFont("Tovanelle", "Arial", 30);
    ASSERT_FALSE(label->getFontFile().empty());
    EXPECT_NE(label->getFontFile().find("Liberation"), std::string::npos) << label->getFontFile();
    // Content size is the text's size: wider with more text, one line tall.
    const Size one = label->getContentSize();
    EXPECT_GT(one.width, 90.f);
    EXPECT_LT(one.width, 180.f);
    EXPECT_GE(one.height, 30.f);
    EXPECT_LT(one.height, 40.f);
    label->setString("Tovanelle Tovanelle");
    EXPECT_GT(label->getContentSize().width, 2 * one.width);
    EXPECT_EQ(label->getContentSize().height, one.height);
    label->setSystemFontSize(60);
    EXPECT_GT(label->getContentSize().height, 1.8f * one.height);
    EXPECT_TRUE(label->hasTexture());
}

TEST(Label, DimensionsWrapAndFixTheSize) {
    Harness h;
    Label* single = Label::createWithSystemFont("cream", "Arial", 20);
    Label* wrapped = Label::createWithSystemFont("cream and cherries and sprinkles", "Arial", 20, Size(90, 0),
                                                 TextHAlignment::CENTER);
    EXPECT_EQ(wrapped->getContentSize().width, 90.f);
    EXPECT_GE(wrapped->getContentSize().height, 3 * single->getContentSize().height);
    Label* boxed = Label::createWithSystemFont("cake", "Arial", 20, Size(120, 50));
    EXPECT_EQ(boxed->getContentSize(), Size(120, 50));
    Label* lines = Label::createWithSystemFont("one\ntwo", "Arial", 20);
    EXPECT_EQ(lines->getContentSize().height, 2 * single->getContentSize().height);
}

TEST(Label, EmptyTextDrawsNothingAndDoesNotFail) {
    Harness h;
    Label* label = Label::createWithSystemFont("", "Arial", 20);
    EXPECT_EQ(label->getContentSize().width, 0.f);
    EXPECT_FALSE(label->hasTexture());
    label->setString("x");
    EXPECT_TRUE(label->hasTexture());
    label->setString("");
    EXPECT_FALSE(label->hasTexture());
    // Broken UTF-8 is drawn as replacement glyphs, never read past the end.
    label->setString(std::string("ab\xE2\x82", 4));
    EXPECT_GT(label->getContentSize().width, 0.f);
}

TEST(Label, TextReachesTheScreenInItsColourAndPlace) {
    Harness h(glOptions());
    HARNESS_REQUIRE_GL(h);
    Scene* scene = Scene::create();
    Label* label = Label::createWithSystemFont("Happy Birthday", "Arial", 28);
    label->setTextColor(Color4B(255, 0, 0, 255));
    label->setPosition(150, 50);
    scene->addChild(label);
    h.runScene(scene);
    Image frame;
    ASSERT_TRUE(h.readPixels(frame));
    if (const char* dump = std::getenv("RENDER_TEST_DUMP")) h.screenshot(std::string(dump) + "/label.png");
    const Ink ink = inkOf(frame);
    EXPECT_GT(ink.count, 300);
    EXPECT_FALSE(ink.foreignColour);
    const Size s = label->getContentSize();
    // Inside the label's rectangle, centred on its position.
    EXPECT_GE(ink.minX, int(150 - s.width / 2) - 1);
    EXPECT_LE(ink.maxX, int(150 + s.width / 2) + 1);
    EXPECT_GE(ink.minY, int(50 - s.height / 2) - 1);
    EXPECT_LE(ink.maxY, int(50 + s.height / 2) + 1);
    // Nearly as wide as its content (the text fills it).
    EXPECT_GT(ink.maxX - ink.minX, int(s.width * 0.85f));

    // Right alignment in a wide box moves the ink to the right edge.
    label->setString("Hi");
    label->setAlignment(TextHAlignment::RIGHT, TextVAlignment::CENTER);
    h.step();
    Label* boxed = Label::createWithSystemFont("Hi", "Arial", 28, Size(280, 60), TextHAlignment::RIGHT,
                                               TextVAlignment::CENTER);
    boxed->setTextColor(Color4B(255, 0, 0, 255));
    boxed->setPosition(150, 50);
    label->setVisible(false);
    scene->addChild(boxed);
    h.step();
    ASSERT_TRUE(h.readPixels(frame));
    const Ink right = inkOf(frame);
    EXPECT_GT(right.count, 50);
    EXPECT_GT(right.minX, 230);
    EXPECT_LE(right.maxX, 291);
}
