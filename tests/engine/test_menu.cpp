// Menus: a press activates the item under the finger when it lifts there; toggles switch before the
// callback; disabled, hidden and covered items do not react; a menu swallows what it claims.
#include "Harness.h"

#include <gtest/gtest.h>

using namespace engine;
using harness::Harness;
using harness::TempDir;

namespace {

// Drives menus with simulated taps and drags and checks which item callbacks fire. The fixture
// writes two white square pictures into a temporary folder that the harness uses as its resources,
// then builds a scene with one vertically squashed layer. Tests put a menu on that layer, run the
// scene and touch it at points given relative to the layer. Items built by the fixture's helper
// append their name to a shared list, so the list shows which of them fired and in what order.
void writeSquare(const std::string& path, int size) {
    Image img;
    img.width = img.height = size;
    img.rgba.assign(size_t(size) * size * 4, 255);
    std::vector<uint8_t> png;
    ASSERT_TRUE(encodePng(img, true, png));
    ASSERT_TRUE(FileUtils::writeFileAtomically(path, png.data(), png.size()));
}

struct MenuTest : ::testing::Test {
    // Declared before the harness and so destroyed after it, since members go in reverse order:
    // the folder outlasts the harness that reads from it.
    TempDir dir;
    std::unique_ptr<Harness> h;
    Scene* scene = nullptr;
    Layer* layer = nullptr;
    std::vector<std::string> calls;
    void SetUp() override {
        harness::Options o;
        o.resources = dir.path();
        h = std::make_unique<Harness>(o);
        writeSquare(dir.path() + "a.png", 80);
        writeSquare(dir.path() + "b.png", 80);
        scene = Scene::create();
        layer = Layer::create();
        layer->setScaleY(0.75f);
        scene->addChild(layer);
    }
    MenuItemImage* item(const std::string& name, const Vec2& pos) {
        // The name is captured by value because the callback runs after this function has
        // returned.
        auto* i = MenuItemImage::create("a.png", "a.png", [this, name](Ref*) { calls.push_back(name); });
        i->setPosition(pos);
        return i;
    }
};

TEST_F(MenuTest, TapActivatesTheItemUnderTheFingerAndSwallowsTheTouch) {
    int below = 0;
    auto* l = EventListenerTouchOneByOne::create();
    // The comma operator counts the touch, then returns true, so this listener claims whatever
    // reaches it.
    l->onTouchBegan = [&](Touch*, Event*) { return ++below, true; };
    layer->getEventDispatcher().addEventListenerWithSceneGraphPriority(l, layer);
    Menu* menu = Menu::create(item("one", Vec2(100, 100)), item("two", Vec2(300, 100)), nullptr);
    menu->setPosition(Vec2::ZERO);
    layer->addChild(menu, 10);
    h->runScene(scene);
    h->tap(layer, Vec2(300, 100));
    EXPECT_EQ(calls, (std::vector<std::string>{"two"}));
    EXPECT_EQ(below, 0);
    h->tap(layer, Vec2(600, 600)); // on no item: not claimed, falls through
    EXPECT_EQ(below, 1);
    // Lifting the finger off the item cancels the press.
    h->drag(layer, Vec2(100, 100), Vec2(500, 500), 3);
    // Still the single call from the first tap: this drag began on "one" but was lifted at (500,
    // 500).
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(MenuTest, DisabledHiddenAndTransparentItems) {
    MenuItemImage* disabled = item("disabled", Vec2(100, 100));
    disabled->setEnabled(false);
    MenuItemImage* hidden = item("hidden", Vec2(300, 100));
    hidden->setVisible(false);
    MenuItemImage* faded = item("faded", Vec2(500, 100));
    faded->setOpacity(0); // invisible to the eye but still pressable, as in other engines
    Menu* menu = Menu::create(disabled, hidden, faded, nullptr);
    menu->setPosition(Vec2::ZERO);
    layer->addChild(menu);
    h->runScene(scene);
    for (float x : {100.f, 300.f, 500.f}) h->tap(layer, Vec2(x, 100));
    EXPECT_EQ(calls, (std::vector<std::string>{"faded"}));
    EXPECT_EQ(static_cast<Sprite*>(faded->getNormalImage())->getDisplayedOpacity(), 0);
}

TEST_F(MenuTest, ToggleSwitchesBeforeItsCallback) {
    auto* on = MenuItemImage::create("a.png", "a.png", nullptr);
    auto* off = MenuItemImage::create("b.png", "b.png", nullptr);
    // Not an index of a two-item toggle, so a callback that never ran would be noticed.
    unsigned seenIndex = 99;
    MenuItemToggle* toggle = MenuItemToggle::createWithCallback(
        [&](Ref* sender) { seenIndex = static_cast<MenuItemToggle*>(sender)->getSelectedIndex(); }, on, off, nullptr);
    toggle->setPosition(Vec2(200, 200));
    Menu* menu = Menu::create(toggle, nullptr);
    menu->setPosition(Vec2::ZERO);
    layer->addChild(menu);
    h->runScene(scene);
    h->tap(layer, Vec2(200, 200));
    EXPECT_EQ(seenIndex, 1u);
    EXPECT_EQ(toggle->getSelectedItem(), off);
    h->tap(layer, Vec2(200, 200));
    EXPECT_EQ(seenIndex, 0u);
}

TEST_F(MenuTest, TopMostItemWinsWhereItemsOverlap) {
    // The centres are 20 apart and the tap at x 210 is 10 from each, so it falls on both 80-wide
    // pictures and nearness cannot decide.
    Menu* menu = Menu::create(item("under", Vec2(200, 200)), item("over", Vec2(220, 200)), nullptr);
    menu->setPosition(Vec2::ZERO);
    layer->addChild(menu);
    h->runScene(scene);
    h->tap(layer, Vec2(210, 200));
    EXPECT_EQ(calls, (std::vector<std::string>{"over"}));
}

} // namespace
