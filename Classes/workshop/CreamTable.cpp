// The cream-and-decoratives table.
//
// Index: build (createScene, init, toolbar, cake, category menu, panel) / the panel's buttons and
// thumbnails / applying (applyItem, sparkleAt) / per-frame check and stars / touches on placed
// decoratives / next, renderDecorPicture / goToStickerTable.
#include "workshop/CreamTable.h"

#include "bridge/NativeInterface.h"
#include "shell/GameState.h"
#include "toolkit/DesignUnits.h"
#include "toolkit/CustomActions.h"
#include "toolkit/LayerFactory.h"
#include "toolkit/MaskedPicture.h"
#include "toolkit/NodeHelpers.h"
#include "toolkit/ScenePictures.h"
#include "toolkit/Snapshot.h"
#include "cakes/Cakes.h"
#include "workshop/StickerTable.h"
#include "toolkit/Sounds.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

using namespace engine;

namespace {

// Design units to layer coordinates.
Vec2 du(float x, float y) { return Vec2(designX(x), designY(y)); }

// The number given fills the %d, so kCreamThumb(3) names thumb_cream_3.png. Items count from 1.
const NumberedFile kCreamThumb("thumb_cream_%d.png");
const NumberedFile kDecorative("cake_decorative_%d.png");
const NumberedFile kDecorativeThumb("thumb_cake_decorative_%d.png");

uint32_t playEffect(const char* file) { return AudioEngine::playEffect(file, false, 1.0f, 0.0f, 1.0f); }

constexpr const char* kOpeningPrompt = "Let us now stuff and decorate it with cream.mp3";
constexpr float kOpeningPromptLength = 4.15f;
constexpr const char* kApplySound = "particle.mp3";

// Seconds from the first counted tap within which the third must come, or resetTapCount starts the
// count over.
constexpr float kTapWindow = 0.4f;
constexpr float kDragLift = 60.f;            // a dragged decorative floats this far above the finger
constexpr uint8_t kNextPressedOpacity = 250; // the pressed next button dims a little
// The piping tool is never hidden. It waits at a point far outside the screen before its first
// cream, and at another after each finished one.
const Vec2 kToolParking(50000.f, -48976.f);
const Vec2 kToolParkedAfterCream(50000.f, 50000.f);

// What each category plays when it opens, and the strip's width for it (in strip windows).
constexpr const char* kCreamPrompt = "Garnish it with a yummy cream.mp3";
constexpr const char* kPatternPrompt = "Make your favourite design on it.mp3";
constexpr const char* kDecorPrompt = "Stuff it with the fruits  decoratives.mp3";
// The patterns have no constant here: their strip's width comes from the cake's catalogue entry,
// as their number differs from cake to cake.
constexpr float kCreamStripWidth = 7.f;
constexpr float kDecorStripWidth = 29.5f;
constexpr float kFirstStripWidth = 8.f;
constexpr int kIdleHintZ = 210;       // over the strip
// Tag = this base plus the decorative's number, so the third one placed gets 10002. Numbers are
// not reused after a removal, so tags stay unique.
constexpr int kFirstDecorTag = 10000; // the placed decoratives' names in the tree, in the order placed

// A node's place in `layer`'s space.
Vec2 inLayer(const Layer* layer, const Node* node) {
    // A node's position is in its parent's space, so the way leads through the world. The node
    // must already have a parent.
    return layer->convertToNodeSpace(node->getParent()->convertToWorldSpace(node->getPosition()));
}

} // namespace

// Zero until init has asked for the chosen cake.
int CreamTable::patternCount() const { return _cake ? _cake->creamTable.patternCount : 0; }

const Sprite* CreamTable::placedDecorative(int n) const {
    // Searched by number and not by index, because a removal shifts the later entries: with 0, 1
    // and 2 placed and 1 tapped away, number 2 sits at index 1.
    for (const Placed& placed : _placed)
        if (placed.number == n) return placed.sprite;
    return nullptr;
}

std::optional<CreamTable::Button> CreamTable::lastButton() const {
    const int pressed = _panel.currentCategory();
    // The panel keeps a plain int, so a value outside the enum, as before the first press, becomes
    // "none" and is not cast to a button that does not exist.
    if (pressed < static_cast<int>(Button::Cream) || pressed > static_cast<int>(Button::Next)) return std::nullopt;
    return static_cast<Button>(pressed);
}

bool CreamTable::isNextShown() const { return _nextButton->isVisible(); }

const MenuItemImage* CreamTable::buttonNode(Button button) const {
    switch (button) {
    case Button::Cream: return _creamButton;
    case Button::Pattern: return _patternButton;
    case Button::Decor: return _decorButton;
    case Button::Close: return _closeButton;
    case Button::Next: return _nextButton;
    }
    return nullptr;
}

// Dereferences the button's node, so this and buttonPoint may be called only after
// buildCategoryMenu.
Rect CreamTable::buttonBox(Button button) const { return boxInSpaceOf(*this, *buttonNode(button)); }

Vec2 CreamTable::buttonPoint(Button button) const {
    const Rect box = buttonBox(button);
    return Vec2(box.getMidX(), box.getMidY());
}

std::vector<const ui::Button*> CreamTable::thumbsOf(Button category) const {
    return constView(_panel.thumbs(static_cast<int>(category)));
}

std::vector<std::pair<int, Vec2>> CreamTable::shownThumbs(Button category) const {
    std::vector<std::pair<int, Vec2>> shown;
    // The panel reports world points; they are turned into this layer's space, the one in which
    // the other points are given.
    for (const ItemPanel::ShownThumb& thumb : _panel.shownThumbs(static_cast<int>(category)))
        shown.emplace_back(thumb.item, convertToNodeSpace(thumb.world));
    return shown;
}

bool CreamTable::isDragged(const Node* decorative) const {
    for (const Placed& placed : _placed)
        if (placed.sprite == decorative) return placed.dragged;
    return false;
}

bool CreamTable::isCovered() const { return isLayerCovered(this); }

// Each category passes its own flag, so repeated use adds nothing and _usedCategories cannot pass
// three, the value update waits for.
void CreamTable::countCategory(bool& counted) {
    if (counted) return;
    counted = true;
    ++_usedCategories;
}

// ---------------------------------------------------------------------------------------------------
// Build

Scene* CreamTable::createScene() { return sceneWith(create()); }

CreamTable* CreamTable::create() { return initialised(new (std::nothrow) CreamTable()); }

// The order of the steps matters: buildPanel needs the bottom panel sprite and the category
// buttons, and the toolbar's preview list needs the strip that buildPanel makes. A failed toolbar
// or panel ends the build with false.
bool CreamTable::init() {
    if (!Layer::init()) return false;

    NativeInterface::GASetScreen("Tovanelle : CakeDecore");
    _cake = &chosenCake();
    _touchAllowed = true;

    // A tree picture left over from an earlier cake is not this cake's.
    FileUtils& files = FileUtils::getInstance();
    const std::string oldTree = files.getWritablePath() + "my_tree.png";
    if (files.isFileExist(oldTree)) files.removeFile(oldTree);

    auto* touches = EventListenerTouchOneByOne::create();
    // The move and end handlers are called only for a touch that this one claims by returning
    // true.
    touches->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    touches->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    touches->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    getEventDispatcher().addEventListenerWithSceneGraphPriority(touches, this);
    // The oven left input off; it comes back with this scene.
    getEventDispatcher().setEnabled(false);
    getEventDispatcher().setEnabled(true);

    // The zero delay hands the prompt to the layer's actions, so it is not played from inside
    // init.
    runAction(Sequence::create(DelayTime::create(0.f), SoundAction::create(kOpeningPrompt, kOpeningPromptLength, 0)));

    _bgSprite = createSprite(this, "cd_bg.png", du(384, 512), 0, 0);
    _bgSprite->setScale(designX(1), designY(1));

    if (!buildToolbar()) return false;

    _hintSprite = createSprite(this, "game_hint_decorative.png", Vec2(661, 724), 0, 5);
    _hintSprite->setScale(designX(1));
    _hintSprite->setVisible(false);
    // Both turns are absolute angles, so the hint swings between 5 and -5 degrees and does not
    // drift.
    _hintSprite->runAction(
        RepeatForever::create(Sequence::create(RotateTo::create(1.f, 5.f), RotateTo::create(1.f, -5.f))));

    _tableSprite = createSprite(this, "cd_table_1.png", Vec2(376, 508), 0, 0);

    buildCake();
    buildCategoryMenu();

    _bottomPanel = createSprite(this, "BottomPanelCakeDecor.png", du(384, 142), 0, -10);
    _bottomPanel->setScale(designX(1), designY(1));

    if (!buildPanel()) return false;
    _idleHint.build(this, kIdleHintZ);

    // The preview hides the panel, the strip and the category menu with the toolbar buttons.
    _toolbar.addPreviewNode(_bottomPanel);
    _toolbar.addPreviewNode(_panel.strip());
    _toolbar.addPreviewNode(_categoryMenu);

    scheduleUpdate();
    prepareScene(ScenePictures::StickerTable); // where next leads (again at next, with the choices made)

    // The layer as a whole is squeezed to three quarters of its height. Its children and the touch
    // points converted to its space keep the same coordinates, so no placement below has to allow
    // for it.
    if (gameState().tallLayout) setScaleY(0.75f);
    return true;
}

bool CreamTable::buildToolbar() {
    ToolbarConfig config;
    config.onShare = [this](Ref*) { onSharePressed(); };
    config.onSave = [this](Ref*) { onSavePressed(); };
    config.variant = ToolbarVariant::Animated;
    // Passed as a function so the toolbar reads the state at the moment of a press; a plain value
    // would stay as it was at the build.
    config.isTouchAllowed = [this] { return _touchAllowed; };
    return _toolbar.build(this, config);
}

// The picture shows the running scene without the toolbar, the strip and the category menu.
void CreamTable::takePicture(SnapshotKind kind) {
    SnapshotSpec spec = workshopShot(SnapshotClass::CreamTable, this, _toolbar);
    spec.isTouchAllowed = [this] { return _touchAllowed; };
    spec.controls.push_back(_panel.strip());
    spec.controls.push_back(_categoryMenu);
    // The hint hand may be out at the moment of the press, so it is listed with the controls too.
    spec.controls.push_back(_idleHint.hand());
    takeSnapshot(spec, kind);
}

void CreamTable::onSharePressed() { takePicture(SnapshotKind::Share); }

void CreamTable::onSavePressed() { takePicture(SnapshotKind::Save); }

void CreamTable::buildCake() {
    const CakeSpec::CreamTableSpec& cake = _cake->creamTable;

    // Shows the plain cake until the first cream is finished; from then on update gives it the
    // picture of the cake in that cream.
    _shapeSprite = createSprite(this, cake.shape, cake.shapeAt, 0, 5);

    // The cream is revealed by a bar, from the edge the catalogue says.
    _creamReveal = ProgressTimer::create(Sprite::create(cake.cream(gameState().cream)));
    _creamReveal->setType(ProgressTimer::Type::BAR);
    // The bar grows away from its midpoint, here the top left corner. A change rate of (0, 1)
    // therefore uncovers the cream from the top down, and (1, 0) from left to right.
    _creamReveal->setMidpoint(Vec2(0, 1));
    _creamReveal->setBarChangeRate(cake.reveal == CreamReveal::FromTop ? Vec2(0, 1) : Vec2(1, 0));
    _creamReveal->setPercentage(0);
    _creamReveal->setPosition(cake.creamAt);
    addChild(_creamReveal, 5);

    // On the same level as the cream but added after it, so it is drawn over it. It loads the
    // stored choice and stays hidden until a pattern is applied.
    _patternSprite = createSprite(this, cake.pattern(gameState().pattern), cake.patternAt, 0, 5);
    _patternSprite->setVisible(false);

    _creamTool = createSprite(this, kCreamThumb(gameState().cream), kToolParking, 0, 100);

    // The outline that clips the decoratives' picture (renderDecorPicture), placed the same way: a
    // decorative is only left where the picture keeps it whole.
    std::vector<uint8_t> bytes;
    FileUtils& files = FileUtils::getInstance();
    const std::string outline = files.fullPathForFilename(cake.outline);
    // The tests run left to right, so nothing is read without a path and nothing decoded without
    // data. If one fails, the outline is left empty and liesWhole accepts every point.
    if (!outline.empty() && files.getDataFromFile(outline, bytes) && decodeImage(bytes.data(), bytes.size(), _outline)) {
        _outlineScale = outlineScale();
        const Vec2 at = outlineAt();
        // outlineAt gives the middle, so half the scaled size is taken off to get the bottom left
        // corner. An outline 400 pixels wide at scale 1.5 with its middle at x = 300 begins at x =
        // 0.
        _outlineCorner = Vec2(at.x - float(_outline.width) * _outlineScale.x / 2.f,
                              at.y - float(_outline.height) * _outlineScale.y / 2.f);
    } else {
        _outline = Image();
        log("CreamTable: no outline %s: decoratives go anywhere in the drag region", cake.outline.c_str());
    }
}

// Used both for the placing test and for the rendered picture. If the two differed, a decorative
// accepted on the cake could come out cut in the picture.
Vec2 CreamTable::outlineAt() const { return Vec2(_creamReveal->getPositionX() - 5, _creamReveal->getPositionY()); }

Vec2 CreamTable::outlineScale() { return Vec2(designX(1), designY(1) * 1.2f); }

// Tests a place without moving the node: its present box is shifted by the distance from its
// position to `at`. The anchor is thereby allowed for, so it also holds for items that stand on
// their base.
bool CreamTable::liesWhole(const Node* decor, const Vec2& at) const {
    if (_outline.empty()) return true;
    const Rect box = decor->getBoundingBox();
    const Vec2 shift = at - decor->getPosition();
    const float left = box.getMinX() + shift.x, right = box.getMaxX() + shift.x;
    const float bottom = box.getMinY() + shift.y, top = box.getMaxY() + shift.y;
    const float midX = (left + right) / 2.f, midY = (bottom + top) / 2.f;
    for (const Vec2& p : {Vec2(left, bottom), Vec2(midX, bottom), Vec2(right, bottom), Vec2(left, midY),
                          Vec2(right, midY), Vec2(left, top), Vec2(midX, top), Vec2(right, top)}) {
        // From layer coordinates to outline pixels: take off the corner, then divide by the scale.
        const float u = (p.x - _outlineCorner.x) / _outlineScale.x;
        const float v = (p.y - _outlineCorner.y) / _outlineScale.y; // from the bottom
        // Must come before the casts below: a negative float has no defined value as an unsigned
        // number, and a column past the width would read from another row.
        if (u < 0.f || v < 0.f || u >= float(_outline.width) || v >= float(_outline.height)) return false;
        const size_t column = static_cast<size_t>(u);
        // Pixel rows run from the top while v runs from the bottom. In an outline 100 pixels high,
        // v = 0.5 gives row 99 and v = 99.5 gives row 0.
        const size_t row = static_cast<size_t>(_outline.height - 1) - static_cast<size_t>(v);
        // Four bytes a pixel with alpha the last. A pixel less than half opaque counts as outside
        // the cake.
        if (_outline.rgba[(row * static_cast<size_t>(_outline.width) + column) * 4 + 3] < 128) return false;
    }
    return true;
}

void CreamTable::buildCategoryMenu() {
    // The same picture serves for the normal and the pressed state, and all five buttons report to
    // onPanelButton with their own identity.
    auto button = [this](const std::string& file, Button which, const Vec2& position, float scale) {
        MenuItemImage* item = MenuItemImage::create(file, file, [this, which](Ref*) { onPanelButton(which); });
        item->setPosition(position);
        item->setScale(scale);
        return item;
    };
    const CakeSpec::CreamTableSpec& cake = _cake->creamTable;
    _creamButton = button("btn_cream.png", Button::Cream, du(151.52f, 135.95f), designX(1));
    _patternButton = button(cake.patternButton, Button::Pattern, du(cake.patternButtonAt.x, cake.patternButtonAt.y),
                            designX(1));
    _decorButton = button("btn_decoratives.png", Button::Decor, du(616.07f, 157.2f), designX(1));
    _nextButton = button("btn_next.png", Button::Next, Vec2(designX(720), designY(966.931f + gameState().edgeOffset)),
                         designX(1));
    _nextButton->setVisible(false);
    _nextButton->runAction(
        RepeatForever::create(Sequence::create(ScaleTo::create(0.3f, 1.1f), ScaleTo::create(0.3f, 1.0f))));
    _closeButton = button("btn_close.png", Button::Close, du(727, 281.5f), 0.9f);
    _closeButton->runAction(MoveBy::create(0.f, Vec2(0, designY(-500)))); // below the screen

    _categoryMenu = Menu::create(_creamButton, _closeButton, _patternButton, _decorButton, _nextButton);
    addChild(_categoryMenu, 11);
    // The buttons slide up into view as the scene opens.
    ItemPanel::slideIn(_categoryMenu);
}

bool CreamTable::buildPanel() {
    ItemPanel::Config config;
    config.layer = this;
    config.bottomPanel = _bottomPanel;
    config.firstStripWidth = kFirstStripWidth;
    // The button's number doubles as the category's number in the panel, which is why the
    // callbacks and the thumbnail queries can cast between the two.
    config.categories = {
        {static_cast<int>(Button::Cream), 500, 170.f, kCreamCount, [](int n) { return kCreamThumb(n); }},
        {static_cast<int>(Button::Pattern), 700, 210.f, patternCount(),
         [this](int n) { return _cake->creamTable.patternThumb(n); }},
        {static_cast<int>(Button::Decor), 1300, 210.f, kDecorCount, [](int n) { return kDecorativeThumb(n); }},
    };
    // Choosing only records the item; what changes on the cake is done by applyItem through
    // onApply.
    config.onChoose = [this](int category, int n) {
        if (category == static_cast<int>(Button::Cream)) gameState().cream = n;
        else if (category == static_cast<int>(Button::Pattern)) gameState().pattern = n;
        else if (category == static_cast<int>(Button::Decor)) _selectedDecorative = n;
    };
    config.onApply = [this](int category, int n) { applyItem(static_cast<Button>(category), n); };
    config.onThumbTapped = [this](Ref* thumb) { onThumbPressed(thumb); };
    if (!_panel.build(config)) return false;
    _panel.setButtons({_decorButton, _creamButton, _patternButton}, _closeButton);
    // The pattern thumbnails show the pattern over the cake in the chosen cream: the cake is a picture
    // of its own under each thumbnail's (which has the cake cut out), changed when the cream is.
    if (!_cake->creamTable.patternThumbCream.empty()) {
        for (ui::Button* thumb : _panel.thumbs(static_cast<int>(Button::Pattern))) {
            Sprite* cake = Sprite::create(_cake->creamTable.patternThumbCream(gameState().cream));
            const Size size = thumb->getContentSize();
            cake->setPosition(Vec2(size.width / 2, size.height / 2));
            thumb->addChild(cake, -3); // under the button's own pictures
            _patternThumbCreams.push_back(cake);
        }
    }
    return true;
}

void CreamTable::showPatternThumbsInCream(int cream) {
    for (Sprite* cake : _patternThumbCreams) cake->setTexture(_cake->creamTable.patternThumbCream(cream));
}

// ---------------------------------------------------------------------------------------------------
// The panel's buttons and thumbnails

void CreamTable::onPanelButton(Button button) {
    // Ignored while the panel slides, while a cream is being piped or while another layer lies on
    // top, so a strip cannot open in the middle of any of these.
    if (_panel.isMoving() || !_touchAllowed || isCovered()) return;
    // Tested before anything is changed, so a stray close leaves the current category, and with it
    // lastButton, as it was.
    if (button == Button::Close && !_panel.isOpen()) return;

    _idleHint.poke();
    _panel.stopBobbing();
    // The thumbnails of the previous category go first; openCategory then shows those of the new
    // one.
    _panel.hideThumbs();

    // Set before the switch because the rest of the class reads the pressed button from here:
    // lastButton reports it, and nextStepPoint takes it for the open strip.
    _panel.setCurrentCategory(static_cast<int>(button));
    playClick();

    switch (button) {
    case Button::Cream:
    case Button::Pattern:
    case Button::Decor: openCategory(button); break;
    case Button::Close: _panel.close(); break;
    case Button::Next: pressNext(); break;
    }
    _panel.scrollToFirstThumbs(0.6f);
}

void CreamTable::openCategory(Button category) {
    _panel.open();
    AudioEngine::stopAllEffects();
    const bool cream = category == Button::Cream, pattern = category == Button::Pattern;
    playEffect(cream ? kCreamPrompt : pattern ? kPatternPrompt : kDecorPrompt);
    // The item the strip shows as current. For decoratives it is 0 until one is chosen, which
    // matches no item, as they count from 1.
    const int current = cream ? gameState().cream : pattern ? gameState().pattern : _selectedDecorative;
    _panel.showThumbs(static_cast<int>(category), current);
    _panel.setStripWidth(cream ? kCreamStripWidth : pattern ? _cake->creamTable.patternStripWidth : kDecorStripWidth);
}

void CreamTable::onThumbPressed(Ref* sender) {
    // The cast also turns away a null sender. A touch while the strip is still moving belongs to
    // the scrolling and picks nothing.
    if (!dynamic_cast<Node*>(sender) || !_touchAllowed || isCovered() || _panel.isStripMoving()) return;
    _idleHint.poke();
    // The panel works out which item was pressed and comes back through onChoose and onApply, so
    // applyItem is not called from here.
    _panel.press(sender);
}

// ---------------------------------------------------------------------------------------------------
// Applying

void CreamTable::applyItem(Button type, int item) {
    playEffect(kApplySound);
    const CakeSpec::CreamTableSpec& cake = _cake->creamTable;

    if (type == Button::Cream) {
        gameState().cream = item;
        showPatternThumbsInCream(item);
        _creamTool->setTexture(kCreamThumb(item));
        // Buttons, thumbnails and touches on decoratives all test this flag. Only update opens it
        // again, so the reveal started below has to run to its end.
        _touchAllowed = false; // until the per-frame check sees the cream finished
        _creamReveal->setPercentage(0);
        _creamReveal->setVisible(true);
        _creamReveal->getSprite()->setTexture(cake.cream(gameState().cream));
        // Runs alongside the tool's path; the two are not tied together. When an earlier cream is
        // already on the cake, _shapeSprite still shows it underneath and the new one is uncovered
        // over it.
        _creamReveal->runAction(ProgressTo::create(kRevealSeconds, 100));
        _creamTool->setPosition(cake.toolStart);
        std::vector<FiniteTimeAction*> moves;
        for (const ToolMove& move : cake.toolPath) moves.push_back(MoveTo::create(move.seconds, move.to));
        _creamTool->runAction(Sequence::createWithVector(moves));
    } else if (type == Button::Pattern) {
        gameState().pattern = item;
        // A pattern counts as soon as it is laid on, unlike a cream, which counts when its reveal
        // is finished.
        countCategory(_patternCounted);
        _patternSprite->setVisible(true);
        _patternSprite->setTexture(cake.pattern(gameState().pattern));
    } else if (type == Button::Decor) {
        countCategory(_decorCounted);
        // The first gets 0. The count does not go down when one is tapped away, so numbers keep
        // rising in the order placed.
        const int number = _placedCount++;
        // Items 10 and 12 flip between two pictures; they and item 20 stand on their base.
        const char* firstFrame = item == 10   ? "cake_decorative_10_1.png"
                                 : item == 12 ? "cake_decorative_12_1.png"
                                              : nullptr;
        const char* secondFrame = item == 10   ? "cake_decorative_10_2.png"
                                  : item == 12 ? "cake_decorative_12_2.png"
                                               : nullptr;
        const std::string first = firstFrame ? std::string(firstFrame) : kDecorative(item);
        Sprite* decor = createSprite(this, first, du(386, 327), kFirstDecorTag + number, 5);
        _placed.push_back({decor, number, false});
        if (firstFrame) {
            decor->setAnchorPoint(Vec2(0.5f, 0.f));
            // The sprite was created with the first picture, so the loop begins with the change to
            // the second; each shows for 0.2 s.
            decor->runAction(RepeatForever::create(
                Sequence::create(ImageChange::create(secondFrame, 0.2f), ImageChange::create(first, 0.2f))));
        } else if (item == 20) {
            decor->setAnchorPoint(Vec2(0.5f, 0.f));
        }
        const int x = randomInt(cake.decorMinX, cake.decorMaxX);
        const int y = randomInt(cake.decorMinY, cake.decorMaxY);
        decor->setPosition(Vec2(static_cast<float>(x), static_cast<float>(y)));
        // A big one dropped near the edge moves in towards the middle of the cake until it lies whole.
        const Vec2 middle = _creamReveal->getPosition();
        // Each step is measured from the original drop point, in twentieths of the way. From (600,
        // 300) with the middle at (400, 400), step 1 tries (590, 305) and step 20 the middle
        // itself. One that already lies whole is not moved, and after 20 steps it stays at the
        // middle even if it still does not fit.
        for (int step = 1; step <= 20 && !liesWhole(decor, decor->getPosition()); ++step) {
            const Vec2 in = Vec2(static_cast<float>(x), static_cast<float>(y)).lerp(middle, float(step) / 20.f);
            decor->setPosition(Vec2(std::floor(in.x), std::floor(in.y))); // whole points, as drawn
        }
        const Vec2 at = decor->getPosition();
        // The point is captured by value, so the sparkle does not depend on the sprite still being
        // there.
        runAction(Sequence::create(DelayTime::create(0.f), CallFunc::create([this, at] { sparkleAt(at); })));
    }
}

void CreamTable::sparkleAt(const Vec2& position) {
    ParticleSystemQuad* emitter = ParticleSystemQuad::create();
    emitter->setPosition(position);
    addChild(emitter, 9999);
    // The node tree drops the emitter when it has finished, so no pointer to it is kept.
    emitter->setAutoRemoveOnFinish(true);
    emitter->setScale(designX(1), designX(1));
}

// ---------------------------------------------------------------------------------------------------
// Per-frame check and stars

std::optional<Vec2> CreamTable::nextStepPoint() const {
    // Also empty once next is pressed and while the panel slides, when the buttons are not where a
    // finger would find them.
    if (!_touchAllowed || isCovered() || _nextPressed || _panel.isMoving()) return std::nullopt;
    // Comes before the open strip: with all three categories used, the hand leads on and not back
    // to the close button.
    if (_nextButton->isVisible()) return inLayer(this, _nextButton);
    if (_panel.isOpen()) {
        const int open = _panel.currentCategory();
        const bool used = open == static_cast<int>(Button::Cream)     ? _creamCounted
                          : open == static_cast<int>(Button::Pattern) ? _patternCounted
                                                                      : _decorCounted;
        if (used) return inLayer(this, _closeButton);
        // The first thumbnail that shows whole in the strip's window.
        for (const ui::Button* thumb : _panel.thumbs(open)) {
            // A thumbnail shrunk to nothing cannot be seen, so the hand must not point at it.
            if (thumb->getScale() <= 0.f) continue;
            const Vec2 world = thumb->getParent()->convertToWorldSpace(thumb->getPosition());
            if (_panel.strip()->isInVisibleArea(world)) return convertToNodeSpace(world);
        }
        // No thumbnail lies in the window, so the hand falls back on the close button.
        return inLayer(this, _closeButton);
    }
    // The first unused category wins, in the order cream, pattern, decoratives. With all three
    // used there is no point to give until update has shown the next button.
    for (const auto& [counted, button] : {std::pair<bool, const Node*>{_creamCounted, _creamButton},
                                          {_patternCounted, _patternButton},
                                          {_decorCounted, _decorButton}})
        if (!counted) return inLayer(this, button);
    return std::nullopt;
}

void CreamTable::update(float dt) {
    _idleHint.update(dt, nextStepPoint());
    // Stays true in every later frame, so _starsShown is set when the stars are scheduled, not
    // when they appear; otherwise each frame of that second would schedule them again.
    if (_usedCategories == 3) {
        _nextButton->setVisible(true);
        if (!_starsShown) {
            _starsShown = true;
            scheduleOnce(&CreamTable::showStars, 1.f);
        }
    }
    // Both halves are needed: the closed input tells a cream in progress from a table at rest.
    // Opening the input and stepping back to 99 below make this run once for each cream.
    if (_creamReveal->getPercentage() == 100.f && !_touchAllowed) {
        countCategory(_creamCounted);
        _touchAllowed = true;
        // The tool's path on the second cake outlasts the reveal: it must not walk back onto the cake.
        _creamTool->stopAllActions();
        _creamTool->setPosition(kToolParkedAfterCream);
        _creamReveal->setPercentage(99);
        // The cake sprite takes over the finished cream, and its place too, since the cream's
        // picture is positioned apart from the plain shape's. The next cream is revealed over it.
        _shapeSprite->setPosition(_cake->creamTable.creamAt);
        _shapeSprite->setTexture(_cake->creamTable.cream(gameState().cream));
    }
}

void CreamTable::showStars(float) {
    // Without a particle system there is nothing to scale, and the stars are left out.
    if (ParticleSystemQuad* stars = addParticle(this, "starParticle1.plist", du(384, 512), false, true, 9999))
        stars->setScale(designX(1));
}

// ---------------------------------------------------------------------------------------------------
// Touches on the placed decoratives

bool CreamTable::onTouchBegan(Touch* touch, Event*) {
    _touchPoint = convertTouchToNodeSpace(touch);
    // The touch is claimed even when nothing can be done with it; the move and end handlers test
    // the same conditions for themselves.
    if (!_touchAllowed || isCovered()) return true;

    // The oldest decorative under the finger wins.
    auto hit = std::find_if(_placed.begin(), _placed.end(), [this](const Placed& placed) {
        return placed.sprite->getBoundingBox().containsPoint(_touchPoint);
    });
    if (hit == _placed.end()) return true;

    _idleHint.poke();
    // Taps at 0, 0.15 and 0.3 s remove a decorative. With taps at 0, 0.3 and 0.5 s the reset at
    // 0.4 s comes between, so the last counts as the first of a new series. The taps need not hit
    // the same decorative.
    ++_tapCount;
    logDebug("CountTap = %d,%d", _tapCount, kFirstDecorTag + hit->number);
    if (_tapCount == 3) {
        _tapCount = 0;
        _hintSprite->runAction(Sequence::create(ScaleTo::create(0.2f, designX(1) * 1.1f),
                                                ScaleTo::create(0.2f, designX(1)), Hide::create()));
        // The sprite leaves the tree before its entry is erased, as `hit` is no longer valid
        // afterwards. Erasing the entry keeps _placed free of pointers to removed sprites.
        hit->sprite->removeFromParent();
        _placed.erase(hit);
    } else {
        // A reset already pending keeps its first due time: the window runs from the first tap.
        scheduleOnce(&CreamTable::resetTapCount, kTapWindow);
        _hintSprite->setVisible(true);
        hit->dragged = true;
        // One level above the others, so the dragged decorative passes over them; onTouchEnded
        // puts it back to 5.
        hit->sprite->setLocalZOrder(6);
    }
    return true;
}

void CreamTable::onTouchMoved(Touch* touch, Event*) {
    _touchPoint = convertTouchToNodeSpace(touch);
    if (!_touchAllowed || isCovered()) return;
    // The finger itself is tested here, not the lifted point at which the decorative is to float.
    if (!_cake->creamTable.isInDragRegion(_touchPoint)) return; // it stays where it was
    // A decorative goes no further than the part of the cake the picture keeps: it stays whole, as far
    // towards the finger as it can.
    const Vec2 to(_touchPoint.x, _touchPoint.y + kDragLift);
    for (const Placed& placed : _placed) {
        if (!placed.dragged) continue;
        Sprite* decor = placed.sprite;
        const Vec2 from = decor->getPosition();
        // The search below needs a start that fits and an end that does not. If the end fits, the
        // decorative goes straight there; if even its present place does not fit, it waits until
        // the finger offers one that does.
        if (liesWhole(decor, to) || !liesWhole(decor, from)) {
            if (liesWhole(decor, to)) decor->setPosition(to);
            continue;
        }
        // Halving search: `whole` is a share of the way that fits, `cut` one that does not. If the
        // edge lies at 0.3, the tries 0.5, 0.25 and 0.375 leave 0.25 to 0.375. Ten rounds narrow
        // it to 1/1024 of the way, and `whole` is the side used, so the result fits.
        float whole = 0.f, cut = 1.f; // along the way from where it is to the finger
        for (int i = 0; i < 10; ++i) {
            const float t = (whole + cut) / 2.f;
            (liesWhole(decor, from.lerp(to, t)) ? whole : cut) = t;
        }
        decor->setPosition(from.lerp(to, whole));
    }
}

void CreamTable::onTouchEnded(Touch* touch, Event*) {
    _touchPoint = convertTouchToNodeSpace(touch);
    if (!_touchAllowed || isCovered()) return;
    for (Placed& placed : _placed) {
        if (!placed.dragged) continue;
        placed.sprite->setLocalZOrder(5);
        placed.sprite->setOpacity(255);
        placed.dragged = false;
    }
    _hintSprite->setVisible(false);
    logDebug("Vec2(%.0f,%.0f)", _touchPoint.x, _touchPoint.y);
}

void CreamTable::resetTapCount(float) { _tapCount = 0; }

// ---------------------------------------------------------------------------------------------------
// Next, the decoratives' picture and the way out

void CreamTable::pressNext() {
    // The flag matters because the button stays visible for the 1.5 s until the scene changes.
    if (_nextPressed || !_nextButton->isVisible()) return;
    getEventDispatcher().setEnabled(false); // the sticker table switches it on again
    AudioEngine::stopAllEffects();
    playClick();
    // Asked for once more because the cream and pattern may have changed since init.
    prepareScene(ScenePictures::StickerTable);
    // Must happen while this scene and its sprites still exist, before goToStickerTable replaces
    // it.
    renderDecorPicture();
    _nextPressed = true; // a second press is ignored
    _nextButton->setOpacity(kNextPressedOpacity);
    _nextButton->runAction(Sequence::create(ScaleTo::create(0.5f, 0.9f), ScaleTo::create(0.5f, 1.0f)));
    // Long enough for the button's squeeze, two halves of 0.5 s, to finish first.
    scheduleOnce(&CreamTable::goToStickerTable, 1.5f);
}

void CreamTable::renderDecorPicture() {
    // The placed decoratives, inside the cake's outline over the cream.
    MaskedPicture picture;
    // Decoratives tapped away have left _placed, so these are the ones still on the cake, in the
    // order placed.
    for (const Placed& placed : _placed) picture.parts.push_back(placed.sprite);
    picture.outline = _cake->creamTable.outline;
    // The same place and scale that liesWhole tests against, so what was accepted on the cake is
    // kept in the picture.
    picture.outlineAt = outlineAt();
    picture.outlineScale = outlineScale();
    picture.file = kTreeFile;
    picture.failure = "CreamTable: could not write";
    saveMaskedPicture(this, picture);
}

void CreamTable::goToStickerTable(float) {
    TextureCache& cache = TextureCache::getInstance();
    // Done before the sticker table is created: a picture file rewritten under the same name could
    // otherwise come from the cache with its old pixels.
    cache.removeAllTextures();
    cache.removeUnusedTextures();
    Director::getInstance().replaceScene(StickerTable::createScene());
}
