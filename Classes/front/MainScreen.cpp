/*
 * Builds the main menu once in init, then runs it from touches and engine actions. A touch is
 * stored in layer coordinates, tested against the buttons in a fixed order, and at most one button
 * answers it. Each move other than the endless idling goes through moveButton, which counts it,
 * and a button with moves still counted refuses presses. The requests that leave the game, more
 * games and rating, pass through the grown-ups' gate and run later, if at all. Positions and
 * scales come from designX and designY, so they must be worked out before the sprites are made.
 */
#include "front/MainScreen.h"

#include "bridge/NativeInterface.h"
#include "engine/Engine.h"
#include "gate/GrownUpsGate.h"
#include "shell/GameState.h"
#include "toolkit/DesignUnits.h"
#include "toolkit/LayerFactory.h"
#include "toolkit/NodeHelpers.h"
#include "toolkit/SceneRoutes.h"
#include "toolkit/ScenePictures.h"
#include "toolkit/Sounds.h"

#include <new>

using namespace engine;

namespace {

// The small wobble every menu button idles with; the wait is drawn once per button, in [3, 5) s.
ActionInterval* buttonIdle(float factor) {
    // Dividing by 2^32 turns the draw into a fraction below one. A draw of 2147483648 gives 0.5
    // and a wait of 4 s, so that button's whole cycle lasts 5 s: 0.8 s of skew, the wait and 0.2 s
    // of scaling.
    const float wait = 3.0f + 2.0f * static_cast<float>(static_cast<double>(randomU32()) / 4294967296.0);
    // The two skews cancel out, and the last ScaleTo lands on `factor` itself, so endless repeats
    // don't drift. `factor` must be the scale the button was given in init, or the first cycle
    // would resize it for good.
    return RepeatForever::create(Sequence::create(SkewBy::create(0.4f, 0.f, 2.f), SkewBy::create(0.4f, 0.f, -2.f),
                                                  DelayTime::create(wait), ScaleTo::create(0.1f, 1.15f * factor),
                                                  ScaleTo::create(0.1f, 1.0f * factor), nullptr));
}

} // namespace

Scene* MainScreen::createScene() { return sceneWith(initialised(new (std::nothrow) MainScreen())); }

bool MainScreen::init() {
    if (!Layer::init()) return false;
    NativeInterface::GASetScreen("Tovanelle : MainScreen");

    _winSize = Director::getInstance().getWinSize();

    AudioEngine::stopBackgroundMusic();
    AudioEngine::playBackgroundMusic("Music_HBD.mp3", true);

    listenToTouches(this, &MainScreen::onTouchBegan, &MainScreen::onTouchMoved, &MainScreen::onTouchEnded);
    // The play button switched input off on the way out of the last scene; each build switches it on.
    getEventDispatcher().setEnabled(true);

    // The open places lie 85 design units apart around the settings button: rate to its left
    // (713.5 - 85 = 628.5), music above it (49.5 + 85 = 134.5) and sound above music. The edge
    // offset lowers this bottom group, while the title and the more button add it and go up.
    _foldedPos = Vec2(designX(713.5f), designY(49.5f) - gameState().edgeOffset);
    _musicPos = Vec2(designX(713.5f), designY(134.5f) - gameState().edgeOffset);
    _soundPos = Vec2(designX(713.5f), designY(219.5f) - gameState().edgeOffset);
    _ratePos = Vec2(designX(628.5f), designY(49.5f) - gameState().edgeOffset);

    const float fy = designY(1);
    const float fx = designX(1);

    _background = createSprite(this, "bg_title_screen.png", Vec2(_winSize.width * 0.5f, _winSize.height * 0.5f), 0, 0);
    _background->setScale(fy);

    _sparkles = addParticle(this, "Bgspark.plist", Vec2(designX(384), designY(512)), false, false, 0);
    if (_sparkles) _sparkles->setScale(fx);

    _title = createSprite(this, "title.png", Vec2(designX(370.5f), designY(809.5f) + gameState().edgeOffset), 0, 0);
    _title->setScale(fy);

    _playButton = createSprite(this, "btn_play.png", Vec2(designX(174), designY(185)), 0, 2);
    _playButton->setScale(fy);

    _moreButton = createSprite(this, "btn_more.png", Vec2(designX(713.5f), designY(969) + gameState().edgeOffset), 0, 2);
    _moreButton->setScale(fy);

    // The picture follows the stored setting, so a menu built again after a visit elsewhere shows
    // the state in force.
    _musicButton = createSprite(this, gameState().musicOn ? "btn_music_on.png" : "btn_music_off.png", _foldedPos, 0, 2);
    _musicButton->setScale(fx);

    _soundButton = createSprite(this, gameState().effectsOn ? "btn_sound_on.png" : "btn_sound_off.png", _foldedPos, 0,
                                2);
    _soundButton->setScale(fx);

    // The settings button has z-order 3 and the three buttons folded at the same spot have 2, so
    // it covers them as they slide in and out.
    _settingsButton = createSprite(this, "btn_settings.png", _foldedPos, 0, 3);
    _settingsButton->setScale(fy);

    _rateButton = createSprite(this, "btn_rate.png", _foldedPos, 0, 2);
    _rateButton->setScale(fx);

    for (Sprite* hidden : {_musicButton, _soundButton, _rateButton}) hidden->setVisible(false);

    startIdleAnimations();
    prepareScene(ScenePictures::CakeSelection); // where play leads

    // The scale squeezes the whole layer, children included, so an edge offset of 168 inside it
    // measures 126 outside.
    if (gameState().tallLayout) setScaleY(0.75f);
    return true;
}

// These actions run directly on the sprites and not through moveButton. Counted there, an endless
// action would never reach its closing callback and the button would stay unpressable.
void MainScreen::startIdleAnimations() {
    const float fy = designY(1);
    const float fx = designX(1);
    // MoveBy is relative, so the bob needs its equal and opposite half to bring the button back to
    // its place.
    _playButton->runAction(RepeatForever::create(
        Sequence::create(EaseOut::create(MoveBy::create(1.0f, Vec2(0.f, designY(10))), 0.5f),
                         EaseOut::create(MoveBy::create(1.0f, Vec2(0.f, designY(-10))), 0.5f), nullptr)));
    _title->runAction(RepeatForever::create(Sequence::create(
        DelayTime::create(2.0f), ScaleTo::create(0.3f, 1.05f * fy, 0.95f * fy),
        ScaleTo::create(0.3f, 0.95f * fy, 1.0f * fy), ScaleTo::create(0.3f, 1.0f * fy, 1.0f * fy), nullptr)));
    // Each button draws its own wait, in this order.
    _settingsButton->runAction(buttonIdle(fy));
    _moreButton->runAction(buttonIdle(fy));
    _rateButton->runAction(buttonIdle(fx));
    _soundButton->runAction(buttonIdle(fx));
    _musicButton->runAction(buttonIdle(fx));
}

// Callers use the result without a null check, so a new Button value needs a case here, and
// kButtons must grow with it because the value also indexes _moves.
Sprite* MainScreen::sprite(Button button) const {
    switch (button) {
    case Button::Play: return _playButton;
    case Button::More: return _moreButton;
    case Button::Settings: return _settingsButton;
    case Button::Rate: return _rateButton;
    case Button::Music: return _musicButton;
    case Button::Sound: return _soundButton;
    }
    return nullptr;
}

// A count is kept instead of a flag because moves overlap: a press on play starts a squeeze and a
// pulse, which takes the count to 2, and the button idles again only when both have ended.
void MainScreen::moveButton(Button button, FiniteTimeAction* move) {
    const auto index = static_cast<size_t>(button);
    ++_moves[index];
    sprite(button)->runAction(Sequence::create(move, CallFunc::create([this, index] { --_moves[index]; }), nullptr));
}

// The bounding box is in the layer's coordinates, as is _touchPoint, so the touch must be
// converted and stored before this is asked.
bool MainScreen::isPressable(Button button) const {
    return sprite(button)->getBoundingBox().containsPoint(_touchPoint) && isIdle(button);
}

// The squeeze takes 0.6 s, during which the button refuses another press. It ends at `factor`, the
// resting scale, so pass fy or fx as init did for that button.
void MainScreen::pressButton(Button button, float factor) {
    playClick();
    moveButton(button,
               Sequence::create(ScaleTo::create(0.3f, 0.9f * factor), ScaleTo::create(0.3f, 1.0f * factor), nullptr));
}

bool MainScreen::onTouchBegan(Touch* touch, Event*) {
    _touchPoint = convertTouchToNodeSpace(touch);
    const float fy = designY(1);
    const float fx = designX(1);
    const bool unfolded = _unfolded;

    // The first button that accepts the touch ends the chain.
    if (isPressable(Button::Play)) {
        leaveSceneByButton();
        NativeInterface::hideMoreButton();
        pressButton(Button::Play, fy);
        moveButton(Button::Play, pulse());
        if (Scene* next = createCakeSelectionScene()) {
            Director::getInstance().replaceScene(TransitionFade::create(kSceneFadeSeconds, next));
        } else {
            // Stay here with input on rather than strand the player in a scene that takes no touch.
            logError("%s", "MainScreen: the cake selection could not be built");
            getEventDispatcher().setEnabled(true);
        }
    } else if (isPressable(Button::More)) {
        pressButton(Button::More, fy);
        // The link is copied into the callback because the gate runs it long after this function
        // has returned.
        const std::string link = moreGamesLink();
        gate::askGrownUp("link", [link] { NativeInterface::OpenURL(link.c_str()); });
    } else if (isPressable(Button::Settings)) {
        pressButton(Button::Settings, fy);
        // Settings is free again after 0.6 s, and the waits fit that: rate and music finish a move
        // at 0.7 s and start the next at 0.6 + 0.1, sound finishes at 0.8 s and starts at 0.6 +
        // 0.2.
        if (_unfolded) foldMenu();
        else unfoldMenu();
    } else if (unfolded && isPressable(Button::Rate)) {
        pressButton(Button::Rate, fx);
        gate::askGrownUp("rate", [] { NativeInterface::ShowReviewPrompt(); });
    } else if (unfolded && isPressable(Button::Music)) {
        pressButton(Button::Music, fx);
        setMusicOn(!gameState().musicOn);
        _musicButton->setTexture(gameState().musicOn ? "btn_music_on.png" : "btn_music_off.png");
    } else if (unfolded && isPressable(Button::Sound)) {
        // The click comes first, at the volume in force: switching sound on clicks silently.
        pressButton(Button::Sound, fx);
        setEffectsOn(!gameState().effectsOn);
        _soundButton->setTexture(gameState().effectsOn ? "btn_sound_on.png" : "btn_sound_off.png");
    }
    // Claiming the touch even when no button was hit lets the move and end handlers follow it.
    return true;
}

void MainScreen::onTouchMoved(Touch* touch, Event*) {
    _touchPoint = convertTouchToNodeSpace(touch);
    logDebug("Vec2(%.0f,%.0f)", _touchPoint.x, _touchPoint.y);
}

void MainScreen::onTouchEnded(Touch* touch, Event*) { _touchPoint = convertTouchToNodeSpace(touch); }

void MainScreen::unfoldMenu() {
    _unfolded = true;
    struct Row {
        Button button;
        float wait;
        Vec2 target;
    };
    const Row rows[] = {
        {Button::Rate, 0.1f, _ratePos}, {Button::Music, 0.1f, _musicPos}, {Button::Sound, 0.2f, _soundPos}};
    for (const Row& row : rows) {
        // Needed for the first unfolding only, since init hides the buttons and folding merely
        // fades them.
        sprite(row.button)->setVisible(true);
        moveButton(row.button, Sequence::create(DelayTime::create(row.wait), FadeIn::create(0.1f),
                                                EaseBackOut::create(MoveTo::create(0.5f, row.target)), nullptr));
    }
}

// The steps of unfoldMenu in reverse: the buttons slide back under the settings button first and
// fade afterwards.
void MainScreen::foldMenu() {
    _unfolded = false;
    struct Row {
        Button button;
        float wait;
    };
    const Row rows[] = {{Button::Rate, 0.1f}, {Button::Music, 0.1f}, {Button::Sound, 0.2f}};
    for (const Row& row : rows) {
        moveButton(row.button,
                   Sequence::create(DelayTime::create(row.wait), EaseBackIn::create(MoveTo::create(0.5f, _foldedPos)),
                                    FadeOut::create(0.1f), nullptr));
    }
}
