// The workshop toolbar, driven through real taps on a small scene laid out like a workshop scene (its
// layer squeezed to 0.75 in height, gameState().edgeOffset 168): construction, the settings panel's fan-out in both
// variants, busy presses, preview, the map button's scene change, the click's audibility when music and
// sound are switched, the animated variant's touch gate and the covering layer.
#include "Harness.h"

#include "shell/GameState.h"
#include "toolkit/Toolbar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace engine;
using harness::Harness;

namespace {

// Owns the toolbar by value, so the toolbar is destroyed with the layer it was built on. The
// callbacks the fixture puts in its config therefore need to stay valid only as long as this
// layer.
class ToolbarLayer : public Layer {
public:
    static ToolbarLayer* create() {
        auto* layer = new ToolbarLayer();
        layer->init();
        layer->autorelease();
        return layer;
    }
    WorkshopToolbar toolbar;
};

// Labels for the trace messages, so a failure inside a loop over both variants says which one it
// came from.
const char* name(ToolbarVariant v) { return v == ToolbarVariant::Plain ? "plain" : "animated"; }

// How long the panel takes to settle after a press.
double settleTime(ToolbarVariant v) { return v == ToolbarVariant::Plain ? 0.6 : 1.1; }

// Has no SetUp: each test calls start() itself, often several times, because the game state has to
// be in place before the toolbar is built. The callbacks given to the toolbar write into the
// counters and lists here, and the tests then read them.
struct ToolbarTest : ::testing::Test {
    // The raw pointers below lead into the scene built by the latest start(). Another start()
    // replaces them, so a test must not keep a toolbar reference or a node from an earlier round.
    std::unique_ptr<Harness> h;
    ToolbarLayer* layer = nullptr;
    WorkshopToolbar* bar = nullptr;
    Node* extra = nullptr;      // joins the preview set
    Node* hiddenOnly = nullptr; // hidden by preview, never shown again by it
    Scene* target = nullptr;
    int targetsBuilt = 0;
    // Read through a callback each time the toolbar asks, so a test can change it after the build.
    // start() does not put it back to true.
    bool touchAllowed = true;
    bool targetFails = false; // the next scene's build fails
    // The senders passed to the share and save callbacks, in order of arrival. The lists show both
    // how often a callback ran and for which item.
    std::vector<Ref*> shares, saves;

    // The game state is global and outlives the fixture, so a switch turned off in one test would
    // carry over into the next without this reset.
    void TearDown() override {
        h.reset();
        resetGameState();
    }

    // A fresh harness and scene with a toolbar of `variant`. Game state is set by the caller before.
    WorkshopToolbar& start(ToolbarVariant variant, bool home = false, harness::Options options = {}) {
        // Destroys the old harness before the new one is constructed. A plain assignment would
        // build the new one first, and two would exist at the same time.
        h.reset();
        h = std::make_unique<Harness>(options);
        gameState().tallLayout = true;
        // The offset is added to the toolbar's rows: the settings row lies at 966.931 + 168 =
        // 1134.931 and the map button at 873.931 + 168 = 1041.931.
        gameState().edgeOffset = 168.f;
        // The volumes follow the switches the caller has set, so a toolbar started with sound off
        // also clicks at volume 0. This is why the switches have to be set before start().
        AudioEngine::setEffectsVolume(gameState().effectsOn ? 1.f : 0.f);
        AudioEngine::setBackgroundMusicVolume(gameState().musicOn ? 1.f : 0.f);
        // Only the results are cleared here. targetFails and touchAllowed keep their values, so a
        // test may set them before calling start().
        target = nullptr;
        targetsBuilt = 0;
        shares.clear();
        saves.clear();

        Scene* scene = Scene::create();
        layer = ToolbarLayer::create();
        layer->setScaleY(0.75f);
        scene->addChild(layer);
        extra = Node::create();
        hiddenOnly = Node::create();
        layer->addChild(extra);
        layer->addChild(hiddenOnly);

        ToolbarConfig config;
        config.variant = variant;
        config.homeButton = home;
        config.isTouchAllowed = [this] { return touchAllowed; };
        config.previewNodes = {extra};
        config.previewHiddenNodes = {hiddenOnly};
        // Counts attempts, including those that return null, so a test can tell a map press that
        // was ignored from one whose scene failed to build.
        config.mapTarget = [this] {
            ++targetsBuilt;
            target = targetFails ? nullptr : Scene::create();
            return target;
        };
        config.onShare = [this](Ref* sender) { shares.push_back(sender); };
        config.onSave = [this](Ref* sender) { saves.push_back(sender); };
        bar = &layer->toolbar;
        // An EXPECT rather than an ASSERT, because a fatal assertion can only be used in a
        // function that returns void.
        EXPECT_TRUE(bar->build(layer, config));
        h->runScene(scene);
        // Drops the sounds and log lines of the setup, the volume settings above among them, so
        // counts and event indexes in the tests start at zero.
        h->audio().clear();
        h->clearLog();
        return *bar;
    }

    // Counts since the last clear of the audio record. A click played at volume 0 is counted as
    // well.
    size_t clicks() const { return h->audio().effectsPlayed("btn.mp3").size(); }
    void tapAt(const Vec2& p) { h->tap(layer, p); }
    // Presses settings and waits until the fan-out has finished. The press itself adds one click,
    // so tests that count clicks either clear the audio afterwards or start from 1. A failed
    // ASSERT leaves only this helper, not the test that called it.
    void openPanel() {
        tapAt(bar->settingsSlot());
        ASSERT_TRUE(bar->isSettingsOpen());
        h->advance(settleTime(bar->variant()));
    }
    static float opacityOf(const MenuItem* item) {
        // What the player sees: the image's displayed opacity (items pass theirs on).
        if (auto* toggle = dynamic_cast<const MenuItemToggle*>(item)) item = toggle->getSelectedItem();
        // The cast is unchecked: the item, or the selected item of a toggle, has to be one that
        // draws a sprite.
        return static_cast<const MenuItemSprite*>(item)->getNormalImage()->getDisplayedOpacity();
    }
    // Also an unchecked cast, to an image item. For a toggle, pass its selected item and not the
    // toggle itself.
    static std::string fileOf(MenuItem* item) { return static_cast<MenuItemImage*>(item)->getNormalFile(); }
};

// Compares positions in the parent's space, with a tolerance for values that come out of float
// arithmetic or finished move actions.
void expectAt(const Node* node, const Vec2& p, const char* what) {
    EXPECT_NEAR(node->getPositionX(), p.x, 0.01f) << what;
    EXPECT_NEAR(node->getPositionY(), p.y, 0.01f) << what;
}

TEST_F(ToolbarTest, BuildsTheClosedToolbar) {
    for (ToolbarVariant v : {ToolbarVariant::Plain, ToolbarVariant::Animated}) {
        SCOPED_TRACE(name(v));
        WorkshopToolbar& t = start(v);
        // Summed in double and rounded once to float, since the slots below are compared for exact
        // equality. Adding two floats could differ in the last bit.
        const float rowY = static_cast<float>(966.931 + 168.0);
        EXPECT_EQ(t.settingsSlot(), Vec2(52.f, rowY));
        EXPECT_EQ(t.mapSlot(), Vec2(52.f, static_cast<float>(873.931 + 168.0)));
        EXPECT_EQ(t.saveSlot().x, v == ToolbarVariant::Plain ? 512.48f : 518.f);
        EXPECT_FALSE(t.isSettingsOpen());

        ASSERT_EQ(t.toolbarMenu()->getParent(), layer);
        EXPECT_EQ(t.toolbarMenu()->getLocalZOrder(), 110);
        EXPECT_EQ(t.toolbarMenu()->getPosition(), Vec2::ZERO);
        // The settings button comes last, so it lies over the six buttons gathered at the same
        // spot while the panel is closed.
        const std::vector<Node*> order = {t.mapButton(),   t.saveButton(),    t.musicToggle(),   t.soundToggle(),
                                          t.shareButton(), t.previewToggle(), t.settingsButton()};
        EXPECT_EQ(t.toolbarMenu()->getChildren(), order);

        EXPECT_TRUE(t.settingsButton()->isEnabled());
        EXPECT_EQ(opacityOf(t.settingsButton()), 255);
        // A closed button is both disabled and fully transparent. Checking only one would miss a
        // button that can be pressed but not seen, or seen but not pressed.
        for (const MenuItem* b : t.fanned()) {
            expectAt(b, t.settingsSlot(), "under the settings button");
            EXPECT_FALSE(b->isEnabled());
            EXPECT_EQ(opacityOf(b), 0);
            EXPECT_EQ(b->getNumberOfRunningActions(), 0u); // the 0 s fades are done
        }
        for (ToolbarButton b : {ToolbarButton::Settings, ToolbarButton::Map, ToolbarButton::Music, ToolbarButton::Sound,
                                ToolbarButton::Preview, ToolbarButton::Share, ToolbarButton::Save})
            EXPECT_FALSE(t.isMoving(b));
        // Only the settings button reacts: a tap on any other slot does nothing.
        for (const Vec2& p : t.fannedSlots()) tapAt(p);
        EXPECT_EQ(clicks(), 0u);
        EXPECT_EQ(fileOf(t.mapButton()), "btn_map.png");
    }
    // The home option changes only the picture of the same map button, so there is no separate
    // home item to look for.
    WorkshopToolbar& home = start(ToolbarVariant::Plain, true);
    EXPECT_EQ(fileOf(home.mapButton()), "btn_home.png");
}

TEST_F(ToolbarTest, TogglesStartShowingTheCurrentSwitches) {
    struct Case {
        bool music, sound;
        const char *musicFirst, *soundFirst;
    } cases[] = {{true, true, "btn_music_on.png", "btn_sound_on.png"},
                 {false, false, "btn_music_off.png", "btn_sound_off.png"},
                 {true, false, "btn_music_on.png", "btn_sound_off.png"}};
    for (const Case& c : cases) {
        // Set before start(), because the toolbar picks each toggle's first picture while it is
        // being built.
        gameState().musicOn = c.music;
        gameState().effectsOn = c.sound;
        WorkshopToolbar& t = start(ToolbarVariant::Plain);
        EXPECT_EQ(fileOf(t.musicToggle()->getSelectedItem()), c.musicFirst);
        EXPECT_EQ(fileOf(t.soundToggle()->getSelectedItem()), c.soundFirst);
    }
}

// In a window of half the size the animated variant halves its places and button scales: 52
// becomes 26, 518 becomes 259 and 1134.931 becomes about 567.47. The plain variant keeps 52 and
// scale 1 in the same window.
TEST_F(ToolbarTest, AnimatedVariantUsesDesignUnits) {
    harness::Options half;
    half.width = 384;
    half.height = 512;
    half.designWidth = half.designHeight = 0.f; // layer space is the half-size window
    WorkshopToolbar& a = start(ToolbarVariant::Animated, false, half);
    EXPECT_NEAR(a.settingsSlot().x, 26.f, 1e-4f);
    EXPECT_NEAR(a.settingsSlot().y, static_cast<float>(966.931 + 168.0) / 2.f, 1e-3f);
    EXPECT_NEAR(a.saveSlot().x, 259.f, 1e-4f);
    EXPECT_FLOAT_EQ(a.settingsButton()->getScale(), 0.5f);
    EXPECT_FLOAT_EQ(a.musicToggle()->getScale(), 0.5f);
    WorkshopToolbar& p = start(ToolbarVariant::Plain, false, half);
    EXPECT_EQ(p.settingsSlot().x, 52.f);
    EXPECT_FLOAT_EQ(p.settingsButton()->getScale(), 1.f);
}

TEST_F(ToolbarTest, OpenPanelShowsARowOfFiveAndTheMapBelow) {
    for (ToolbarVariant v : {ToolbarVariant::Plain, ToolbarVariant::Animated}) {
        SCOPED_TRACE(name(v));
        WorkshopToolbar& t = start(v);
        tapAt(t.settingsSlot());
        EXPECT_EQ(clicks(), 1u);
        EXPECT_TRUE(t.isSettingsOpen());
        h->advance(settleTime(v));
        const std::vector<const MenuItem*> buttons = t.fanned();
        // Runs parallel to the list of buttons: slots[i] is where buttons[i] has to end up.
        const std::vector<Vec2> slots = t.fannedSlots();
        for (size_t i = 0; i < buttons.size(); ++i) {
            expectAt(buttons[i], slots[i], std::to_string(i).c_str());
            EXPECT_TRUE(buttons[i]->isEnabled());
            EXPECT_EQ(opacityOf(buttons[i]), 255);
            EXPECT_EQ(buttons[i]->getNumberOfRunningActions(), 0u);
            // The cast relies on the enum starting with Settings at 0 and then following the order
            // of fanned(), so i = 0 asks about the map button and i = 5 about save. A change to
            // either order has to be made in both.
            EXPECT_FALSE(t.isMoving(static_cast<ToolbarButton>(i + 1)));
        }
        // Music, sound, preview, share, save from left to right on the settings button's row.
        const std::vector<MenuItem*> row = {t.settingsButton(), t.musicToggle(), t.soundToggle(),
                                            t.previewToggle(),  t.shareButton(), t.saveButton()};
        for (size_t i = 1; i < row.size(); ++i) {
            EXPECT_FLOAT_EQ(row[i]->getPositionY(), t.settingsSlot().y);
            EXPECT_GT(row[i]->getPositionX(), row[i - 1]->getPositionX() + 60.f); // no overlap (64 wide)
        }
        EXPECT_FLOAT_EQ(t.mapButton()->getPositionX(), t.settingsSlot().x);
        // Y grows upwards, so the map button hangs below. The rows are 1134.931 - 1041.931 = 93
        // apart, which clears the 84 asked for here.
        EXPECT_LT(t.mapButton()->getPositionY(), t.settingsSlot().y - 84.f);

        // Share and save reach the scene with their own item.
        tapAt(t.shareSlot());
        tapAt(t.saveSlot());
        // Comparing whole lists also proves that each tap reached its own callback exactly once.
        EXPECT_EQ(shares, std::vector<Ref*>{t.shareButton()});
        EXPECT_EQ(saves, std::vector<Ref*>{t.saveButton()});
    }
}

// Finds each start time by watching positions: every frame, a button that has left its noted place
// for the first time gets the time since the press. Phase 0 opens the panel and phase 1 closes the
// same one, starting from the places where the buttons then stand.
TEST_F(ToolbarTest, FanOutTiming) {
    // When each of map, music, sound, preview, share, save starts to move: after its delay and the
    // 0.1 s fade-in. Closing: after its delay.
    struct Case {
        ToolbarVariant v;
        // One entry per button in the order of fanned(). In the animated opening, sound has 0.3: a
        // delay of 0.2 s and then the 0.1 s fade-in.
        double open[6], close[6];
    } cases[] = {
        {ToolbarVariant::Plain, {0.1, 0.1, 0.1, 0.1, 0.1, 0.1}, {0, 0, 0, 0, 0, 0}},
        {ToolbarVariant::Animated, {0.6, 0.2, 0.3, 0.4, 0.5, 0.6}, {0.1, 0.1, 0.2, 0.3, 0.4, 0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(name(c.v));
        WorkshopToolbar& t = start(c.v);
        for (int phase = 0; phase < 2; ++phase) {
            const std::vector<const MenuItem*> buttons = t.fanned();
            std::vector<Vec2> from;
            for (const MenuItem* b : buttons) from.push_back(b->getPosition());
            // -1 marks a button that has not moved yet. One that never moves keeps it and fails
            // the comparison below.
            std::vector<double> started(buttons.size(), -1.0);
            tapAt(t.settingsSlot());
            const double pressed = h->now() - Harness::kFrame; // the press came with the last frame
            // 1.3 s outlasts the animated panel's 1.1 s, so the buttons are at rest when the
            // closing phase notes its starting places and presses again.
            while (h->now() < pressed + 1.3) {
                for (size_t i = 0; i < buttons.size(); ++i)
                    if (started[i] < 0 && buttons[i]->getPosition() != from[i]) started[i] = h->now() - pressed;
                h->step();
            }
            const double* expected = phase == 0 ? c.open : c.close;
            // Times are only sampled once a frame, and the first change shows a frame after a move
            // begins, hence a tolerance of a few frames.
            for (size_t i = 0; i < buttons.size(); ++i)
                EXPECT_NEAR(started[i], expected[i], 2.5 * Harness::kFrame) << (phase ? "closing " : "opening ") << i;
        }
    }
}

// The spin is two full turns in 1.0 s at an even pace. After 0.25 s a quarter of 720 degrees is
// done: 180 on opening and 720 - 180 = 540 on closing. The 15 degrees of tolerance equal about
// 0.02 s of turning.
TEST_F(ToolbarTest, OnlyTheAnimatedSettingsButtonSpins) {
    WorkshopToolbar& a = start(ToolbarVariant::Animated);
    tapAt(a.settingsSlot());
    h->advance(0.25);
    EXPECT_NEAR(a.settingsButton()->getRotation(), 180.f, 15.f); // clockwise
    h->advance(0.8);
    // 1.05 s after the press the spin is over, and the angle stays at 720 instead of wrapping to
    // 0. Closing turns it back down to 0 from there.
    EXPECT_NEAR(a.settingsButton()->getRotation(), 720.f, 0.01f);
    h->advance(0.2);
    tapAt(a.settingsSlot());
    EXPECT_FALSE(a.isSettingsOpen());
    h->advance(0.25);
    EXPECT_NEAR(a.settingsButton()->getRotation(), 540.f, 15.f); // counter-clockwise
    h->advance(1.0);
    EXPECT_NEAR(a.settingsButton()->getRotation(), 0.f, 0.01f);

    WorkshopToolbar& p = start(ToolbarVariant::Plain);
    tapAt(p.settingsSlot());
    // Without a spin the plain settings button has no movement of its own to wait for, so the map
    // button's movement is what shows that the panel is busy.
    EXPECT_EQ(p.settingsButton()->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(p.isMoving(ToolbarButton::Settings));
    EXPECT_TRUE(p.isMoving(ToolbarButton::Map));
    EXPECT_EQ(p.settingsButton()->getRotation(), 0.f);
}

TEST_F(ToolbarTest, SettingsPressIgnoredWhileThePanelMoves) {
    // Plain: the map button's move makes the press wait; animated: the settings button's spin (1.0 s),
    // while the map button may still be moving (until 1.1 s).
    struct Case {
        ToolbarVariant v;
        // Both times are seconds after the first press. The animated 1.02 falls between the end of
        // the spin at 1.0 and the end of the map button's move at 1.1.
        double ignoredAt, acceptedAt;
    } cases[] = {{ToolbarVariant::Plain, 0.3, 0.65}, {ToolbarVariant::Animated, 0.6, 1.02}};
    for (const Case& c : cases) {
        SCOPED_TRACE(name(c.v));
        WorkshopToolbar& t = start(c.v);
        tapAt(t.settingsSlot());
        const double pressed = h->now();
        h->advance(c.ignoredAt - (h->now() - pressed));
        tapAt(t.settingsSlot());
        EXPECT_TRUE(t.isSettingsOpen());
        EXPECT_EQ(clicks(), 1u);
        // Subtracts the time already used, including the frames of the ignored tap, so the check
        // lands at acceptedAt and not somewhat after it. With only 0.08 s between 1.02 and 1.1,
        // that matters.
        h->advance(c.acceptedAt - (h->now() - pressed));
        EXPECT_FALSE(t.isMoving(ToolbarButton::Settings));
        if (c.v == ToolbarVariant::Animated) EXPECT_TRUE(t.isMoving(ToolbarButton::Map));
        else EXPECT_FALSE(t.isMoving(ToolbarButton::Map));
        tapAt(t.settingsSlot());
        EXPECT_FALSE(t.isSettingsOpen());
        EXPECT_EQ(clicks(), 2u);

        // Closed again: all six back under the settings button, invisible and off.
        h->advance(1.2);
        // In the animated case the closing press came while the map button was still on its way
        // out, so this also proves that an interrupted opening leaves no button stranded.
        for (const MenuItem* b : t.fanned()) {
            expectAt(b, t.settingsSlot(), "gathered");
            EXPECT_FALSE(b->isEnabled());
            EXPECT_EQ(opacityOf(b), 0);
        }
    }
}

TEST_F(ToolbarTest, PressesWhileTheMapButtonMovesAreIgnoredAndLeaveTogglesAsTheyWere) {
    WorkshopToolbar& t = start(ToolbarVariant::Plain);
    tapAt(t.settingsSlot());
    // Plain buttons start to move at 0.1 s and have settled by 0.6 s, so at 0.25 s they are
    // between their two places. The loop below therefore taps the nodes and not their slots.
    h->advance(0.25);
    ASSERT_GT(t.mapButton()->getNumberOfRunningActions(), 0u);
    h->audio().clear();
    for (MenuItem* b : {static_cast<MenuItem*>(t.musicToggle()), static_cast<MenuItem*>(t.soundToggle()),
                        static_cast<MenuItem*>(t.previewToggle())})
        h->tapNode(b);
    EXPECT_EQ(clicks(), 0u);
    EXPECT_TRUE(gameState().musicOn);
    EXPECT_TRUE(gameState().effectsOn);
    // The picture is checked apart from the game state: a toggle that flipped on an ignored press
    // would show the opposite of the real setting from then on.
    EXPECT_EQ(fileOf(t.musicToggle()->getSelectedItem()), "btn_music_on.png");
    EXPECT_EQ(fileOf(t.soundToggle()->getSelectedItem()), "btn_sound_on.png");
    EXPECT_EQ(t.previewToggle()->getSelectedIndex(), 0u);
    EXPECT_TRUE(extra->isVisible());
}

// Preview changes visibility alone. The panel stays open and its buttons stay enabled underneath,
// so switching preview off gives back the panel as it was.
TEST_F(ToolbarTest, PreviewHidesTheSetOnlyFromTheOpenPanel) {
    WorkshopToolbar& t = start(ToolbarVariant::Plain);
    tapAt(t.previewSlot()); // closed: the preview button lies under the settings button
    EXPECT_EQ(clicks(), 0u);
    EXPECT_EQ(t.previewToggle()->getSelectedIndex(), 0u);
    openPanel();
    ASSERT_EQ(clicks(), 1u);

    // The preview toggle is left out on purpose: it has to stay visible, as it is the only way
    // back.
    const std::vector<Node*> set = {t.musicToggle(), t.settingsButton(), t.shareButton(), t.soundToggle(),
                                    t.mapButton(),   t.saveButton(),     extra,           hiddenOnly};
    EXPECT_FALSE(t.isPreviewOn());
    tapAt(t.previewSlot());
    EXPECT_EQ(clicks(), 2u);
    EXPECT_EQ(t.previewToggle()->getSelectedIndex(), 1u);
    EXPECT_TRUE(t.isPreviewOn());
    for (Node* n : set) EXPECT_FALSE(n->isVisible());
    EXPECT_TRUE(t.previewToggle()->isVisible());
    EXPECT_TRUE(t.mapButton()->isEnabled()); // visibility only

    tapAt(t.settingsSlot()); // hidden: cannot be pressed
    EXPECT_EQ(clicks(), 2u);
    EXPECT_TRUE(t.isSettingsOpen());

    tapAt(t.previewSlot());
    EXPECT_EQ(clicks(), 3u);
    EXPECT_EQ(t.previewToggle()->getSelectedIndex(), 0u);
    EXPECT_FALSE(t.isPreviewOn());
    // Everything returns except hiddenOnly, which stands for nodes the scene itself must show
    // again.
    for (Node* n : set) EXPECT_EQ(n->isVisible(), n != hiddenOnly);
    EXPECT_TRUE(t.isSettingsOpen());
    tapAt(t.settingsSlot());
    EXPECT_FALSE(t.isSettingsOpen());
}

// Follows one departure in order: the press turns input off, empties the texture cache and
// requests the new scene, the next step starts the fade, and the target runs once the fade is
// over.
TEST_F(ToolbarTest, MapPressLeavesOnceWithInputOff) {
    for (ToolbarVariant v : {ToolbarVariant::Plain, ToolbarVariant::Animated}) {
        SCOPED_TRACE(name(v));
        // The plain round uses the home picture, so both looks of the button are seen to lead to
        // the target.
        WorkshopToolbar& t = start(v, v == ToolbarVariant::Plain);
        openPanel();
        h->audio().clear();
        tapAt(t.mapSlot());
        EXPECT_EQ(targetsBuilt, 1);
        EXPECT_FALSE(t.mapButton()->isEnabled());
        EXPECT_FALSE(layer->getEventDispatcher().isEnabled());
        EXPECT_EQ(TextureCache::getInstance().getTextureCount(), 0u);
        const auto& events = h->audio().events();
        ASSERT_EQ(events.size(), 2u);
        // The order matters: stopping the effects after the click had started would cut the click
        // off.
        EXPECT_EQ(events[0].kind, AudioEvent::Kind::StopAllEffects);
        EXPECT_EQ(events[1].kind, AudioEvent::Kind::PlayEffect);
        EXPECT_EQ(events[1].file, "btn.mp3");
        EXPECT_EQ(events[1].pitch, 1.f);
        EXPECT_EQ(events[1].pan, 0.f);
        EXPECT_EQ(events[1].gain, 1.f);
        // The replacement is only requested at this point. The running scene does not change until
        // the next step.
        EXPECT_TRUE(Director::getInstance().isSceneReplacementPending());
        h->step();
        auto* fade = dynamic_cast<TransitionFade*>(h->runningScene());
        ASSERT_NE(fade, nullptr);
        EXPECT_FLOAT_EQ(fade->getDuration(), 0.5f);
        EXPECT_EQ(fade->getInScene(), target);

        // Nothing more gets through: neither the map button again nor the settings button.
        tapAt(t.mapSlot());
        tapAt(t.settingsSlot());
        EXPECT_EQ(targetsBuilt, 1);
        // The single click is the map press itself, since the audio was cleared after the panel
        // opened.
        EXPECT_EQ(clicks(), 1u);
        EXPECT_TRUE(t.isSettingsOpen());
        // The fade lasts 0.5 s. After 0.35 s and the frames of the two taps it is still running,
        // and another 0.1 s and two frames carry it past its end.
        h->advance(0.35);
        EXPECT_EQ(h->runningScene(), fade);
        h->advance(0.1 + 2 * Harness::kFrame);
        EXPECT_EQ(h->runningScene(), target);
    }
}

// A target that comes back null must leave nothing half done: input on, map button enabled, same
// scene running. The last tap shows that the panel can still be closed.
TEST_F(ToolbarTest, MapTargetThatFailsKeepsTheScenePlayable) {
    targetFails = true;
    WorkshopToolbar& t = start(ToolbarVariant::Plain);
    openPanel();
    tapAt(t.mapSlot());
    EXPECT_TRUE(h->logged("WorkshopToolbar: the map button's scene could not be built"));
    EXPECT_TRUE(layer->getEventDispatcher().isEnabled());
    EXPECT_TRUE(t.mapButton()->isEnabled());
    EXPECT_EQ(h->runningScene(), layer->getParent());
    tapAt(t.settingsSlot());
    EXPECT_FALSE(t.isSettingsOpen());
}

TEST_F(ToolbarTest, MusicAndSoundClickBeforeTheVolumeChanges) {
    // The click is played at the effects volume in force before the switch: switching sound on is
    // silent, switching it off still clicks; music never changes the click.
    struct Case {
        bool sound; // the sound button, else the music button
        bool startOn;
        float clickVolume;
        float volumeAfter;
        const char* imageAfter;
    } cases[] = {
        {false, true, 1.f, 0.f, "btn_music_off.png"},
        {false, false, 1.f, 1.f, "btn_music_on.png"},
        {true, true, 1.f, 0.f, "btn_sound_off.png"},
        {true, false, 0.f, 1.f, "btn_sound_on.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sound ? "sound " : "music ") + (c.startOn ? "on->off" : "off->on"));
        resetGameState();
        (c.sound ? gameState().effectsOn : gameState().musicOn) = c.startOn;
        // The switch is set again for every variant, because the tap in the plain round flipped
        // it. It has to come before start(), which takes the volumes from it.
        for (ToolbarVariant v : {ToolbarVariant::Plain, ToolbarVariant::Animated}) {
            SCOPED_TRACE(name(v));
            (c.sound ? gameState().effectsOn : gameState().musicOn) = c.startOn;
            WorkshopToolbar& t = start(v);
            openPanel();
            h->audio().clear();
            tapAt(c.sound ? t.soundSlot() : t.musicSlot());
            const auto& events = h->audio().events();
            // Exactly two events, the click first. For sound going from off to on, that is a click
            // at volume 0 followed by the effects volume rising to 1.
            ASSERT_EQ(events.size(), 2u);
            EXPECT_EQ(events[0].kind, AudioEvent::Kind::PlayEffect);
            EXPECT_EQ(events[0].file, "btn.mp3");
            EXPECT_EQ(events[0].volume, c.clickVolume);
            EXPECT_EQ(events[1].kind, c.sound ? AudioEvent::Kind::EffectsVolume : AudioEvent::Kind::MusicVolume);
            EXPECT_EQ(events[1].volume, c.volumeAfter);
            EXPECT_EQ(c.sound ? gameState().effectsOn : gameState().musicOn, !c.startOn);
            // The other switch starts on and must stay on, which would expose a button wired to
            // the wrong setting.
            EXPECT_EQ(c.sound ? gameState().musicOn : gameState().effectsOn, true);
            EXPECT_EQ(fileOf((c.sound ? t.soundToggle() : t.musicToggle())->getSelectedItem()), c.imageAfter);
        }
    }
}

TEST_F(ToolbarTest, AnimatedTouchGateStopsAllButMusicAndSound) {
    WorkshopToolbar& t = start(ToolbarVariant::Animated);
    touchAllowed = false;
    tapAt(t.settingsSlot());
    EXPECT_FALSE(t.isSettingsOpen());
    EXPECT_EQ(clicks(), 0u);
    // The gate has to open for a moment, since the settings press that opens the panel is itself
    // subject to it.
    touchAllowed = true;
    openPanel();
    touchAllowed = false;
    h->audio().clear();
    tapAt(t.mapSlot());
    tapAt(t.previewSlot());
    tapAt(t.settingsSlot());
    EXPECT_EQ(clicks(), 0u);
    EXPECT_EQ(targetsBuilt, 0);
    EXPECT_TRUE(t.mapButton()->isEnabled());
    EXPECT_EQ(t.previewToggle()->getSelectedIndex(), 0u);
    EXPECT_TRUE(extra->isVisible());
    EXPECT_TRUE(t.isSettingsOpen());
    tapAt(t.musicSlot());
    tapAt(t.soundSlot());
    // Both clicks are counted although the second tap turns sound off, because the click comes
    // before the switch.
    EXPECT_EQ(clicks(), 2u);
    EXPECT_FALSE(gameState().musicOn);
    EXPECT_FALSE(gameState().effectsOn);

    // The plain variant has no gate.
    resetGameState();
    WorkshopToolbar& p = start(ToolbarVariant::Plain);
    touchAllowed = false;
    tapAt(p.settingsSlot());
    EXPECT_TRUE(p.isSettingsOpen());
}

TEST_F(ToolbarTest, CoveringLayerBlocksEveryButton) {
    // The values serve as indexes into the array of slots below, so both must list the buttons in
    // the same order.
    enum Button { Settings, Map, Preview, Music, Sound };
    for (ToolbarVariant v : {ToolbarVariant::Plain, ToolbarVariant::Animated}) {
        for (Button b : {Settings, Map, Preview, Music, Sound}) {
            SCOPED_TRACE(std::string(name(v)) + " button " + std::to_string(b));
            // The final tap of the previous round may have switched music or sound off, and the
            // checks below expect both to be on.
            resetGameState();
            WorkshopToolbar& t = start(v);
            openPanel();
            CoveringLayer* cover = CoveringLayer::create();
            // 200 puts the cover above the toolbar's menu, which sits at 110.
            cover->coverLayer(layer, 200);
            h->audio().clear();
            h->clearLog();
            const Vec2 where[] = {t.settingsSlot(), t.mapSlot(), t.previewSlot(), t.musicSlot(), t.soundSlot()};
            tapAt(where[b]);
            // Gives a delayed reaction time to show up before the checks that nothing happened.
            h->advance(0.6);
            EXPECT_TRUE(h->audio().events().empty());
            EXPECT_TRUE(h->logLines().empty());
            EXPECT_TRUE(t.isSettingsOpen());
            EXPECT_EQ(targetsBuilt, 0);
            EXPECT_TRUE(layer->getEventDispatcher().isEnabled());
            EXPECT_TRUE(gameState().musicOn);
            EXPECT_TRUE(gameState().effectsOn);
            EXPECT_TRUE(extra->isVisible());
            // Index 0 is the starting picture of each toggle: preview off, music and sound on.
            for (MenuItemToggle* toggle : {t.previewToggle(), t.musicToggle(), t.soundToggle()})
                EXPECT_EQ(toggle->getSelectedIndex(), 0u);
            // Once the cover is gone the same button answers again.
            cover->removeFromParent();
            // For the map button this tap begins a scene change, which does no harm because the
            // next round starts with a new harness.
            tapAt(where[b]);
            EXPECT_EQ(clicks(), 1u);
        }
    }
}

} // namespace
