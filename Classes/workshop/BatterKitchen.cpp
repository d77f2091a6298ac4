// The batter kitchen: its build (toolbar, items, first prompt and hint), the hint hand, the stars, and
// the step machine run by the three touch handlers.
//
// Index: build (createScene, init, buildToolbar, buildItems) / hint and sounds / touch down (pick-ups)
// / touch move (drops and stirs) / touch up (missed drops) / the steps, 1 to 11.
#include "workshop/BatterKitchen.h"

#include "bridge/NativeInterface.h"
#include "shell/GameState.h"
#include "toolkit/DesignUnits.h"
#include "cakes/Cakes.h"
#include "toolkit/CustomActions.h"
#include "toolkit/LayerFactory.h"
#include "toolkit/Motion.h"
#include "toolkit/NodeHelpers.h"
#include "toolkit/SceneRoutes.h"
#include "toolkit/ScenePictures.h"
#include "toolkit/Snapshot.h"
#include "workshop/Oven.h"
#include "toolkit/Sounds.h"

#include <algorithm>
#include <initializer_list>
#include <new>

using namespace engine;

const Vec2 BatterKitchen::kParkingPoint(100000.f, 100000.f);
const Rect BatterKitchen::kPanTarget(320.f, 525.f, 150.f, 200.f);
const Rect BatterKitchen::kButterTarget(310.f, 590.f, 150.f, 200.f);
const Rect BatterKitchen::kStirArea(373.f, 740.f, 197.f, 55.f);
const Rect BatterKitchen::kEggTarget(432.f, 526.f, 400.f, 400.f);
const Rect BatterKitchen::kFlourTarget(532.f, 526.f, 200.f, 300.f);
const Rect BatterKitchen::kMixArea(309.f, 906.f, 170.f, 78.f);

namespace {

constexpr int kScreenWidth = 768; // the kitchen is two of these wide

// Design units to layer coordinates (positions and move distances alike).
Vec2 du(float x, float y) { return Vec2(designX(x), designY(y)); }

Rect duRect(const Rect& r) {
    return Rect(du(r.origin.x, r.origin.y), Size(designX(r.size.width), designY(r.size.height)));
}

// The prompts and their lengths.
constexpr const char* kGasPrompt = "Turn on the gas and allow the butter to melt.mp3";
constexpr float kGasPromptLength = 3.39f;
constexpr const char* kEggsPrompt = "Mix the eggs the batter.mp3";
constexpr float kEggsPromptLength = 2.19f;
constexpr const char* kPourPrompt = "Pour it in the moulder.mp3";
constexpr float kPourPromptLength = 1.43f;
constexpr const char* kToolEntry = "Tool Entry.mp3";
constexpr float kToolEntryLength = 0.65f;

// The hints of the steps (from, to), in design units. Each ends where its step counts, so a player who
// follows the hand completes the step.
struct Hint {
    float fromX, fromY, toX, toY;
    Vec2 from() const { return du(fromX, fromY); }
    Vec2 to() const { return du(toX, toY); }
};
constexpr Hint kKnobHint = {402.f, 538.f, 402.f, 538.f}; // blinks in place, its fingertip on the knob
constexpr Hint kToolHint = {387.f, 206.f, 381.f, 674.f}; // the pan or the butter up onto the stove
constexpr Hint kSpoonHint = {459.f, 785.f, 592.f, 790.f};
constexpr Hint kEggHint = {387.f, 225.f, 590.f, 687.f};
constexpr Hint kPourHint = {384.f, 209.f, 565.f, 833.f};
// The flour and the blender count only inside their own targets: their hands start on the tool and
// end in the middle of its target (the bag's place beside the bowl, the blender's grip above it).
struct HintStart {
    float x, y;
    Vec2 at() const { return du(x, y); }
};
constexpr HintStart kFlourHint = {387.f, 206.f};
constexpr HintStart kBlenderHint = {384.f, 209.f};     // after the flour
constexpr HintStart kBlenderMissHint = {387.f, 206.f}; // after a miss

Vec2 middleOf(const Rect& designRect) { return du(designRect.getMidX(), designRect.getMidY()); }

// A child who has done nothing useful for this long is shown the next step again.
constexpr float kNudgeSeconds = 8.0f;

// Where the blender's whisk is, for a blender hanging below the finger: the middle of its lowest
// quarter.
Vec2 whiskOf(const Node* blender) {
    const Rect box = blender->getBoundingBox();
    return Vec2(box.getMidX(), box.getMinY() + box.size.height * 0.25f);
}

uint32_t playEffect(const char* file) { return AudioEngine::playEffect(file, false, 1.0f, 0.0f, 1.0f); }

// `action` after `delay` seconds.
Sequence* after(float delay, FiniteTimeAction* action) { return Sequence::create(DelayTime::create(delay), action); }

// Places a particle emitter (null when its file is missing: nothing to place).
void place(ParticleSystemQuad* emitter, const Vec2& position) {
    if (emitter) emitter->setPosition(position);
}

// Opacity one step down, wrapping below 0 to 255.
void dimByOne(Node* node) { node->setOpacity(static_cast<uint8_t>(node->getOpacity() - 1)); }

// One growth step of the melt, in double precision from the current scale.
float grown(float scale, double by) { return static_cast<float>(static_cast<double>(scale) + by); }

} // namespace

// ---------------------------------------------------------------------------------------------------
// Build

Scene* BatterKitchen::createScene() { return sceneWith(create()); }

BatterKitchen* BatterKitchen::create() { return initialised(new (std::nothrow) BatterKitchen()); }

bool BatterKitchen::init() {
    if (!Layer::init()) return false;

    // One touch at a time; input stays off for the first second. The handlers are the kitchen's own.
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, this);
    getEventDispatcher().setEnabled(false);

    NativeInterface::GASetScreen("Tovanelle : CakeMaking");
    _cake = &chosenCake();

    if (!buildToolbar()) return false;

    runAction(after(1.0f, CallFunc::create([this] { enableTouch(); })));
    runAction(after(0.f, SoundAction::create(kGasPrompt, kGasPromptLength, 0)));

    buildItems();

    // The first hint blinks beside the gas knob until the knob is turned.
    const Vec2 knob = kKnobHint.from();
    _hintHand->setPosition(knob);
    _hintShowing = true;
    _hintHand->runAction(
        RepeatForever::create(Sequence::create(FadeIn::create(0.1f), MoveTo::create(1.0f, knob), FadeOut::create(0.1f),
                                               Place::create(knob), DelayTime::create(1.0f))));

    prepareScene(ScenePictures::Oven); // where next leads
    if (gameState().tallLayout) setScaleY(0.75f);
    return true;
}

bool BatterKitchen::buildToolbar() {
    ToolbarConfig config;
    config.onShare = [this](Ref*) { takePicture(SnapshotKind::Share); };
    config.onSave = [this](Ref*) { takePicture(SnapshotKind::Save); };
    return _toolbar.build(this, config);
}

void BatterKitchen::buildItems() {
    const Vec2 parking = kParkingPoint; // a layer point, used unchanged

    _bgLeft = createSprite(this, "cm_bg.png", du(384, 512), 0, 0);
    _bgRight = createSprite(this, "cm_bg.png", du(1152, 512), 0, 0);

    _nextButton = createSprite(this, "btn_next.png", Vec2(designX(696), designY(953) + gameState().edgeOffset), 0, 120);
    _nextButton->setVisible(false);
    _nextButton->runAction(
        RepeatForever::create(Sequence::create(ScaleTo::create(0.3f, 1.1f), ScaleTo::create(0.3f, 1.0f))));

    _stove = createSprite(this, "cm_stove.png", du(389.5f, 589), 0, 0);
    _stoveKnob = createSprite(this, "cm_stove_btn.png", du(385.5f, 549.58f), 0, 0);
    _stoveKnob->setRotation(90.f); // gas off

    _fryPan = createSprite(this, "cm_fry_pan.png", du(420, -273), 0, 10);
    _fryPanFront = createSprite(this, "cm_fry_pan_front.png", du(479, 711), 0, 100);
    _fryPanFront->setVisible(false);

    _butterDish = createSprite(this, "cm_butter_dish.png", du(420, -273), 0, 0);
    _butterPiece = createSprite(this, "cm_butter_move.png", parking, 0, 101);
    _panButter = createSprite(this, "cm_butter_melt.png", du(385.51f, 691.24f), 0, 90);
    _panButter->setScale(0.f);

    _bowl = createSprite(this, "cm_bowl.png", du(1147, 626.5f), 0, 90);
    _bowlButter = createSprite(this, "cm_butter_melt.png", du(1148.5f, 601), 0, 90);
    const Vec2 yolkAt[3] = {du(316.71f, 618.25f), du(430.71f, 604.25f), du(394.71f, 624.25f)};
    for (int i = 0; i < 3; ++i) {
        _yolks[i] = createSprite(this, "cm_egg_yolk.png", yolkAt[i], 0, 90);
        _yolks[i]->setOpacity(0);
    }
    _bowlPaste = createSprite(this, "cm_cake_paste_1.png", du(379, 626.5f), 0, 99);
    _bowlPaste->setOpacity(0);
    _bowlFront = createSprite(this, "cm_bowl_front.png", du(1147, 626.5f), 0, 100);

    _eggDish = createSprite(this, "cm_egg_dish.png", du(1153, 212), 0, 100);
    _eggs[2] = createSprite(this, "cm_egg_3.png", du(1145, 254), 0, 100);
    _eggs[1] = createSprite(this, "cm_egg_2.png", du(1195.5f, 228.5f), 0, 100);
    _eggs[0] = createSprite(this, "cm_egg_1.png", du(1134.5f, 208), 0, 100);
    // Lies over the 1st egg and is left behind by the shift, so it stays off-screen until an egg is
    // picked up.
    _eggInHand = createSprite(this, "cm_egg_move.png", du(1134.5f, 208), 0, 100);
    _brokenEgg = createSprite(this, "cm_break_egg.png", du(372, 862), 0, 100);
    _brokenEgg->setVisible(false);
    _yolkDrop = createSprite(this, "cm_egg_yolk_drop.png", du(373, 824), 0, 100);
    _yolkDrop->setVisible(false);

    _spoon = createSprite(this, "cm_spoon.png", du(918, 1162), 0, 91); // beyond the top right corner
    _hintHand = createSprite(this, "hand.png", parking, 0, 110);

    _flourBag = createSprite(this, "cm_gram_flour.png", du(389.5f, -243), 0, 100);
    _flourInHand = createSprite(this, "cm_gram_flour_move.png", parking, 0, 100);
    _flourParticle = addParticle(this, "florPartical.plist", parking, false, false, 99);
    _bowlFlour = createSprite(this, "cm_gram_flour_mix.png", du(383.5f, 617.5f), 0, 93);
    _bowlFlour->setOpacity(0);

    _blender = createSprite(this, "cm_blender.png", du(397, -271), 0, 100);
    _blenderInHand = createSprite(this, "cm_blender_move.png", parking, 0, 100);
    _blenderInHand->setAnchorPoint(Vec2(0.5f, 1.0f)); // hangs below the finger

    _pourBowl = createSprite(this, "cm_bowl_move.png", du(565, 828.5f), 0, 100);
    _pourPaste = createSprite(this, "cm_cake_paste.png", du(565, 828.5f), 0, 100);
    _pourBowlFront = createSprite(this, "cm_bowl_front_move.png", du(565, 828.5f), 0, 102);
    _pourStream = createSprite(this, "cm_cake_paste_move.png", du(473, 683.5f), 0, 102);
    for (Sprite* pouring : {_pourBowl, _pourPaste, _pourBowlFront, _pourStream}) pouring->setVisible(false);

    // The chosen cake's mould, waiting on the right half.
    const CakeSpec::MouldArt& art = _cake->mould;
    const Vec2 mouldAt = du(art.kitchenAt.x, art.kitchenAt.y);
    _mould = createSprite(this, art.mould, mouldAt, 0, 80);
    _mouldPaste = createSprite(this, art.paste, mouldAt, 0, 81);
    _mouldPaste->setOpacity(0);
    _mouldFront = createSprite(this, art.front, mouldAt, 0, 83);
}

void BatterKitchen::enableTouch() { getEventDispatcher().setEnabled(true); }

// ---------------------------------------------------------------------------------------------------
// Hint, sounds, stars and toolbar

void BatterKitchen::showHint(Vec2 from, Vec2 to) {
    _hintHand->setPosition(from);
    _hintShowing = true;
    _hintHand->runAction(
        RepeatForever::create(Sequence::create(FadeIn::create(0.1f), MoveTo::create(1.0f, to), FadeOut::create(0.1f),
                                               Place::create(from), DelayTime::create(1.0f))));
}

void BatterKitchen::hideHint() {
    unschedule("showHint");
    _hintHand->stopAllActions();
    _hintHand->setOpacity(0);
    _hintShowing = false;
}

void BatterKitchen::scheduleHint(const Vec2& from, const Vec2& to, float delay) {
    scheduleOnce([this, from, to](float) { showHint(from, to); }, delay, "showHint");
}

void BatterKitchen::scheduleEggHint(float delay) {
    // The start is taken when the hand shows: the eggs may still be sliding in when it is asked for.
    scheduleOnce([this](float) { showHint(eggHintStart(), kEggHint.to()); }, delay, "showHint");
}

Vec2 BatterKitchen::eggHintStart() const {
    // On the middle of the egg a touch there picks up (the first still on the dish): the usual start
    // lies between the 1st and the 3rd egg, at the very edge of both and on neither once the 2nd is
    // the last.
    for (const Sprite* egg : _eggs)
        if (egg->getPosition() != kParkingPoint) return egg->getPosition();
    return kEggHint.from();
}

void BatterKitchen::stopStirSound(float) {
    unschedule(&BatterKitchen::stopStirSound);
    _stirSoundPlaying = false;
    AudioEngine::stopEffect(_stirSoundId);
}

void BatterKitchen::showStars(float) {
    playEffect("particle.mp3");
    ParticleSystemQuad* stars = addParticle(this, "starParticle1.plist", du(384, 512), false, true, 9999);
    if (!stars) return;
    const Size win = Director::getInstance().getWinSize();
    stars->setScale(win.width / (win.height > win.width ? 768.f : 1024.f));
}

void BatterKitchen::takePicture(SnapshotKind kind) {
    // The picture shows the kitchen without its controls and without the pointing hand.
    SnapshotSpec spec = workshopShot(SnapshotClass::BatterKitchen, this, _toolbar);
    spec.controls.push_back(_hintHand);
    takeSnapshot(spec, kind);
}

// ---------------------------------------------------------------------------------------------------
// What the player sees

BatterKitchen::Item BatterKitchen::egg(size_t i) {
    static constexpr Item eggs[] = {Item::Egg1, Item::Egg2, Item::Egg3};
    return eggs[i < 3 ? i : 2];
}

BatterKitchen::Item BatterKitchen::yolk(size_t i) {
    static constexpr Item yolks[] = {Item::Yolk1, Item::Yolk2, Item::Yolk3};
    return yolks[i < 3 ? i : 2];
}

Node* BatterKitchen::nodeOf(Item item) const {
    switch (item) {
    case Item::BackgroundLeft: return _bgLeft;
    case Item::BackgroundRight: return _bgRight;
    case Item::NextButton: return _nextButton;
    case Item::Stove: return _stove;
    case Item::StoveKnob: return _stoveKnob;
    case Item::BurnParticle: return _burnParticle;
    case Item::FryPan: return _fryPan;
    case Item::FryPanFront: return _fryPanFront;
    case Item::ButterDish: return _butterDish;
    case Item::ButterPiece: return _butterPiece;
    case Item::PanButter: return _panButter;
    case Item::Spoon: return _spoon;
    case Item::Bowl: return _bowl;
    case Item::BowlButter: return _bowlButter;
    case Item::BowlFront: return _bowlFront;
    case Item::BowlPaste: return _bowlPaste;
    case Item::BowlFlour: return _bowlFlour;
    case Item::Yolk1: return _yolks[0];
    case Item::Yolk2: return _yolks[1];
    case Item::Yolk3: return _yolks[2];
    case Item::YolkDrop: return _yolkDrop;
    case Item::BrokenEgg: return _brokenEgg;
    case Item::EggDish: return _eggDish;
    case Item::Egg1: return _eggs[0];
    case Item::Egg2: return _eggs[1];
    case Item::Egg3: return _eggs[2];
    case Item::EggInHand: return _eggInHand;
    case Item::FlourBag: return _flourBag;
    case Item::FlourInHand: return _flourInHand;
    case Item::FlourParticle: return _flourParticle;
    case Item::Blender: return _blender;
    case Item::BlenderInHand: return _blenderInHand;
    case Item::PourBowl: return _pourBowl;
    case Item::PourBowlFront: return _pourBowlFront;
    case Item::PourPaste: return _pourPaste;
    case Item::PourStream: return _pourStream;
    case Item::Mould: return _mould;
    case Item::MouldFront: return _mouldFront;
    case Item::MouldPaste: return _mouldPaste;
    case Item::HintHand: return _hintHand;
    }
    return nullptr;
}

BatterKitchen::Look BatterKitchen::look(Item item) const {
    Look l;
    const Node* node = nodeOf(item);
    if (!node) return l;
    l.exists = true;
    l.position = node->getPosition();
    l.box = node->getBoundingBox();
    l.anchor = node->getAnchorPoint();
    l.size = node->getContentSize();
    // The four corners of its picture, taken to the screen.
    const AffineTransform t = node->getNodeToWorldTransform();
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const Vec2& c :
         {Vec2(0, 0), Vec2(l.size.width, 0), Vec2(0, l.size.height), Vec2(l.size.width, l.size.height)}) {
        const Vec2 p = t.apply(c);
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    l.onScreen = Rect(x0, y0, x1 - x0, y1 - y0);
    l.visible = node->isVisible();
    l.opacity = node->getOpacity();
    l.scale = node->getScale();
    l.rotation = node->getRotation();
    l.z = node->getLocalZOrder();
    if (const auto* sprite = dynamic_cast<const Sprite*>(node)) {
        l.picture = sprite->getFileName();
        l.hasPicture = sprite->hasTexture();
    }
    l.animating = node->getNumberOfRunningActions() > 0;
    return l;
}

// ---------------------------------------------------------------------------------------------------
// Touch helpers

bool BatterKitchen::isCovered() const { return isLayerCovered(this); }

Vec2 BatterKitchen::toLayer(const Touch* touch) const {
    const Vec2 gl = Director::getInstance().convertToGL(touch->getLocationInView());
    return convertToNodeSpace(gl);
}

bool BatterKitchen::isHit(const Node* item) const { return item->getBoundingBox().containsPoint(_touchPoint); }

Motion* BatterKitchen::motionOf(const Node* item) {
    if (item == _fryPan) return &_panMotion;
    if (item == _butterPiece) return &_butterMotion;
    if (item == _spoon) return &_spoonMotion;
    if (item == _eggInHand) return &_eggMotion;
    if (item == _flourInHand) return &_flourMotion;
    if (item == _blenderInHand) return &_blenderMotion;
    if (item == _bowl) return &_bowlMotion;
    if (item == _bowlPaste) return &_batterMotion;
    return nullptr;
}

Action* BatterKitchen::tracked(const Node* item, FiniteTimeAction* move) {
    Motion* motion = motionOf(item);
    return motion ? motion->track(move) : move;
}

bool BatterKitchen::isMoving(const Node* item) {
    const Motion* motion = motionOf(item);
    return motion && motion->isMoving();
}

// The drop targets also take the drawn area of what they stand for: a child lets go over the middle of
// the stove, the pan or the bowl, not over the rectangles beside them.
bool BatterKitchen::isOverStove(const Vec2& p) const {
    // The pan's place on the stove: where the placed pan and its rim are drawn.
    return duRect(kPanTarget).containsPoint(p) || _fryPanFront->getBoundingBox().containsPoint(p);
}

bool BatterKitchen::isOverPan(const Vec2& p) const {
    return _panState == ToolState::Placed &&
           (duRect(kButterTarget).containsPoint(p) || _fryPan->getBoundingBox().containsPoint(p));
}

bool BatterKitchen::isOverBowl(const Vec2& p) const { return _bowl->getBoundingBox().containsPoint(p); }

BatterKitchen::ToolState BatterKitchen::stateOf(Item tool) const {
    switch (tool) {
    case Item::FryPan: return _panState;
    case Item::ButterDish: return _butterState;
    case Item::Spoon: return _spoonState;
    case Item::Egg1: return _eggStates[0];
    case Item::Egg2: return _eggStates[1];
    case Item::Egg3: return _eggStates[2];
    case Item::FlourBag: return _flourState;
    case Item::Blender: return _blenderState;
    case Item::Bowl: return _bowlState;
    default: return ToolState::Idle;
    }
}

void BatterKitchen::pickUp(const Node* item) {
    playClick();
    hideHint();
    _dragHome = item->getPosition();
}

void BatterKitchen::returnCarried(Node* carried) {
    carried->runAction(
        tracked(carried, Sequence::create(MoveTo::create(0.5f, _dragHome), Place::create(kParkingPoint))));
}

// ---------------------------------------------------------------------------------------------------
// Touch down: the next button, the knob, and the pick-ups

bool BatterKitchen::onTouchBegan(Touch* touch, Event*) {
    _touchPoint = toLayer(touch);
    if (isCovered()) return false;

    if (_nextButton->isVisible() && isHit(_nextButton)) toTheOven(); // the later checks still run

    if (isHit(_stoveKnob) && !_gasOn) {
        playClick();
        hideHint();
        gasOn();
    }

    if (isHit(_fryPan) && !isMoving(_fryPan) && _panState != ToolState::Placed) {
        pickUp(_fryPan);
        _panState = ToolState::Held;
        _fryPan->setPosition(_touchPoint);
    }

    if (isHit(_butterDish) && !isMoving(_butterPiece)) {
        pickUp(_butterDish);
        _butterState = ToolState::Held;
        _butterDish->setTexture("cm_butter_dish_empty.png");
        _butterPiece->setPosition(_touchPoint);
    }

    if (isHit(_spoon) && !isMoving(_spoon)) {
        pickUp(_spoon);
        _spoonState = ToolState::Held;
    }

    if (!isMoving(_eggInHand)) {
        for (size_t i = 0; i < _eggs.size(); ++i) {
            Sprite* egg = _eggs[i];
            if (!isHit(egg)) continue;
            pickUp(egg);
            _eggInHand->setPosition(_touchPoint);
            _eggInHand->setTexture("cm_egg_move.png");
            _yolkDrop->setPosition(du(373, 824));
            _eggStates[i] = ToolState::Held;
            egg->setVisible(false);
            return true;
        }
    }

    if (isHit(_flourBag) && !isMoving(_flourInHand)) {
        pickUp(_flourBag);
        _flourInHand->setPosition(_touchPoint);
        _flourBag->setVisible(false);
        _flourState = ToolState::Held;
    }

    if (isHit(_blender) && !isMoving(_blenderInHand)) {
        pickUp(_blender);
        _blenderInHand->setPosition(_touchPoint);
        _blender->setVisible(false);
        _blenderState = ToolState::Held;
    }

    if (isHit(_bowl) && !isMoving(_bowl) && _bowlState == ToolState::Placed) {
        pickUp(_bowl);
        for (Sprite* part : {_bowl, _bowlFront, _bowlPaste}) part->setPosition(_touchPoint);
        _bowlState = ToolState::Held;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Touch move: the held item follows the finger; drops and stirs complete here

void BatterKitchen::onTouchMoved(Touch* touch, Event*) {
    _touchPoint = toLayer(touch);
    if (isCovered()) return;

    if (_panState == ToolState::Held) {
        _fryPan->setPosition(_touchPoint);
        if (isOverStove(_fryPan->getPosition())) panPlaced();
    }

    if (_butterState == ToolState::Held) {
        _butterPiece->setPosition(_touchPoint);
        if (isOverPan(_butterPiece->getPosition())) butterIn();
    }

    if (_spoonState == ToolState::Held) {
        _spoon->setPosition(_touchPoint);
        stir();
    }

    for (size_t i = 0; i < _eggs.size(); ++i) {
        if (_eggStates[i] != ToolState::Held) continue;
        _eggInHand->setPosition(_touchPoint);
        if (duRect(kEggTarget).containsPoint(_eggInHand->getPosition()) || isOverBowl(_eggInHand->getPosition()))
            eggBroken(i);
    }

    if (_flourState == ToolState::Held) {
        _flourInHand->setPosition(_touchPoint);
        if (duRect(kFlourTarget).containsPoint(_flourInHand->getPosition()) || isOverBowl(_flourInHand->getPosition()))
            flourIn();
    }

    if (_blenderState == ToolState::Held) {
        _blenderInHand->setPosition(_touchPoint);
        mix();
    }

    if (_bowlState == ToolState::Held) {
        for (Sprite* part : {_bowl, _bowlFront, _bowlPaste}) part->setPosition(_touchPoint);
        if (_bowl->getBoundingBox().intersectsRect(_pourBowl->getBoundingBox()) ||
            _mould->getBoundingBox().containsPoint(_bowl->getPosition()))
            pour();
    }
}

// ---------------------------------------------------------------------------------------------------
// Touch up: a tool still held was dropped outside its target and goes back

void BatterKitchen::onTouchEnded(Touch* touch, Event*) {
    _touchPoint = toLayer(touch);
    logDebug("Vec2(%.0f,%.0f)", _touchPoint.x, _touchPoint.y);
    if (isCovered()) return;

    if (_panState == ToolState::Held) {
        _panState = ToolState::Idle;
        _fryPan->runAction(tracked(_fryPan, MoveTo::create(0.5f, _dragHome)));
        scheduleHint(kToolHint.from(), kToolHint.to(), 0.5f);
    }

    if (_butterState == ToolState::Held) {
        _butterState = ToolState::Idle;
        returnCarried(_butterPiece);
        _butterDish->runAction(after(0.5f, ImageChange::create("cm_butter_dish.png", 0.f)));
        scheduleHint(kToolHint.from(), kToolHint.to(), 0.5f);
    }

    for (size_t i = 0; i < _eggs.size(); ++i) {
        if (_eggStates[i] != ToolState::Held) continue;
        _eggStates[i] = ToolState::Idle;
        returnCarried(_eggInHand);
        _eggs[i]->runAction(after(0.5f, Show::create()));
        scheduleEggHint(0.5f);
    }

    if (_flourState == ToolState::Held) {
        _flourState = ToolState::Idle;
        returnCarried(_flourInHand);
        _flourBag->runAction(after(0.5f, Show::create()));
        scheduleHint(kFlourHint.at(), middleOf(kFlourTarget), 0.5f);
    }

    if (_blenderState == ToolState::Held) {
        _blenderInHand->setLocalZOrder(101);
        _blenderState = ToolState::Idle;
        returnCarried(_blenderInHand);
        _blender->runAction(after(0.5f, Show::create()));
        scheduleHint(kBlenderMissHint.at(), middleOf(kMixArea), 0.5f);
    }

    if (_bowlState == ToolState::Held) {
        // Missed the mould: back to its place, still ready to pour; the hint only for a child who waits.
        _bowlState = ToolState::Placed;
        for (Sprite* part : {_bowl, _bowlFront, _bowlPaste})
            part->runAction(tracked(part, MoveTo::create(0.5f, _dragHome)));
        scheduleHint(kPourHint.from(), kPourHint.to(), kNudgeSeconds);
    }

    // The spoon stays where it is let go; a child who stops stirring half-way is shown the stirring
    // again.
    if (_spoonState == ToolState::Held) scheduleHint(kSpoonHint.from(), kSpoonHint.to(), kNudgeSeconds);
}

// ---------------------------------------------------------------------------------------------------
// The steps. Times in the comments are seconds after the gesture that completes the step.

// Step 1: the knob turns, the flame lights and the pan slides up from below.
void BatterKitchen::gasOn() {
    _gasOn = true;
    _stoveKnob->runAction(RotateTo::create(0.2f, 0.f));
    _burnParticle = addParticle(this, "burnpartical.plist", du(384, 635), false, false, 2);
    playEffect(kToolEntry);
    _fryPan->runAction(tracked(_fryPan, EaseBackOut::create(MoveBy::create(0.5f, du(0, 500)))));
    scheduleHint(kToolHint.from(), kToolHint.to(), 0.5f);
}

// Step 2: the pan settles on the stove; at 0.5 its rim shows and the butter dish slides up.
void BatterKitchen::panPlaced() {
    _panState = ToolState::Placed;
    _fryPan->runAction(tracked(_fryPan, EaseSineOut::create(MoveTo::create(0.5f, du(479, 711)))));
    _fryPanFront->runAction(after(0.5f, Show::create()));
    runAction(after(0.5f, SoundAction::create(kToolEntry, kToolEntryLength, 0)));
    _butterDish->runAction(after(0.5f, EaseBackOut::create(MoveBy::create(0.5f, du(0, 500)))));
    scheduleHint(kToolHint.from(), kToolHint.to(), 1.0f);
}

// Step 3: the butter drops into the pan behind its rim; at 0.5 the spoon comes in from the top right
// and the dish leaves.
void BatterKitchen::butterIn() {
    playEffect("add_butter.mp3");
    _butterState = ToolState::Idle;
    _butterPiece->runAction(
        tracked(_butterPiece,
                Sequence::create(EaseSineOut::create(MoveTo::create(0.5f, du(383.5f, 706))), ZorderLocal::create(90))));
    _spoon->runAction(tracked(_spoon, after(0.5f, MoveBy::create(0.5f, du(-400, -400)))));
    _butterDish->runAction(after(0.5f, EaseBackOut::create(MoveBy::create(0.5f, du(0, -500)))));
    scheduleHint(kSpoonHint.from(), kSpoonHint.to(), 1.0f);
}

// Step 4: one unit of melting per move inside the stirring area. The butter grows from scale 0 in
// steps of 0.01; the move after the one that lifts it over 1.0 (the 102nd) completes the melt.
void BatterKitchen::stir() {
    if (!duRect(kStirArea).containsPoint(_touchPoint) && !isOverPan(_touchPoint)) {
        _spoon->setLocalZOrder(101); // in front of everything in the pan
        return;
    }
    _spoon->setLocalZOrder(91); // between the butter and the pan's rim
    if (!isMoving(_butterPiece))
        _butterPiece->runAction(
            tracked(_butterPiece, Sequence::create(MoveBy::create(0.2f, du(-10, 0)), MoveBy::create(0.2f, du(10, 0)))));
    if (_meltScale < 1.0f) {
        _meltScale = grown(_meltScale, 0.01);
        _pieceScale = grown(_pieceScale, -0.01);
        _panButter->setScale(_meltScale);
        _butterPiece->setScale(_pieceScale);
        if (!_stirSoundPlaying) {
            // The sizzle plays in stretches of 4.02 s while the player keeps stirring.
            _stirSoundPlaying = true;
            _stirSoundId = playEffect("butter_fry.mp3");
            scheduleOnce(&BatterKitchen::stopStirSound, 4.02f);
        }
    } else {
        butterMelted();
    }
}

// Step 5: the sizzle stops, the spoon leaves at 0.5, the flame goes out, and at 1.0 the kitchen
// shifts one screen to the left, bringing the bowl and the eggs into view.
void BatterKitchen::butterMelted() {
    stopStirSound();
    _spoonState = ToolState::Idle;
    _spoon->runAction(tracked(_spoon, after(0.5f, MoveBy::create(0.5f, du(500, 500)))));
    place(_burnParticle, kParkingPoint);
    // The piece has shrunk past nothing (its scale ends a step below 0): parked, its wiggle stopped,
    // it leaves no speck where it melted, which the bowl takes once the kitchen has shifted.
    _butterPiece->stopAllActions();
    _butterPiece->setPosition(kParkingPoint);
    const Vec2 shift = du(-kScreenWidth, 0);
    for (Node* item :
         std::initializer_list<Node*>{_bgLeft, _fryPan, _fryPanFront, _stove, _stoveKnob, _panButter, _bgRight, _bowl,
                                      _bowlButter, _bowlFront, _eggDish, _eggs[0], _eggs[1], _eggs[2]})
        item->runAction(tracked(item, after(1.0f, MoveBy::create(0.5f, shift))));
    scheduleEggHint(1.5f);
    runAction(after(1.5f, SoundAction::create(kEggsPrompt, kEggsPromptLength, 0)));
}

// Step 6: egg i flies to the bowl's rim, cracks, and its yolk drops in:
//   0    the egg in hand swings over the bowl (0.5), cracks, waits 0.3, drops to the shell's place (0.5)
//   0.5  crack sound (0.77), then after 0.3 the fall sound (0.56)
//   1.3  the broken shell shows for 1.0; the yolk falls (0.5)
//   1.8  yolk i fades in (0.05)
// After the third egg, at 2.3 the egg dish leaves and the flour bag slides up; no hint until a miss.
void BatterKitchen::eggBroken(size_t i) {
    _eggStates[i] = ToolState::Idle;
    // An egg caught while the kitchen slides would be carried back onto the dish by its shift.
    _eggs[i]->stopAllActions();
    _eggs[i]->setPosition(kParkingPoint);
    _eggInHand->runAction(
        tracked(_eggInHand, Sequence::create(EaseBackInOut::create(MoveTo::create(0.5f, du(583, 699))),
                                             ImageChange::create("cm_egg_move_crack.png", 0.f), DelayTime::create(0.3f),
                                             MoveTo::create(0.5f, du(372, 862)), Place::create(kParkingPoint))));
    runAction(Sequence::create(DelayTime::create(0.5f), SoundAction::create("egg_broke.mp3", 0.77f, 0),
                               DelayTime::create(0.3f), SoundAction::create("egg_fall.mp3", 0.56f, 0)));
    _brokenEgg->runAction(
        Sequence::create(DelayTime::create(1.3f), Show::create(), DelayTime::create(1.0f), Hide::create()));
    _yolkDrop->runAction(
        Sequence::create(DelayTime::create(1.3f), Show::create(), MoveTo::create(0.5f, du(374, 655)), Hide::create()));
    _yolks[i]->runAction(after(1.8f, FadeIn::create(0.05f)));

    ++_eggsBroken;
    if (_eggsBroken == 3) {
        runAction(after(2.3f, SoundAction::create(kToolEntry, kToolEntryLength, 0)));
        _eggDish->runAction(after(2.3f, EaseBackOut::create(MoveBy::create(0.5f, du(0, -500)))));
        _flourBag->runAction(after(2.3f, EaseBackOut::create(MoveBy::create(0.5f, du(0, 500)))));
        // The bag comes in without a word; a child who waits is shown where it goes.
        scheduleHint(kFlourHint.at(), middleOf(kFlourTarget), kNudgeSeconds);
    } else {
        scheduleEggHint(1.8f);
    }
}

// Step 7: the flour is poured:
//   0    the bag in hand tips over the bowl (0.5), pours for 2.0, goes back to the bag's place (0.5)
//   0.5  flour dust over the bowl until 2.5; the pouring sound (2.0); the flour heap fades in (2.0)
//   3.0  the bag shows again
//   3.5  the bag leaves and the blender slides up
void BatterKitchen::flourIn() {
    _flourState = ToolState::Idle;
    _flourInHand->runAction(
        tracked(_flourInHand,
                Sequence::create(EaseSineOut::create(MoveTo::create(0.5f, du(585, 769.5f))), DelayTime::create(2.0f),
                                 MoveTo::create(0.5f, _flourBag->getPosition()), Place::create(kParkingPoint))));
    if (_flourParticle)
        _flourParticle->runAction(Sequence::create(DelayTime::create(0.5f), Place::create(du(481, 702)),
                                                   DelayTime::create(2.0f), Place::create(kParkingPoint)));
    runAction(after(0.5f, SoundAction::create("flour_3sec.mp3", 2.0f, 0)));
    _bowlFlour->runAction(after(0.5f, FadeIn::create(2.0f)));
    _flourBag->runAction(Sequence::create(DelayTime::create(3.0f), Show::create(), DelayTime::create(0.5f),
                                          EaseBackOut::create(MoveBy::create(0.5f, du(0, -500)))));
    runAction(after(3.5f, SoundAction::create(kToolEntry, kToolEntryLength, 0)));
    _blender->runAction(after(3.5f, EaseBackOut::create(MoveBy::create(0.5f, du(0, 500)))));
    scheduleHint(kBlenderHint.at(), middleOf(kMixArea), 4.3f);
}

// Step 8: one unit of mixing per move inside the mixing area: every ingredient one step more
// transparent, the batter one step more opaque. The move after the 255th completes the mix. The
// progress is the kitchen's own count, so it survives putting the blender down.
void BatterKitchen::mix() {
    if (!duRect(kMixArea).containsPoint(_touchPoint) && !isOverBowl(whiskOf(_blenderInHand))) {
        _blenderInHand->setLocalZOrder(101);
        return;
    }
    _blenderInHand->setLocalZOrder(99); // behind the bowl's rim
    if (_mixProgress >= kMixMoves) {
        batterMixed();
        return;
    }
    if (!_stirSoundPlaying) {
        _stirSoundPlaying = true;
        _stirSoundId = playEffect("mixing.mp3");
        scheduleOnce(&BatterKitchen::stopStirSound, 1.68f);
    }
    for (Node* ingredient : {_bowlButter, _yolks[0], _yolks[1], _yolks[2], _bowlFlour}) dimByOne(ingredient);
    ++_mixProgress;
    _bowlPaste->setOpacity(static_cast<uint8_t>(_mixProgress)); // fully opaque when mixed
    if (!isMoving(_bowlPaste)) // the batter flickers between its two frames while it is mixed
        _bowlPaste->runAction(tracked(_bowlPaste, Sequence::create(ImageChange::create("cm_cake_paste_1.png", 0.1f),
                                                                   ImageChange::create("cm_cake_paste_2.png", 0.1f))));
}

// Step 9: the blender is put away; at 1.0 the bowl shrinks down to the pouring place (ready at 2.0),
// at 1.5 the mould slides into the middle, at 2.0 the pouring prompt.
void BatterKitchen::batterMixed() {
    _batterMixed = true;
    _blenderState = ToolState::Idle;
    _blender->setPosition(kParkingPoint);
    _blenderInHand->setPosition(kParkingPoint);
    const Vec2 pourPlace = du(384.01f, 255.15f);
    auto moveDown = [&pourPlace] { return Spawn::create(MoveTo::create(1.0f, pourPlace), ScaleTo::create(1.0f, 0.7f)); };
    _bowl->runAction(tracked(_bowl, Sequence::create(DelayTime::create(1.0f), moveDown(),
                                                     CallFunc::create([this] { _bowlState = ToolState::Placed; }))));
    _bowlFront->runAction(after(1.0f, moveDown()));
    _bowlPaste->runAction(tracked(_bowlPaste, after(1.0f, moveDown())));
    for (Sprite* part : {_mould, _mouldPaste, _mouldFront})
        part->runAction(after(1.5f, MoveBy::create(0.5f, du(-kScreenWidth, 0))));
    runAction(after(2.0f, SoundAction::create(kPourPrompt, kPourPromptLength, 0)));
    scheduleHint(kPourHint.from(), kPourHint.to(), 2.2f);
}

// Step 10: the batter is poured into the mould:
//   0    the bowl gives way to the tilted bowl (until 3.2), the mould's rim comes in front
//   0.2  the stream shows (fades out from 3.0), the pouring sound (3.0), the mould fills (3.0)
//   3.2  the bowl is back, and returns to where it was picked up (0.5)
//   4.0  the next button and the stars
void BatterKitchen::pour() {
    _bowlState = ToolState::Idle;
    _bowlPaste->setPosition(kParkingPoint);
    _mouldFront->runAction(Sequence::create(ZorderLocal::create(105), DelayTime::create(3.2f), ZorderLocal::create(83)));
    for (Sprite* part : {_bowl, _bowlFront})
        part->runAction(tracked(part, Sequence::create(Hide::create(), DelayTime::create(3.2f), Show::create(),
                                                       MoveTo::create(0.5f, _dragHome))));
    for (Sprite* part : {_pourBowl, _pourBowlFront})
        part->runAction(Sequence::create(Show::create(), DelayTime::create(3.2f), Hide::create()));
    _pourPaste->runAction(
        Sequence::create(Show::create(), DelayTime::create(0.2f), FadeOut::create(3.0f), Hide::create()));
    _pourStream->runAction(Sequence::create(DelayTime::create(0.2f), Show::create(), DelayTime::create(2.8f),
                                            FadeOut::create(0.2f), Hide::create()));
    runAction(after(0.2f, SoundAction::create("pour_fall.mp3", 3.0f, 0)));
    _mouldPaste->runAction(after(0.2f, FadeIn::create(3.0f)));
    _nextButton->runAction(after(4.0f, Show::create()));
    scheduleOnce(&BatterKitchen::showStars, 4.0f);
    // The next button only pulses; a child who waits is shown it.
    scheduleHint(_nextButton->getPosition() + du(-60, -90), _nextButton->getPosition(), kNudgeSeconds);
}

// Step 11: on to the oven, at once.
void BatterKitchen::toTheOven() {
    playClick();
    leaveSceneByButton(); // the oven's build switches input on again
    Director::getInstance().replaceScene(Oven::createScene());
}
