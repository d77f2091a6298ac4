/*
 * Builds a horizontal strip of cakes from the catalogue and turns a tap into a scroll, a chosen
 * cake or the more-games link. Each motion run on a cake goes through moveCake, whose per-cake
 * counts tell onTouchBegan what may be tapped; scroll and chooseCake raise those counts at once. A
 * choice is written to the game state before the kitchen's pictures are prepared, then input stays
 * off while the voice plays and goToKitchen replaces the scene.
 */
#include "workshop/CakeSelection.h"

#include "bridge/NativeInterface.h"
#include "front/MainScreen.h"
#include "gate/GrownUpsGate.h"
#include "shell/GameState.h"
#include "toolkit/DesignUnits.h"
#include "cakes/Cakes.h"
#include "toolkit/CustomActions.h"
#include "toolkit/LayerFactory.h"
#include "toolkit/NodeHelpers.h"
#include "toolkit/SceneRoutes.h"
#include "toolkit/Snapshot.h"
#include "toolkit/ScenePictures.h"
#include "workshop/BatterKitchen.h"
#include "toolkit/Sounds.h"

#include <new>

using namespace engine;

namespace {

constexpr float kScrollTime = 0.5f;
constexpr float kScrollBusyTime = 1.1f;
// Longer than kScrollTime, so the bounce starts 0.1 s after the strip has stopped.
constexpr float kBounceWait = 0.6f;
constexpr float kBounceStep = 0.15f;

// The more-games button's idle wobble; its wait is drawn once, in [3, 5) s.
ActionInterval* moreButtonIdle(float factor) {
    const float wait = 3.0f + 2.0f * static_cast<float>(static_cast<double>(randomU32()) / 4294967296.0);
    // The two skews cancel out, so the button does not drift over the repeats, and the last
    // ScaleTo returns it to `factor`. One round lasts the drawn wait plus 1 s.
    return RepeatForever::create(Sequence::create(SkewBy::create(0.4f, 0.f, 2.f), SkewBy::create(0.4f, 0.f, -2.f),
                                                  DelayTime::create(wait), ScaleTo::create(0.1f, 1.15f * factor),
                                                  ScaleTo::create(0.1f, 1.0f * factor)));
}

// The jelly bounce of the cake that scrolls into view.
ActionInterval* jellyBounce() {
    // Takes 0.6 + 5 × 0.15 = 1.35 s, so the cake scrolled into view stays busy 0.25 s longer than
    // the others, which are free after kScrollBusyTime.
    return Sequence::create(DelayTime::create(kBounceWait), ScaleTo::create(kBounceStep, 1.1f),
                            ScaleTo::create(kBounceStep, 1.0f, 1.1f), ScaleTo::create(kBounceStep, 1.1f, 1.0f),
                            ScaleTo::create(kBounceStep, 1.0f, 1.1f), ScaleTo::create(kBounceStep, 1.0f));
}

} // namespace

Scene* CakeSelection::createScene() { return sceneWith(create()); }

CakeSelection* CakeSelection::create() { return initialised(new (std::nothrow) CakeSelection()); }

bool CakeSelection::init() {
    // 1. The layer; the screen name.
    if (!Layer::init()) return false;
    NativeInterface::GASetScreen("Tovanelle : CakeSelection");
    _page = 1;

    // 2. Music.
    AudioEngine::stopBackgroundMusic();
    AudioEngine::playBackgroundMusic("Level Screen.mp3", true);

    // 3. Touches; the way in switched input off, this build switches it on.
    listenToTouches(this, &CakeSelection::onTouchBegan, nullptr, &CakeSelection::onTouchEnded);
    getEventDispatcher().setEnabled(true);

    // 4. The toolbar (plain variant; home leads to the main menu).
    ToolbarConfig config = toolbarFor(this, &CakeSelection::onSharePressed, &CakeSelection::onSavePressed);
    config.homeButton = true;
    // A function rather than a scene, so the main menu is built only when the toolbar calls for
    // it.
    config.mapTarget = [] { return MainScreen::createScene(); };
    if (!_toolbar.build(this, config)) return false;

    // 5. Background, cakes, arrows, name buttons, more games.
    _background = createSprite(this, "cd_bg.png", Vec2(384.f, 512.f), 0, 0);
    const std::vector<CakeSpec>& catalogue = cakeCatalogue();
    for (const CakeSpec& cake : catalogue)
        _cakes.push_back(createSprite(this, cake.selection.image, cake.selection.at, 0, 0));
    // One count per cake, made after the sprites: moveCake indexes both lists without a range
    // check.
    _cakeMoves.assign(_cakes.size(), 0);
    _nextButton = createSprite(this, "btn_next.png", Vec2(700.f, 417.5f + gameState().edgeOffset), 0, 10);
    _backButton = createSprite(this, "btn_back.png", Vec2(68.f, 417.5f + gameState().edgeOffset), 0, 10);
    showArrows();
    _toolbar.addPreviewNode(_nextButton);
    _toolbar.addPreviewNode(_backButton);
    for (const CakeSpec& cake : catalogue)
        _nameButtons.push_back(createSprite(this, cake.selection.nameButton, cake.selection.nameButtonAt, 0, 0));
    const float fy = designY(1);
    _moreButton = createSprite(this, "btn_more.png", Vec2(designX(713.5f), designY(969.f + gameState().edgeOffset)), 0,
                               2);
    // The resting scale is designY(1), not 1, which is why the wobble and the press squeeze both
    // multiply their scales by it.
    _moreButton->setScale(fy);
    _moreButton->runAction(moreButtonIdle(fy));

    // 6. The tall-screen squeeze.
    if (gameState().tallLayout) setScaleY(0.75f);
    return true;
}

// Compares a point in this layer's space with a box in the node's parent space, so it holds only
// for direct children of the layer. _touchPoint must be set first.
bool CakeSelection::contains(const Node* node) const { return node->getBoundingBox().containsPoint(_touchPoint); }

// A count rather than a flag, because motions overlap. In a scroll the incoming cake goes to 3,
// then drops to 2 at 0.5 s, 1 at 1.1 s and 0 at 1.35 s. The decrement is the last step of the
// sequence, so stopping a cake's actions early would leave it busy for good.
void CakeSelection::moveCake(size_t index, FiniteTimeAction* motion) {
    ++_cakeMoves[index];
    _cakes[index]->runAction(Sequence::create(motion, CallFunc::create([this, index] { --_cakeMoves[index]; })));
}

bool CakeSelection::onTouchBegan(Touch* touch, Event*) {
    _touchPoint = convertTouchToNodeSpace(touch);
    // The saved notice covers the scene: what lies under it cannot be tapped.
    if (isLayerCovered(this)) return true;

    // 1. More games, when only its wobble runs.
    if (contains(_moreButton) && !_morePressed) {
        playClick();
        const float fy = designY(1);
        // Bars a second press for the 0.6 s of the squeeze; meanwhile a tap here falls through to
        // the checks below.
        _morePressed = true;
        _moreButton->runAction(Sequence::create(ScaleTo::create(0.3f, 0.9f * fy), ScaleTo::create(0.3f, fy),
                                                CallFunc::create([this] { _morePressed = false; })));
        const std::string link = moreGamesLink();
        // The link is captured by value, since the callback may run after this method has
        // returned.
        gate::askGrownUp("link", [link] { NativeInterface::OpenURL(link.c_str()); });
        return true;
    }
    if (_cakes.empty()) return true;
    // 2. and 3. The arrows, when on and the strip is at rest (the first cake idle).
    if (contains(_nextButton) && _nextArrowOn && isCakeAtRest(0)) scroll(+1);
    // If the next arrow has just scrolled, cake 0 is already busy, so one tap cannot scroll both
    // ways. For the same reason the loops below cannot choose a cake lying under an arrow.
    if (contains(_backButton) && _backArrowOn && isCakeAtRest(0)) scroll(-1);
    // 4. The cakes.
    for (size_t i = 0; i < _cakes.size(); ++i)
        if (contains(_cakes[i]) && isCakeAtRest(i)) chooseCake(i, _cakes[i]);
    // 5. The name buttons, each as busy as its cake.
    for (size_t i = 0; i < _nameButtons.size(); ++i)
        if (contains(_nameButtons[i]) && isCakeAtRest(i)) chooseCake(i, _nameButtons[i]);
    return true;
}

void CakeSelection::onTouchEnded(Touch* touch, Event*) {
    _touchPoint = convertTouchToNodeSpace(touch);
    logDebug("Vec2(%.0f,%.0f)", _touchPoint.x, _touchPoint.y);
}

void CakeSelection::scroll(int direction) {
    _page += direction;
    // Moving forward shifts everything by -768: the second cake goes from x 1154 to 386, where the
    // first one stood.
    const Vec2 step(-kPageWidth * static_cast<float>(direction), 0.f);
    for (size_t i = 0; i < _cakes.size(); ++i) {
        // Runs beside the 0.5 s move and holds the cake busy until 1.1 s, so a quick second tap
        // cannot start another scroll.
        moveCake(i, DelayTime::create(kScrollBusyTime));
        moveCake(i, MoveBy::create(kScrollTime, step));
        _nameButtons[i]->runAction(MoveBy::create(kScrollTime, step));
        // Pages count from 1 and cakes from 0: page 2 is cake 1.
        if (static_cast<int32_t>(i) + 1 == _page) {
            playClick();
            moveCake(i, jellyBounce());
        }
    }
    if (direction > 0) {
        if (_page == static_cast<int32_t>(_cakes.size())) _nextArrowOn = false;
        else _backArrowOn = true;
    } else {
        if (_page == 1) _backArrowOn = false;
        else _nextArrowOn = true;
    }
    showArrows();
}

void CakeSelection::showArrows() {
    // A clear arrow keeps its place and its box, so onTouchBegan has to test the switch as well as
    // the touch.
    _nextButton->setOpacity(_nextArrowOn ? 255 : 0);
    _backButton->setOpacity(_backArrowOn ? 255 : 0);
}

void CakeSelection::chooseCake(size_t index, Node* pulsed) {
    const bool byNameButton = pulsed != _cakes[index];
    if (byNameButton) playClick();
    // The sprites were made in catalogue order, so `index` fits only while the catalogue is not
    // replaced during this layer's life.
    const CakeSpec& cake = cakeCatalogue()[index];
    // Must come before prepareScene, which is to prepare the pictures of this cake and not of the
    // one chosen before.
    gameState().cake = cake.kind;
    prepareScene(ScenePictures::Kitchen); // this cake's, while its name is spoken
    if (byNameButton) pulseOnce(pulsed);
    else moveCake(index, pulse()); // the cake is busy while it pulses
    // Keeps further taps from choosing again while the voice plays. In this class only init()
    // switches input on.
    getEventDispatcher().setEnabled(false);
    if (!byNameButton) playClick();
    runAction(Sequence::create(SoundAction::create(cake.selection.voice, cake.selection.voiceSeconds, 0),
                               CallFunc::create([this] { goToKitchen(); })));
}

void CakeSelection::goToKitchen() {
    TextureCache& cache = TextureCache::getInstance();
    cache.removeAllTextures();
    cache.removeUnusedTextures();
    Director::getInstance().replaceScene(TransitionFade::create(kSceneFadeSeconds, BatterKitchen::createScene()));
}

void CakeSelection::takePicture(SnapshotKind kind) {
    SnapshotSpec spec = workshopShot(SnapshotClass::CakeSelection, this, _toolbar);
    spec.controls.push_back(_nextButton);
    spec.controls.push_back(_backButton);
    takeSnapshot(spec, kind);
}

void CakeSelection::onSharePressed(Ref*) { takePicture(SnapshotKind::Share); }

void CakeSelection::onSavePressed(Ref*) { takePicture(SnapshotKind::Save); }
