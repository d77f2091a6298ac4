// The main menu: its nodes and idle animations, the press rules (a busy button lets the touch fall
// through, folded menu buttons ignore presses), the settings menu folding, the music and sound switches
// (their volumes, the click's audibility, the state on the next visit), more games, rate, and the play
// button leaving for the cake selection.
#include "GameHarness.h"

#include "front/MainScreen.h"
#include "workshop/CakeSelection.h"
#include "shell/GameState.h"
#include "toolkit/SceneRoutes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/nodes/ParticleSystem.h"

using namespace engine;
using game_test::GameHarness;
using game_test::GameOptions;

namespace {

struct MainMenu : ::testing::Test {
    std::unique_ptr<GameHarness> game;
    MainScreen* menu = nullptr;

    void SetUp() override { boot(768, 1024); }
    void boot(int w, int h) {
        game.reset();
        GameOptions o;
        o.width = w;
        o.height = h;
        game = std::make_unique<GameHarness>(o);
        game->reachMainMenu();
        menu = game->layer<MainScreen>();
        ASSERT_NE(menu, nullptr);
        ASSERT_NE(menu->settingsButton(), nullptr) << "fixture art missing";
    }
    harness::Harness& h() { return game->h(); }
    // A tap on the button's centre, in the layer's own units.
    void press(const Node* button) { h().tap(menu, button->getPosition()); }
    size_t clicks() const { return game->audio().effectsPlayed("btn.mp3").size(); }
    void unfold() {
        press(menu->settingsButton());
        h().advance(1.0);
        ASSERT_TRUE(menu->isUnfolded());
    }
};

TEST_F(MainMenu, BuildsItsNodes) {
    // Music: the old track stopped, the title music started, looping.
    const auto& events = game->audio().events();
    auto play = std::find_if(events.begin(), events.end(),
                             [](const AudioEvent& e) { return e.kind == AudioEvent::Kind::PlayMusic; });
    ASSERT_NE(play, events.end());
    EXPECT_EQ(play->file, "Music_HBD.mp3");
    EXPECT_TRUE(play->loop);
    ASSERT_NE(play, events.begin());
    EXPECT_EQ((play - 1)->kind, AudioEvent::Kind::StopMusic);
    auto screens = game->host().callsTo("analyticsSetScreen");
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(screens[0].arg, "Tovanelle : MainScreen|Tovanelle : MainScreen");

    struct Row {
        const Sprite* node;
        const char* file;
        Vec2 position;
        int tag;
        int z;
        bool visible;
    };
    const Row rows[] = {
        {menu->background(), "bg_title_screen.png", {384, 512}, 0, 0, true},
        {menu->title(), "title.png", {370.5f, 977.5f}, 0, 0, true},
        {menu->playButton(), "btn_play.png", {174, 185}, 0, 2, true},
        {menu->moreButton(), "btn_more.png", {713.5f, 1137}, 0, 2, true},
        {menu->musicButton(), "btn_music_on.png", {713.5f, -118.5f}, 0, 2, false},
        {menu->soundButton(), "btn_sound_on.png", {713.5f, -118.5f}, 0, 2, false},
        {menu->settingsButton(), "btn_settings.png", {713.5f, -118.5f}, 0, 3, true},
        {menu->rateButton(), "btn_rate.png", {713.5f, -118.5f}, 0, 2, false},
    };
    EXPECT_FALSE(menu->isUnfolded());
    for (const Row& r : rows) {
        SCOPED_TRACE(r.file);
        ASSERT_NE(r.node, nullptr);
        EXPECT_EQ(r.node->getParent(), menu);
        EXPECT_EQ(r.node->getFileName(), r.file);
        EXPECT_NEAR(r.node->getPositionX(), r.position.x, 1e-3);
        EXPECT_NEAR(r.node->getPositionY(), r.position.y, 0.1); // the play button has begun to bob
        EXPECT_EQ(r.node->getTag(), r.tag);
        EXPECT_EQ(r.node->getLocalZOrder(), r.z);
        EXPECT_EQ(r.node->isVisible(), r.visible);
        EXPECT_EQ(r.node->getNumberOfRunningActions(), r.node == menu->background() ? 0u : 1u);
    }
    EXPECT_EQ(menu->getScaleY(), 0.75f);
    EXPECT_EQ(menu->musicPosition(), Vec2(713.5f, -33.5f));
    EXPECT_EQ(menu->soundPosition(), Vec2(713.5f, 51.5f));
    EXPECT_EQ(menu->ratePosition(), Vec2(628.5f, -118.5f));
    EXPECT_TRUE(Director::getInstance().getEventDispatcher().isEnabled());
    // The folded position shows near the bottom right corner, the more-games button near the top.
    EXPECT_NEAR(menu->convertToWorldSpace(menu->foldedPosition()).y, 39.1f, 0.1f);
    EXPECT_NEAR(menu->convertToWorldSpace(menu->moreButton()->getPosition()).y, 980.75f, 0.1f);
}

TEST_F(MainMenu, SparklesBehindTheTitle) {
    const ParticleSystemQuad* sparkles = menu->sparkles();
    ASSERT_NE(sparkles, nullptr);
    EXPECT_EQ(sparkles->getParent(), menu);
    EXPECT_EQ(sparkles->getFileName(), "Bgspark.plist");
    EXPECT_EQ(sparkles->getPosition(), Vec2(384, 512));
    EXPECT_EQ(sparkles->getLocalZOrder(), 0);
    EXPECT_EQ(sparkles->getScaleX(), 1.f);
    EXPECT_FALSE(sparkles->isAutoRemoveOnFinish());
    h().advance(1.0);
    EXPECT_TRUE(sparkles->isActive());
    // Drawn above the background, below the title (same z-order, added in between).
    const auto& children = menu->getChildren();
    const auto at = [&](const Node* n) { return std::find(children.begin(), children.end(), n) - children.begin(); };
    EXPECT_LT(at(menu->background()), at(sparkles));
    EXPECT_LT(at(sparkles), at(menu->title()));
}

TEST_F(MainMenu, LandscapeLayout) {
    boot(1024, 768);
    EXPECT_EQ(menu->foldedPosition(), Vec2(713.5f, 49.5f));
    EXPECT_EQ(menu->ratePosition(), Vec2(628.5f, 49.5f));
    EXPECT_NEAR(menu->title()->getPositionY(), 809.5f, 1e-3);
    EXPECT_NEAR(menu->background()->getPositionX(), 512.f, 1e-3);
    EXPECT_NEAR(menu->background()->getPositionY(), 384.f, 1e-3);
}

// Each wobbling button waits its own time, drawn once in [3, 5) s, before its scale pulse.
TEST_F(MainMenu, IdleAnimations) {
    std::vector<const Sprite*> buttons = {menu->settingsButton(), menu->moreButton(), menu->rateButton(),
                                          menu->soundButton(), menu->musicButton()};
    std::vector<double> pulseAt(buttons.size(), -1.0), secondPulseAt(buttons.size(), -1.0);
    std::vector<bool> inPulse(buttons.size(), false);
    const double start = h().now();
    double titleSquash = -1.0;
    float playHigh = 0.f;
    while (h().now() - start < 12.0) {
        h().step();
        for (size_t i = 0; i < buttons.size(); ++i) {
            const bool up = buttons[i]->getScaleX() > 1.0001f;
            if (up && !inPulse[i]) {
                if (pulseAt[i] < 0) pulseAt[i] = h().now() - start;
                else if (secondPulseAt[i] < 0) secondPulseAt[i] = h().now() - start;
            }
            inPulse[i] = up;
        }
        if (titleSquash < 0 && menu->title()->getScaleY() < 0.9999f) titleSquash = h().now() - start;
        playHigh = std::max(playHigh, menu->playButton()->getPositionY());
    }
    std::set<long> distinct;
    for (size_t i = 0; i < buttons.size(); ++i) {
        SCOPED_TRACE(i);
        // The clock started a frame or two into the menu's life. The first pulse comes after the two
        // skews (0.8 s) and the wait d; the next one a whole round (1.0 s + d) later.
        EXPECT_GE(pulseAt[i], 3.8 - 0.1);
        EXPECT_LT(pulseAt[i], 5.8);
        const double wait = pulseAt[i] - 0.8;
        EXPECT_NEAR(secondPulseAt[i] - pulseAt[i], 1.0 + wait, 0.05);
        distinct.insert(long(pulseAt[i] * 60));
    }
    EXPECT_GT(distinct.size(), 1u);
    EXPECT_GT(titleSquash, 1.7);
    EXPECT_LT(titleSquash, 2.1);
    EXPECT_NEAR(playHigh, 195.f, 0.2f);
}

// Every press clicks and squeezes the button: 0.9 at 0.3 s, back at 0.6 s, busy in between.
TEST_F(MainMenu, PressSqueezesAndClicks) {
    const Sprite* more = menu->moreButton();
    press(more);
    auto played = game->audio().effectsPlayed("btn.mp3");
    ASSERT_EQ(played.size(), 1u);
    EXPECT_FALSE(played[0].loop);
    EXPECT_EQ(played[0].pitch, 1.f);
    EXPECT_EQ(played[0].pan, 0.f);
    EXPECT_EQ(played[0].gain, 1.f);
    EXPECT_FALSE(menu->isIdle(MainScreen::Button::More));
    h().advance(0.3);
    EXPECT_NEAR(more->getScaleX(), 0.9f, 0.01f); // squeezed at 0.3 s
    EXPECT_FALSE(menu->isIdle(MainScreen::Button::More));
    h().advance(0.3);
    EXPECT_NEAR(more->getScaleX(), 1.0f, 1e-3);
    EXPECT_TRUE(menu->isIdle(MainScreen::Button::More));
}

// The link opens once the grown-up beside the child has answered the grown-ups' gate.
TEST_F(MainMenu, MoreGamesOpensTheStoreLink) {
    press(menu->moreButton());
    h().advance(0.3);
    auto urls = game->host().callsTo("OpenURL");
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0].arg, "market://search?q=pub:Quorvane");
    EXPECT_TRUE(h().logged("OpenURL, str : market://search?q=pub:Quorvane"));
    h().advance(0.6);
    Settings::getInstance().setStringForKey("MoreGamesLink", "https://example.org/games");
    press(menu->moreButton());
    h().advance(0.3);
    EXPECT_EQ(game->host().callsTo("OpenURL").back().arg, "https://example.org/games");
}

TEST_F(MainMenu, SettingsUnfoldsAndFolds) {
    press(menu->settingsButton());
    EXPECT_TRUE(menu->isUnfolded());
    for (const Sprite* b : {menu->rateButton(), menu->musicButton(), menu->soundButton()}) EXPECT_TRUE(b->isVisible());
    h().advance(1.0);
    EXPECT_NEAR(menu->rateButton()->getPositionX(), menu->ratePosition().x, 1e-3);
    EXPECT_NEAR(menu->musicButton()->getPositionY(), menu->musicPosition().y, 1e-3);
    EXPECT_NEAR(menu->soundButton()->getPositionY(), menu->soundPosition().y, 1e-3);
    EXPECT_EQ(menu->soundButton()->getOpacity(), 255);

    press(menu->settingsButton());
    EXPECT_FALSE(menu->isUnfolded());
    h().advance(1.0);
    for (const Sprite* b : {menu->rateButton(), menu->musicButton(), menu->soundButton()}) {
        EXPECT_EQ(b->getPosition(), menu->foldedPosition());
        EXPECT_TRUE(b->isVisible());
        EXPECT_EQ(b->getOpacity(), 0);
    }
    // Unfolding again fades them back in.
    press(menu->settingsButton());
    h().advance(1.0);
    EXPECT_EQ(menu->musicButton()->getOpacity(), 255);
    EXPECT_EQ(clicks(), 3u);
}

// A second press within the squeeze is ignored: the menu unfolds once.
TEST_F(MainMenu, SettingsPressedTwiceQuicklyTogglesOnce) {
    press(menu->settingsButton());
    h().advance(0.2);
    press(menu->settingsButton());
    EXPECT_TRUE(menu->isUnfolded());
    EXPECT_EQ(clicks(), 1u);
    h().advance(1.0);
    EXPECT_NEAR(menu->musicButton()->getPositionY(), menu->musicPosition().y, 1e-3);
}

// While the settings button squeezes, a second press on it falls through to the rate, music and sound
// buttons under it, which are on their way out and ignore it: nothing clicks, nothing switches.
TEST_F(MainMenu, ButtonsOnTheirWayOutIgnorePresses) {
    press(menu->settingsButton());
    EXPECT_FALSE(menu->isIdle(MainScreen::Button::Settings));
    for (MainScreen::Button b : {MainScreen::Button::Rate, MainScreen::Button::Music, MainScreen::Button::Sound})
        EXPECT_FALSE(menu->isIdle(b));
    h().advance(0.05); // still under the settings button
    press(menu->settingsButton());
    EXPECT_EQ(clicks(), 1u);
    EXPECT_TRUE(gameState().musicOn);
    EXPECT_TRUE(gameState().effectsOn);
    EXPECT_EQ(game->host().count("reviewShow"), 0u);
    EXPECT_TRUE(menu->isUnfolded());
    // At rest again, every button idles and the settings button folds the menu.
    h().advance(1.0);
    for (MainScreen::Button b : {MainScreen::Button::Play, MainScreen::Button::More, MainScreen::Button::Settings,
                                 MainScreen::Button::Rate, MainScreen::Button::Music, MainScreen::Button::Sound})
        EXPECT_TRUE(menu->isIdle(b));
    press(menu->settingsButton());
    EXPECT_FALSE(menu->isUnfolded());
}

TEST_F(MainMenu, RateShowsTheReviewPrompt) {
    unfold();
    press(menu->rateButton());
    h().advance(0.3); // the grown-up answers the gate
    auto shows = game->host().callsTo("reviewShow");
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0].number, 1);
    EXPECT_EQ(clicks(), 2u);
}

TEST_F(MainMenu, MusicSwitch) {
    unfold();
    press(menu->musicButton());
    EXPECT_FALSE(gameState().musicOn);
    EXPECT_EQ(menu->musicButton()->getFileName(), "btn_music_off.png");
    EXPECT_EQ(game->audio().musicVolume(), 0.f);
    EXPECT_EQ(clicks(), 2u);
    h().advance(0.6);
    press(menu->musicButton());
    EXPECT_TRUE(gameState().musicOn);
    EXPECT_EQ(menu->musicButton()->getFileName(), "btn_music_on.png");
    EXPECT_EQ(game->audio().musicVolume(), 1.f);
}

// Switching sound off clicks at full volume; switching it on clicks silently (the volume is still 0).
TEST_F(MainMenu, SoundSwitchClickVolumes) {
    unfold();
    press(menu->soundButton());
    EXPECT_FALSE(gameState().effectsOn);
    EXPECT_EQ(menu->soundButton()->getFileName(), "btn_sound_off.png");
    EXPECT_EQ(game->audio().effectsVolume(), 0.f);
    EXPECT_EQ(game->audio().effectsPlayed("btn.mp3").back().volume, 1.f);
    h().advance(0.6);
    press(menu->soundButton());
    EXPECT_TRUE(gameState().effectsOn);
    EXPECT_EQ(menu->soundButton()->getFileName(), "btn_sound_on.png");
    EXPECT_EQ(game->audio().effectsPlayed("btn.mp3").back().volume, 0.f);
    EXPECT_EQ(game->audio().effectsVolume(), 1.f);
}

// Music off stays silent on the next visit, though the title music is started again.
TEST_F(MainMenu, SwitchesHoldOnTheNextVisit) {
    unfold();
    press(menu->musicButton());
    h().advance(0.6);
    press(menu->soundButton());
    game->audio().clear();
    Director::getInstance().replaceScene(MainScreen::createScene());
    h().step();
    menu = game->layer<MainScreen>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(game->audio().currentMusic(), "Music_HBD.mp3");
    EXPECT_TRUE(game->audio().isMusicPlaying());
    EXPECT_EQ(game->audio().musicVolume(), 0.f);
    EXPECT_EQ(game->audio().effectsVolume(), 0.f);
    EXPECT_EQ(menu->musicButton()->getFileName(), "btn_music_off.png");
    EXPECT_EQ(menu->soundButton()->getFileName(), "btn_sound_off.png");
    EXPECT_FALSE(gameState().musicOn);
    EXPECT_FALSE(gameState().effectsOn);
}

// Play: input off at once, textures dropped before the next scene is built, the host's more button
// hidden, the click, a pulse alongside the squeeze, and the cake selection fading in over 0.5 s. A sound
// still playing from before goes on: nothing is stopped.
TEST_F(MainMenu, PlayLeavesForTheCakeSelection) {
    size_t texturesWhenBuilt = 99;
    Scene* target = nullptr;
    setCakeSelectionSceneFactory([&] {
        texturesWhenBuilt = TextureCache::getInstance().getTextureCount();
        target = Scene::create();
        return target;
    });
    ASSERT_GT(TextureCache::getInstance().getTextureCount(), 0u);
    const uint32_t hum = AudioEngine::playEffect("butter_fry.mp3", true);
    const Sprite* play = menu->playButton();
    h().touchDown(menu, play->getPosition());
    h().step();
    EXPECT_FALSE(Director::getInstance().getEventDispatcher().isEnabled());
    EXPECT_TRUE(game->audio().isEffectPlaying(hum));
    EXPECT_TRUE(game->audio().isEffectPlaying(game->audio().effectsPlayed("btn.mp3").at(0).handle));
    EXPECT_EQ(texturesWhenBuilt, 0u);
    EXPECT_EQ(game->host().count("hideMoreButton"), 1u);
    EXPECT_EQ(clicks(), 1u);
    EXPECT_FALSE(menu->isIdle(MainScreen::Button::Play)); // squeezed and pulsed
    h().touchUp(menu, play->getPosition());
    h().step();
    auto* fade = dynamic_cast<TransitionFade*>(h().runningScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 0.5f);
    EXPECT_EQ(fade->getInScene(), target);
    h().advance(0.6);
    EXPECT_EQ(h().runningScene(), target);
}

TEST_F(MainMenu, PlayFadesToTheCakeSelection) {
    press(menu->playButton());
    h().advance(0.6);
    EXPECT_NE(game->layer<CakeSelection>(), nullptr);
}

TEST_F(MainMenu, TouchMoveTakesThePoint) {
    h().touchDown(menu, Vec2(300, 600));
    h().step();
    h().touchMove(menu, Vec2(310, 650));
    h().step();
    EXPECT_EQ(menu->touchPoint(), Vec2(310, 650));
    h().touchUp(menu, Vec2(310, 650));
    h().step();
    EXPECT_EQ(clicks(), 0u);
}

// Without its art (a broken install) the menu still builds, plays its music and takes touches.
TEST(MainMenuWithoutArt, BuildsAndTakesTouches) {
    harness::TempDir empty;
    GameOptions o;
    o.resources = empty.path();
    GameHarness game(o);
    game.reachMainMenu();
    auto* menu = game.layer<MainScreen>();
    ASSERT_NE(menu, nullptr);
    // Missing art is an empty sprite: no picture, no size, no touch.
    EXPECT_FALSE(menu->playButton()->hasTexture());
    EXPECT_FALSE(menu->settingsButton()->hasTexture());
    EXPECT_EQ(game.audio().currentMusic(), "Music_HBD.mp3");
    for (Vec2 p : {Vec2(174, 185), Vec2(713.5f, -118.5f), Vec2(713.5f, 1137), Vec2(384, 512)}) {
        game.h().tap(menu, p);
        game.h().advance(0.7);
    }
    EXPECT_EQ(game.layer<MainScreen>(), menu);
    EXPECT_TRUE(game.audio().effectsPlayed("btn.mp3").empty());
}

} // namespace
