// The sticker table.
//
// Index: build (createScene, init, the cake, the menu, the panel) / the menu's buttons and the
// thumbnails / placing the items / dragging the birthday tag / the dressed cake's picture and the
// cake-ready layer / pictures.
#include "workshop/StickerTable.h"

#include "bridge/NativeInterface.h"
#include "shell/GameState.h"
#include "toolkit/DesignUnits.h"
#include "toolkit/LayerFactory.h"
#include "toolkit/MaskedPicture.h"
#include "toolkit/NodeHelpers.h"
#include "toolkit/ScenePictures.h"
#include "toolkit/Snapshot.h"
#include "workshop/CakeReady.h"
#include "cakes/Cakes.h"
#include "toolkit/Sounds.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

using namespace engine;

namespace {

constexpr int kBackgroundZ = 0;
constexpr int kCakeZ = 5;
constexpr int kHeldZ = 6;
constexpr int kMenuZ = 11;
constexpr int kPanelZ = -10;
constexpr int kIdleHintZ = 210; // over the strip
constexpr int kReadyZ = 9999;
constexpr int kTagSpriteTag = 10001; // the birthday tag's name in the tree

// What the player sees of the tag's and the next button's state: the held tag and the pressed next
// button dim a little.
constexpr uint8_t kHeldOpacity = 254;
constexpr uint8_t kRestOpacity = 255;
constexpr uint8_t kNextPressedOpacity = 250;

constexpr float kPanelDrop = 500.f; // design units
constexpr float kRotateStep = 10.f; // degrees
constexpr float kRotateTime = 0.2f;
constexpr float kRedirectDelay = 1.5f;
constexpr float kStripWidth = 9.f; // the strip's inner width, in strip windows

const char* const kTreeFile = "my_tree.png";
const char* const kDecorFile = "my_cakemacker.png";
const char* const kCakeFile = "my_cake.png";
const char* const kMaskFile = "white_bgDummy.png";

const NumberedFile kBirthdayTag("birthday_tag_%d.png");
const NumberedFile kBirthdayTagThumb("thumb_birthday_tag_%d.png");

// A sprite of `file` on the layer; a missing image (or none: a cake that does not offer the item)
// gives an empty sprite, still in the tree.
Sprite* cakeLayer(Layer* layer, const std::string& file, const Vec2& position) {
    Sprite* sprite = file.empty() ? Sprite::create() : Sprite::create(file);
    sprite->setPosition(position);
    layer->addChild(sprite, kCakeZ);
    return sprite;
}

MenuItemImage* menuButton(const char* file, const MenuItem::Callback& callback) {
    return MenuItemImage::create(file, file, callback);
}

// Shows a different image on an item sprite, keeping it where it is.
void showImage(Sprite* sprite, const std::string& file) {
    if (!file.empty()) sprite->setTexture(file);
    sprite->setVisible(true);
}

} // namespace

std::optional<StickerTable::Button> StickerTable::lastButton() const {
    const int pressed = _panel.currentCategory();
    if (pressed < static_cast<int>(Button::RotateLeft) || pressed > static_cast<int>(Button::Next)) return std::nullopt;
    return static_cast<Button>(pressed);
}

const MenuItemImage* StickerTable::buttonNode(Button button) const {
    switch (button) {
    case Button::RotateLeft: return _rotateLeftButton;
    case Button::RotateRight: return _rotateRightButton;
    case Button::Photo: return _photoButton;
    case Button::Doll: return _dollButton;
    case Button::Tag: return _tagButton;
    case Button::Close: return _closeButton;
    case Button::Next: return _nextButton;
    }
    return nullptr;
}

Rect StickerTable::buttonBox(Button button) const { return boxInSpaceOf(*this, *buttonNode(button)); }

Vec2 StickerTable::buttonPoint(Button button) const {
    const Rect box = buttonBox(button);
    return Vec2(box.getMidX(), box.getMidY());
}

std::vector<const ui::Button*> StickerTable::thumbsOf(Button category) const {
    return constView(_panel.thumbs(static_cast<int>(category)));
}

std::vector<std::pair<int, Vec2>> StickerTable::shownThumbs(Button category) const {
    std::vector<std::pair<int, Vec2>> shown;
    for (const ItemPanel::ShownThumb& thumb : _panel.shownThumbs(static_cast<int>(category)))
        shown.emplace_back(thumb.item, convertToNodeSpace(thumb.world));
    return shown;
}

Scene* StickerTable::createScene() { return sceneWith(create()); }

StickerTable* StickerTable::create() { return initialised(new (std::nothrow) StickerTable()); }

bool StickerTable::init() {
    // 1. and 2. The layer; the screen name.
    if (!Layer::init()) return false;
    NativeInterface::GASetScreen("Tovanelle : CakeDecoreWithSicker");
    _cake = &chosenCake();
    _touchAllowed = true;

    // 3. A leftover picture of an earlier version of the game.
    FileUtils& files = FileUtils::getInstance();
    const std::string writable = files.getWritablePath();
    if (files.isFileExist(writable + kTreeFile)) files.removeFile(writable + kTreeFile);

    // 4. Touches; the way in switched input off, this build switches it on.
    auto* touches = EventListenerTouchOneByOne::create();
    touches->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    touches->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    touches->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    getEventDispatcher().addEventListenerWithSceneGraphPriority(touches, this);
    getEventDispatcher().setEnabled(false);
    getEventDispatcher().setEnabled(true);

    // 5. Background.
    _bgSprite = createSprite(this, "cd_bg.png", Vec2(designX(384.f), designY(512.f)), 0, kBackgroundZ);
    _bgSprite->setScale(designX(1.f), designY(1.f));

    // 6. The toolbar (animated variant; the map leads back to the cake choice).
    ToolbarConfig config;
    config.onShare = [this](Ref*) { onSharePressed(); };
    config.onSave = [this](Ref*) { onSavePressed(); };
    config.variant = ToolbarVariant::Animated;
    config.isTouchAllowed = [this] { return _touchAllowed; };
    if (!_toolbar.build(this, config)) return false;

    // 7. The table.
    _tableSprite = Sprite::create("cd_table_1.png");
    _tableSprite->setPosition(Vec2(376.f, 508.f));
    addChild(_tableSprite, kBackgroundZ);

    // 8. The cake; 9. and 10. the sticker menu, which slides up into view.
    buildCake();
    buildMenu();

    // 11. The bottom panel.
    _bottomPanel = createSprite(this, "BottomPanelCakeDecor.png", Vec2(designX(384.f), designY(142.f)), 0, kPanelZ);
    _bottomPanel->setScale(designX(1.f), designY(1.f));

    // 12. to 15. The strip and its thumbnails, below the screen until a category opens.
    if (!buildPanel()) return false;
    _idleHint.build(this, kIdleHintZ);
    scheduleUpdate();

    // The preview hides the panel, the strip and the sticker menu too, and the rotate buttons for good.
    _toolbar.addPreviewNode(_bottomPanel);
    _toolbar.addPreviewNode(_panel.strip());
    _toolbar.addPreviewNode(_stickerMenu);
    _toolbar.addPreviewHiddenNode(_rotateLeftButton);
    _toolbar.addPreviewHiddenNode(_rotateRightButton);

    prepareScene(ScenePictures::CakeReady); // what next brings over the table (again at next)

    // 16. The tall-screen squeeze.
    if (gameState().tallLayout) setScaleY(0.75f);
    return true;
}

void StickerTable::buildCake() {
    // Layer by layer (equal z-orders draw in the order added).
    FileUtils& files = FileUtils::getInstance();
    const std::string decorFile = files.getWritablePath() + kDecorFile;
    const CakeSpec::StickerTableSpec& at = _cake->stickerTable;
    _creamSprite = cakeLayer(this, _cake->creamTable.cream(gameState().cream), at.creamAt);
    _photoSprite = cakeLayer(this, at.photos.picture(gameState().photo), at.photos.at);
    _photoSprite->setVisible(false);
    _patternSprite = cakeLayer(this, _cake->creamTable.pattern(gameState().pattern), at.patternAt);
    _decorSnapshot = cakeLayer(this, files.isFileExist(decorFile) ? decorFile : std::string(), at.decorAt);
    _tagSprite = cakeLayer(this, kBirthdayTag(gameState().sticker), at.tagBuiltAt);
    _tagSprite->setTag(kTagSpriteTag);
    _tagSprite->setVisible(false);
    _dollSprite = cakeLayer(this, at.dolls.picture(gameState().doll), at.dolls.at);
    _dollSprite->setVisible(false);
}

void StickerTable::buildMenu() {
    const CakeSpec::StickerTableSpec& at = _cake->stickerTable;
    auto click = [this](Button which) { return [this, which](Ref*) { onPanelButton(which); }; };
    const float fx = designX(1.f);
    const Vec2 parked(kParkedButton, kParkedButton);
    _photoButton = menuButton("btn_photo_capture1.png", click(Button::Photo));
    _photoButton->setPosition(at.photos.offered() ? Vec2(designX(242.42f), designY(197.5f)) : parked);
    _photoButton->setScale(fx);
    _dollButton = menuButton("btn_doll.png", click(Button::Doll));
    _dollButton->setPosition(at.dolls.offered() ? Vec2(designX(242.42f), designY(218.f)) : parked);
    _dollButton->setScale(fx);
    _tagButton = menuButton("btn_birthday_tag.png", click(Button::Tag));
    _tagButton->setPosition(Vec2(designX(at.tagButtonX), designY(136.54f)));
    _tagButton->setScale(fx);
    _nextButton = menuButton("btn_next.png", click(Button::Next));
    _nextButton->setPosition(Vec2(designX(720.f), designY(966.931f + gameState().edgeOffset)));
    _nextButton->setScale(fx);
    _nextButton->setVisible(false);
    _nextButton->runAction(
        RepeatForever::create(Sequence::create(ScaleTo::create(0.3f, 1.1f), ScaleTo::create(0.3f, 1.0f))));
    _closeButton = menuButton("btn_close.png", click(Button::Close));
    _closeButton->setPosition(Vec2(designX(727.f), designY(291.5f) + designY(-kPanelDrop)));
    _closeButton->setScale(0.9f);
    _rotateLeftButton = menuButton("btn_rotate_left.png", click(Button::RotateLeft));
    _rotateLeftButton->setPosition(Vec2(designX(720.f), designY(805.f)));
    _rotateLeftButton->setScale(fx);
    _rotateLeftButton->setVisible(false);
    _rotateRightButton = menuButton("btn_rotate_right.png", click(Button::RotateRight));
    _rotateRightButton->setPosition(Vec2(designX(720.f), designY(705.f)));
    _rotateRightButton->setScale(fx);
    _rotateRightButton->setVisible(false);
    _stickerMenu = Menu::create(_rotateRightButton, _rotateLeftButton, _photoButton, _closeButton, _dollButton,
                                _tagButton, _nextButton);
    addChild(_stickerMenu, kMenuZ);
    ItemPanel::slideIn(_stickerMenu);
}

bool StickerTable::buildPanel() {
    const CakeSpec::StickerTableSpec& at = _cake->stickerTable;
    ItemPanel::Config config;
    config.layer = this;
    config.bottomPanel = _bottomPanel;
    config.extraStripHeight = 50.f;
    config.firstStripWidth = kStripWidth;
    // All three categories share the same places in the strip.
    config.categories = {
        {static_cast<int>(Button::Photo), 500, 210.f, kThumbCount,
         [thumb = at.photos.thumb](int n) { return thumb(n); }},
        {static_cast<int>(Button::Doll), 700, 210.f, kThumbCount, [thumb = at.dolls.thumb](int n) { return thumb(n); }},
        {static_cast<int>(Button::Tag), 1300, 210.f, kThumbCount, [](int n) { return kBirthdayTagThumb(n); }},
    };
    config.onChoose = [](int category, int n) {
        if (category == static_cast<int>(Button::Photo)) gameState().photo = n;
        else if (category == static_cast<int>(Button::Doll)) gameState().doll = n;
        else if (category == static_cast<int>(Button::Tag)) gameState().sticker = n;
    };
    config.onApply = [this](int category, int n) { applyItem(static_cast<Button>(category), n); };
    config.onThumbTapped = [this](Ref* thumb) { onThumbPressed(thumb); };
    if (!_panel.build(config)) return false;
    _panel.setButtons({_tagButton, _photoButton, _dollButton}, _closeButton);
    return true;
}

bool StickerTable::isCovered() const { return isLayerCovered(this); }

// ---------------------------------------------------------------------------------------------------
// The menu's buttons and the thumbnails

void StickerTable::onPanelButton(Button button) {
    // 1. The panel is moving, or something covers the scene.
    if (_panel.isMoving() || isCovered()) return;
    if (button == Button::Close && !_panel.isOpen()) return;

    // 2. The press. A turn of the tag leaves the category alone: the open strip's next thumbnail still
    // puts its own doll or photo on the cake, not a birthday tag of that number.
    _idleHint.poke();
    const bool turn = button == Button::RotateLeft || button == Button::RotateRight;
    if (!turn) _panel.setCurrentCategory(static_cast<int>(button));
    playClick();

    // 3. By button.
    const CakeSpec::StickerTableSpec& offers = _cake->stickerTable;
    switch (button) {
    case Button::RotateLeft:
    case Button::RotateRight:
        _tagSprite->runAction(RotateBy::create(kRotateTime, button == Button::RotateLeft ? -kRotateStep : kRotateStep));
        return;
    case Button::Photo: openCategory(Button::Photo, offers.photos.offered(), gameState().photo); return;
    case Button::Doll: openCategory(Button::Doll, offers.dolls.offered(), gameState().doll); return;
    case Button::Tag: openCategory(Button::Tag, true, gameState().sticker); return;
    case Button::Close: _panel.close(); return;
    case Button::Next: pressNext(); return;
    }
}

void StickerTable::openCategory(Button category, bool offered, int chosen) {
    _panel.stopBobbing();
    _panel.hideThumbs();
    _panel.open();
    if (!offered) return; // the panel opens empty
    if (category == Button::Tag) {
        _rotateRightButton->setVisible(true);
        _rotateLeftButton->setVisible(true);
        AudioEngine::stopAllEffects();
        AudioEngine::playEffect("Select the best tag.mp3", false, 1.0f, 0.0f, 1.0f);
    }
    _panel.showThumbs(static_cast<int>(category), chosen);
    _panel.setStripWidth(kStripWidth);
    _panel.scrollToFirstThumbs(0.6f);
}

void StickerTable::onThumbPressed(Ref* sender) {
    // Something covers the scene (the saved notice, the cake-ready layer), or the strip still moves.
    if (isCovered() || _panel.isStripMoving()) return;
    _idleHint.poke();
    _panel.press(sender);
}

// ---------------------------------------------------------------------------------------------------
// Placing the items

std::optional<Vec2> StickerTable::nextStepPoint() const {
    if (isCovered() || _nextPressed || _panel.isMoving()) return std::nullopt;
    auto inLayer = [this](const Node* node) {
        return convertToNodeSpace(node->getParent()->convertToWorldSpace(node->getPosition()));
    };
    if (_nextButton->isVisible()) return inLayer(_nextButton);
    if (_panel.isOpen()) {
        if (_panel.currentCategory() == static_cast<int>(Button::Tag))
            for (const ui::Button* thumb : _panel.thumbs(static_cast<int>(Button::Tag))) {
                if (thumb->getScale() <= 0.f) continue;
                const Vec2 world = thumb->getParent()->convertToWorldSpace(thumb->getPosition());
                if (_panel.strip()->isInVisibleArea(world)) return convertToNodeSpace(world);
            }
        return inLayer(_closeButton);
    }
    return inLayer(_tagButton);
}

void StickerTable::update(float dt) { _idleHint.update(dt, nextStepPoint()); }

void StickerTable::applyItem(Button type, int item) {
    AudioEngine::playEffect("particle.mp3", false, 1.0f, 0.0f, 1.0f);
    const CakeSpec::StickerTableSpec& offers = _cake->stickerTable;
    switch (type) {
    case Button::Photo:
        gameState().photo = item;
        showImage(_photoSprite, offers.photos.picture(item));
        break;
    case Button::Tag:
        _tagOnCake = true;
        _nextButton->setVisible(true);
        gameState().sticker = item;
        // A drag or turn of the earlier tag is undone.
        _tagSprite->stopAllActions();
        _tagSprite->setPosition(offers.tagAt);
        _tagSprite->setRotation(0.f);
        showImage(_tagSprite, kBirthdayTag(item));
        break;
    case Button::Doll:
        gameState().doll = item;
        showImage(_dollSprite, offers.dolls.picture(item));
        break;
    default: break; // only the sound
    }
}

// ---------------------------------------------------------------------------------------------------
// Dragging the birthday tag

bool StickerTable::onTouchBegan(Touch* touch, Event*) {
    if (isCovered()) return true;
    _touchPoint = convertTouchToNodeSpace(touch);
    if (_tagSprite->getBoundingBox().containsPoint(_touchPoint)) {
        _idleHint.poke();
        _tagHeld = true;
        _tagSprite->setOpacity(kHeldOpacity);
        _tagSprite->setLocalZOrder(kHeldZ);
    }
    return true;
}

void StickerTable::onTouchMoved(Touch* touch, Event*) {
    if (isCovered()) return;
    _touchPoint = convertTouchToNodeSpace(touch);
    if (!_tagHeld) return;
    _rotateLeftButton->setVisible(true);
    _rotateRightButton->setVisible(true);
    _tagSprite->setPosition(_touchPoint);
}

void StickerTable::onTouchEnded(Touch* touch, Event*) {
    if (isCovered()) return;
    _touchPoint = convertTouchToNodeSpace(touch);
    if (_tagHeld) {
        _tagHeld = false;
        _tagSprite->setLocalZOrder(kCakeZ);
        _tagSprite->setOpacity(kRestOpacity);
    }
    logDebug("Vec2(%.0f,%.0f)", _touchPoint.x, _touchPoint.y);
}

// ---------------------------------------------------------------------------------------------------
// The dressed cake's picture and the cake-ready layer

void StickerTable::pressNext() {
    if (_nextPressed || !_nextButton->isVisible()) return;
    _nextPressed = true; // a second press is ignored
    _nextButton->setOpacity(kNextPressedOpacity);
    _nextButton->runAction(Sequence::create(ScaleTo::create(0.5f, 0.9f), ScaleTo::create(0.5f, 1.0f)));
    _toolbar.mapButton()->setEnabled(false);
    // All input stops until the cake-ready layer's build switches it on again.
    getEventDispatcher().setEnabled(false);
    AudioEngine::stopAllEffects();
    playClick();
    prepareScene(ScenePictures::CakeReady);
    renderCakePicture();
    scheduleOnce(&StickerTable::showCakeReady, kRedirectDelay);
}

void StickerTable::renderCakePicture() {
    // The dressed cake alone, the tag over the doll, inside the cake's outline.
    MaskedPicture picture;
    picture.parts = {_creamSprite, _photoSprite, _patternSprite, _decorSnapshot, _dollSprite, _tagSprite};
    picture.outline = kMaskFile;
    picture.outlineAt = Vec2(designX(384.f), designY(659.f));
    picture.outlineScale = Vec2(designX(1.f), designY(1.f));
    picture.file = kCakeFile;
    picture.failure = "the dressed cake could not be written to";
    saveMaskedPicture(this, picture);
}

void StickerTable::showCakeReady(float) {
    TextureCache& cache = TextureCache::getInstance();
    cache.removeAllTextures();
    cache.removeUnusedTextures();
    if (CakeReady* ready = CakeReady::create()) {
        ready->coverLayer(this, kReadyZ);
        _cakeReadyShown = true;
    }
}

// ---------------------------------------------------------------------------------------------------
// Pictures

void StickerTable::takePicture(SnapshotKind kind) {
    SnapshotSpec spec;
    spec.kind = SnapshotClass::StickerTable;
    spec.layer = this;
    spec.toolbar = &_toolbar;
    spec.isTouchAllowed = [this] { return _touchAllowed; };
    spec.controls = {_toolbar.previewToggle(),  _panel.strip(),         _toolbar.musicToggle(),
                     _toolbar.settingsButton(), _toolbar.shareButton(), _toolbar.soundToggle(),
                     _toolbar.mapButton(),      _stickerMenu,           _toolbar.saveButton()};
    // The rotate buttons stay hidden after the shot until the tags open or the tag is dragged again.
    spec.controls.push_back(_idleHint.hand());
    spec.staysHidden = {_rotateLeftButton, _rotateRightButton};
    takeSnapshot(spec, kind);
}

void StickerTable::onSharePressed() { takePicture(SnapshotKind::Share); }

void StickerTable::onSavePressed() { takePicture(SnapshotKind::Save); }
