#include "workshop/StickerTable.h"

#include "bridge/NativeInterface.h"
#include "shell/GameState.h"
#include "workshop/Cakes.h"
#include "toolkit/LayerFactory.h"
#include "toolkit/NodeHelpers.h"
#include "toolkit/Snapshot.h"
#include "workshop/CakeReady.h"
#include "workshop/CakeSelection.h"

#include <cstdio>
#include <new>
#include <string>

using namespace engine;

namespace {

constexpr int kBackgroundZ = 0;
constexpr int kCakeZ = 5;
constexpr int kHeldZ = 6;
constexpr int kMenuZ = 11;
constexpr int kPanelZ = -10;
constexpr int kStripZ = 200;
constexpr int kThumbZ = 100;
constexpr int kCaptureZ = 111;
constexpr int kReadyZ = 9999;

constexpr uint8_t kHeldOpacity = 254;
constexpr uint8_t kRestOpacity = 255;
constexpr uint8_t kNextPressedOpacity = 250;

constexpr float kPanelMoveTime = 1.f;
constexpr float kPanelDrop = 500.f; // design units
constexpr float kRotateStep = 10.f;  // degrees
constexpr float kRotateTime = 0.2f;
constexpr float kApplyDelay = 0.2f;
constexpr float kApplyEnableDelay = 0.5f;
constexpr float kRedirectDelay = 1.5f;

const char* const kTreeFile = "my_tree.png";
const char* const kDecorFile = "my_cakemacker.png";
const char* const kCakeFile = "my_cake.png";
const char* const kMaskFile = "white_bgDummy.png";

void playClick() { AudioEngine::playEffect("btn.mp3", false, 1.0f, 0.0f, 1.0f); }

std::string format(const char* pattern, int a) {
    char buf[96];
    std::snprintf(buf, sizeof buf, pattern, a);
    return buf;
}

// A sprite of `file` on the layer; a missing image (or none: a cake that does not offer the item)
// gives an empty sprite, still in the tree.
Sprite* cakeLayer(Layer* layer, const std::string& file, const Vec2& position) {
    Sprite* sprite = file.empty() ? Sprite::create() : Sprite::create(file);
    if (!sprite) sprite = Sprite::create();
    sprite->setPosition(position);
    layer->addChild(sprite, kCakeZ);
    return sprite;
}

MenuItemImage* menuButton(const char* file, int tag, const MenuItem::Callback& callback) {
    MenuItemImage* item = MenuItemImage::create(file, file, callback);
    item->setTag(tag);
    return item;
}

ActionInterval* bob() {
    return RepeatForever::create(Sequence::create(MoveBy::create(0.5f, Vec2(0.f, designY(5.f))),
                                                  MoveBy::create(0.5f, Vec2(0.f, designY(-5.f)))));
}

ActionInterval* panelMove(ActionInterval* move) { return EaseElasticOut::create(move, 0.3f); }

// Shows a different image on an item sprite, keeping it where it is.
void showImage(Sprite* sprite, const std::string& file) {
    if (!sprite) return;
    if (!file.empty()) sprite->setTexture(file);
    sprite->setVisible(true);
}

} // namespace

Scene* StickerTable::createScene() { return sceneWith(create()); }

StickerTable* StickerTable::create() {
    auto* layer = new (std::nothrow) StickerTable();
    if (layer) layer->lastStickerTag = 10001; // before the build, which counts on it
    return initialised(layer);
}

float StickerTable::panelHeight() const {
    return bottomPanel ? bottomPanel->getContentSize().height : 0.f;
}

bool StickerTable::init() {
    // 1. and 2. The layer; the screen name.
    if (!Layer::init()) return false;
    NativeInterface::GASetScreen("Tovanelle : CakeDecoreWithSicker");
    _cake = &chosenCake();
    isTouchAllowed = true;

    // 3. A leftover picture of an earlier version of the game.
    FileUtils& files = FileUtils::getInstance();
    const std::string writable = files.getWritablePath();
    if (files.isFileExist(writable + kTreeFile)) files.removeFile(writable + kTreeFile);

    // 4. Touches; the way in switched input off, this build switches it on.
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, this);
    getEventDispatcher().setEnabled(false);
    getEventDispatcher().setEnabled(true);

    // 5. Background.
    bgSprite = createSprite(this, "cd_bg.png", Vec2(designX(384.f), designY(512.f)), 0, kBackgroundZ);
    if (bgSprite) bgSprite->setScale(designX(1.f), designY(1.f));

    // 6. The toolbar (animated variant; the map leads back to the cake choice).
    ToolbarConfig config;
    config.variant = ToolbarVariant::Animated;
    config.isTouchAllowed = [this] { return isTouchAllowed; };
    config.mapTarget = [] { return CakeSelection::createScene(); };
    config.onShare = [this](Ref* sender) { onSharePressed(sender); };
    config.onSave = [this](Ref* sender) { onSavePressed(sender); };
    if (!toolbar.build(this, config)) return false;

    // 7. The table.
    tableSprite = Sprite::create("cd_table_1.png");
    if (!tableSprite) tableSprite = Sprite::create();
    tableSprite->setPosition(Vec2(376.f, 508.f));
    addChild(tableSprite, kBackgroundZ);

    // 8. The cake, layer by layer (equal z-orders draw in the order added).
    const CakeSpec::StickerTableSpec& at = _cake->stickerTable;
    creamSprite = cakeLayer(this, _cake->creamTable.cream(gameState().cream), at.creamAt);
    photoSprite = cakeLayer(this, at.photos.picture(gameState().photo), at.photos.at);
    photoSprite->setVisible(false);
    patternSprite = cakeLayer(this, _cake->creamTable.pattern(gameState().pattern), at.patternAt);
    if (files.isFileExist(writable + kDecorFile)) decorSnapshot = cakeLayer(this, writable + kDecorFile, at.decorAt);
    tagSprite = cakeLayer(this, format("birthday_tag_%d.png", gameState().sticker), at.tagBuiltAt);
    tagSprite->setTag(lastStickerTag);
    tagSprite->setVisible(false);
    dollSprite = cakeLayer(this, at.dolls.picture(gameState().doll), at.dolls.at);
    dollSprite->setVisible(false);

    // 9. and 10. The sticker menu; it slides up into view.
    const MenuItem::Callback click = [this](Ref* sender) { onPanelButton(sender); };
    const float fx = designX(1.f);
    const Vec2 parked(kParkedButton, kParkedButton);
    photoButton = menuButton("btn_photo_capture1.png", kPhotoTag, click);
    photoButton->setPosition(at.photos.offered() ? Vec2(designX(242.42f), designY(197.5f)) : parked);
    photoButton->setScale(fx);
    dollButton = menuButton("btn_doll.png", kDollTag, click);
    dollButton->setPosition(at.dolls.offered() ? Vec2(designX(242.42f), designY(218.f)) : parked);
    dollButton->setScale(fx);
    tagButton = menuButton("btn_birthday_tag.png", kStickerTag, click);
    tagButton->setPosition(Vec2(designX(at.tagButtonX), designY(136.54f)));
    tagButton->setScale(fx);
    nextButton = menuButton("btn_next.png", kNextTag, click);
    nextButton->setPosition(Vec2(designX(720.f), designY(966.931f + gameState().edgeOffset)));
    nextButton->setScale(fx);
    nextButton->setVisible(false);
    nextButton->runAction(
        RepeatForever::create(Sequence::create(ScaleTo::create(0.3f, 1.1f), ScaleTo::create(0.3f, 1.0f))));
    closeButton = menuButton("btn_close.png", kCloseTag, click);
    closeButton->setPosition(Vec2(designX(727.f), designY(291.5f) + designY(-kPanelDrop)));
    closeButton->setScale(0.9f);
    rotateLeftButton = menuButton("btn_rotate_left.png", kRotateLeftTag, click);
    rotateLeftButton->setPosition(Vec2(designX(720.f), designY(805.f)));
    rotateLeftButton->setScale(fx);
    rotateLeftButton->setVisible(false);
    rotateRightButton = menuButton("btn_rotate_right.png", kRotateRightTag, click);
    rotateRightButton->setPosition(Vec2(designX(720.f), designY(705.f)));
    rotateRightButton->setScale(fx);
    rotateRightButton->setVisible(false);
    stickerMenu = Menu::create(rotateRightButton, rotateLeftButton, photoButton, closeButton, dollButton, tagButton,
                               nextButton);
    stickerMenu->setPosition(Vec2(0.f, -1000.f));
    addChild(stickerMenu, kMenuZ);
    stickerMenu->runAction(
        Sequence::create(DelayTime::create(0.f), EaseBackOut::create(MoveTo::create(0.5f, Vec2::ZERO))));

    // 11. The bottom panel.
    bottomPanel = createSprite(this, "BottomPanelCakeDecor.png", Vec2(designX(384.f), designY(142.f)), 0, kPanelZ);
    if (!bottomPanel) {
        bottomPanel = Sprite::create();
        bottomPanel->setPosition(Vec2(designX(384.f), designY(142.f)));
        addChild(bottomPanel, kPanelZ);
    }
    bottomPanel->setScale(designX(1.f), designY(1.f));

    // 12. and 13. The strip, below the screen until a category opens.
    scrollSize = Size(designX(256.f), designY(176.f));
    itemScroll = ui::ScrollView::create();
    itemScroll->setDirection(ui::ScrollView::Direction::HORIZONTAL);
    itemScroll->setContentSize(Size(scrollSize.width * 3.2f, panelHeight() * designY(1.f) + 50.f));
    itemScroll->setAnchorPoint(Vec2(0.5f, 0.5f));
    itemScroll->setPosition(Vec2(bottomPanel->getPositionX(), designY(-kPanelDrop)));
    addChild(itemScroll, kStripZ);
    itemScroll->setInnerContainerSize(Size(scrollSize.width * 9.f, panelHeight()));
    itemScroll->jumpToRight();
    scheduleOnce(&StickerTable::scrollToFirstThumbs, 0.1f);

    // 14. and 15. The thumbnails, hidden until their category opens; all three share the same places.
    struct Category {
        ui::Button** thumbs;
        NumberedFile image;
        int base;
    };
    const Category categories[] = {
        {photoThumbs, at.photos.thumb, kPhotoTag * 100},
        {dollThumbs, at.dolls.thumb, kDollTag * 100},
        {tagThumbs, "thumb_birthday_tag_%d.png", kStickerTag * 100},
    };
    const Size visible = itemScroll->getContentSize();
    for (const Category& category : categories) {
        float x = visible.width / 5.f;
        for (int n = 1; n <= kThumbCount; ++n) {
            const std::string file = category.image(n);
            ui::Button* thumb = ui::Button::create(file, file, file, ui::TextureResType::LOCAL);
            thumb->setTag(category.base + n);
            thumb->addClickEventListener([this](Ref* sender) { onThumbPressed(sender); });
            thumb->setScale(0.f);
            thumb->setPosition(Vec2(x, visible.height / 2.f));
            itemScroll->addChild(thumb, kThumbZ);
            category.thumbs[n - 1] = thumb;
            x += designX(210.f);
        }
        if (category.thumbs == photoThumbs) currentCategory = 1;
    }

    // The preview hides the panel, the strip and the sticker menu too, and the rotate buttons for good.
    toolbar.addPreviewNode(bottomPanel);
    toolbar.addPreviewNode(itemScroll);
    toolbar.addPreviewNode(stickerMenu);
    toolbar.addPreviewHiddenNode(rotateLeftButton);
    toolbar.addPreviewHiddenNode(rotateRightButton);

    // 16. The tall-screen squeeze.
    if (gameState().tallLayout) setScaleY(0.75f);
    return true;
}

bool StickerTable::isCovered() const { return getChildByTag(kCoveringLayerTag) != nullptr; }

// ---- the sticker menu and the strip ----

void StickerTable::onPanelButton(Ref* sender) {
    auto* pressed = dynamic_cast<Node*>(sender);
    if (!pressed) return;
    // 1. The panel is moving, or something covers the scene.
    if (itemScroll->getNumberOfRunningActions() > 0 || isCovered()) return;
    if (pressed->getTag() == kCloseTag && !isPanelOpen) return;

    // 2. The press. A turn of the tag leaves the category alone: the open strip's next thumbnail still
    // puts its own doll or photo on the cake, not a birthday tag of that number.
    const int tag = pressed->getTag();
    if (tag != kRotateLeftTag && tag != kRotateRightTag) currentCategory = tag;
    playClick();
    log("Tag : %d", tag);

    // 3. By button.
    const float dropY = designY(kPanelDrop);
    switch (tag) {
    case kRotateLeftTag:
    case kRotateRightTag:
        tagSprite->runAction(RotateBy::create(kRotateTime, tag == kRotateLeftTag ? -kRotateStep : kRotateStep));
        return;
    case kPhotoTag:
        stopThumbBobbing();
        hideThumbs();
        openPanel();
        showThumbs(photoThumbs, gameState().photo);
        resetStrip();
        return;
    case kDollTag:
        stopThumbBobbing();
        hideThumbs();
        openPanel();
        if (!_cake->stickerTable.dolls.offered()) return; // the panel opens empty
        showThumbs(dollThumbs, gameState().doll);
        resetStrip();
        return;
    case kStickerTag:
        stopThumbBobbing();
        hideThumbs();
        openPanel();
        rotateRightButton->setVisible(true);
        rotateLeftButton->setVisible(true);
        AudioEngine::stopAllEffects();
        AudioEngine::playEffect("Select the best tag.mp3", false, 1.0f, 0.0f, 1.0f);
        showThumbs(tagThumbs, gameState().sticker);
        resetStrip();
        return;
    case kCloseTag:
        isPanelOpen = false;
        for (Node* button : {static_cast<Node*>(tagButton), static_cast<Node*>(photoButton),
                             static_cast<Node*>(dollButton)})
            button->runAction(panelMove(MoveBy::create(kPanelMoveTime, Vec2(0.f, dropY))));
        itemScroll->runAction(
            panelMove(MoveTo::create(kPanelMoveTime, Vec2(bottomPanel->getPositionX(), designY(-kPanelDrop)))));
        closeButton->runAction(panelMove(MoveBy::create(kPanelMoveTime, Vec2(0.f, -dropY))));
        return;
    case kNextTag:
        if (nextButton->getOpacity() != kRestOpacity || !nextButton->isVisible()) return;
        nextButton->setOpacity(kNextPressedOpacity); // a second press fails the test above
        pressed->runAction(Sequence::create(ScaleTo::create(0.5f, 0.9f), ScaleTo::create(0.5f, 1.0f)));
        if (toolbar.mapButton()) toolbar.mapButton()->setEnabled(false);
        // All input stops until the cake-ready layer's build switches it on again.
        getEventDispatcher().setEnabled(false);
        AudioEngine::stopAllEffects();
        playClick();
        renderCakePicture();
        scheduleOnce(&StickerTable::showCakeReady, kRedirectDelay);
        return;
    default:
        return;
    }
}

void StickerTable::showThumbs(ui::Button* const (&thumbs)[kThumbCount], int chosen) {
    for (ui::Button* thumb : thumbs) thumb->setScale(designX(1.f));
    if (chosen >= 1 && chosen <= kThumbCount) thumbs[chosen - 1]->runAction(bob());
}

void StickerTable::resetStrip() {
    itemScroll->setInnerContainerSize(Size(scrollSize.width * 9.f, panelHeight()));
    itemScroll->jumpToRight();
    scheduleOnce(&StickerTable::scrollToFirstThumbs, 0.6f);
}

void StickerTable::openPanel() {
    isPanelOpen = true;
    const float dropY = designY(kPanelDrop);
    for (Node* button :
         {static_cast<Node*>(tagButton), static_cast<Node*>(photoButton), static_cast<Node*>(dollButton)})
        button->runAction(panelMove(MoveBy::create(kPanelMoveTime, Vec2(0.f, -dropY))));
    const Vec2 open(bottomPanel->getPositionX() + designX(-20.f), bottomPanel->getPositionY() + designY(10.f));
    itemScroll->runAction(panelMove(MoveTo::create(kPanelMoveTime, open)));
    closeButton->runAction(panelMove(MoveBy::create(kPanelMoveTime, Vec2(0.f, dropY))));
}

void StickerTable::stopThumbBobbing() {
    const float middle = itemScroll->getContentSize().height / 2.f;
    for (ui::Button* const* thumbs : {photoThumbs, dollThumbs, tagThumbs})
        for (int i = 0; i < kThumbCount; ++i) {
            thumbs[i]->stopAllActions();
            thumbs[i]->setPositionY(middle);
        }
}

void StickerTable::hideThumbs() {
    for (ui::Button* const* thumbs : {photoThumbs, dollThumbs, tagThumbs})
        for (int i = 0; i < kThumbCount; ++i) {
            thumbs[i]->stopAllActions();
            thumbs[i]->setScale(0.f);
        }
}

void StickerTable::scrollToFirstThumbs(float) { itemScroll->scrollToLeft(1.f, true); }

void StickerTable::onThumbPressed(Ref* sender) {
    // 1. Something covers the scene.
    if (isCovered()) return;
    auto* thumb = dynamic_cast<Node*>(sender);
    if (!thumb) return;

    // 2. The tapped thumbnail bobs.
    selectedThumb = sender;
    stopThumbBobbing();
    const int tag = thumb->getTag();
    if (tag != 0) thumb->runAction(bob());

    // 3. One apply at a time.
    if (!isApplying) {
        playClick();
        if (tag >= 500 && tag <= 531) currentItem = gameState().photo = tag - 500;
        else if (tag >= 700 && tag <= 735) currentItem = gameState().doll = tag - 700;
        else if (tag >= 1300 && tag <= 1335) currentItem = gameState().sticker = tag - 1300;
        isApplying = true;
        const int type = currentCategory;
        const int item = currentItem;
        scheduleOnce([this, type, item](float) { applyItem(type, item); }, kApplyDelay, "applyItem");
    }
    // 4. A pending release keeps its first due time.
    scheduleOnce(&StickerTable::unlockApply, kApplyEnableDelay);
}

// ---- placing the items ----

void StickerTable::applyItem(int type, int item) {
    AudioEngine::playEffect("particle.mp3", false, 1.0f, 0.0f, 1.0f);
    switch (type) {
    case kPhotoTag:
        gameState().photo = item;
        showImage(photoSprite, _cake->stickerTable.photos.picture(gameState().photo));
        break;
    case kStickerTag:
        nextButton->setVisible(true);
        gameState().sticker = item;
        // A drag or turn of the earlier tag is undone.
        tagSprite->stopAllActions();
        tagSprite->setPosition(_cake->stickerTable.tagAt);
        tagSprite->setRotation(0.f);
        showImage(tagSprite, format("birthday_tag_%d.png", gameState().sticker));
        break;
    case kDollTag:
        gameState().doll = item;
        showImage(dollSprite, _cake->stickerTable.dolls.picture(gameState().doll));
        break;
    default:
        break; // only the sound
    }
}

void StickerTable::unlockApply(float) { isApplying = false; }

// ---- dragging the birthday tag ----

Node* StickerTable::draggableAt(const Vec2& point) const {
    for (int tag = kFirstDraggableTag; tag <= lastStickerTag; ++tag) {
        Node* child = getChildByTag(tag);
        if (child && child->getBoundingBox().containsPoint(point)) return child;
    }
    return nullptr;
}

void StickerTable::forEachHeld(const std::function<void(Node*)>& work) {
    for (int tag = kFirstDraggableTag; tag <= lastStickerTag; ++tag) {
        Node* child = getChildByTag(tag);
        if (child && child->getOpacity() == kHeldOpacity) work(child);
    }
}

bool StickerTable::onTouchBegan(Touch* touch, Event*) {
    if (isCovered()) return true;
    touchPos = convertTouchToNodeSpace(touch);
    if (Node* hit = draggableAt(touchPos)) {
        hit->setOpacity(kHeldOpacity);
        hit->setLocalZOrder(kHeldZ);
    }
    return true;
}

void StickerTable::onTouchMoved(Touch* touch, Event*) {
    if (isCovered()) return;
    touchPos = convertTouchToNodeSpace(touch);
    forEachHeld([this](Node* held) {
        rotateLeftButton->setVisible(true);
        rotateRightButton->setVisible(true);
        held->setPosition(touchPos);
    });
}

void StickerTable::onTouchEnded(Touch* touch, Event*) {
    if (isCovered()) return;
    touchPos = convertTouchToNodeSpace(touch);
    forEachHeld([](Node* held) {
        held->setLocalZOrder(kCakeZ);
        held->setOpacity(kRestOpacity);
    });
    log("Vec2(%.0f,%.0f)", touchPos.x, touchPos.y);
}

// ---- the picture of the dressed cake ----

Sprite* StickerTable::maskedSpriteWithSprite1(Sprite* image, Sprite* mask, float offsetX, float offsetY) {
    return maskedSprite(image, mask, offsetX, offsetY);
}

void StickerTable::renderCakePicture() {
    const Size win = Director::getInstance().getWinSize();
    const int width = static_cast<int>(win.width);
    const int height = static_cast<int>(win.height);

    // An older cake's picture goes first: a picture that cannot be made or written leaves no cake for
    // the presentation rather than the previous one.
    FileUtils& files = FileUtils::getInstance();
    const std::string previous = files.getWritablePath() + kCakeFile;
    if (files.isFileExist(previous)) files.removeFile(previous);

    // 1. and 2. The dressed cake alone, at its places on the layer; the tag over the doll.
    itemScroll->setVisible(false);
    RenderTexture* layers = RenderTexture::create(width, height);
    if (!layers) {
        itemScroll->setVisible(true);
        return;
    }
    layers->begin();
    for (Node* part : {static_cast<Node*>(creamSprite), static_cast<Node*>(photoSprite),
                       static_cast<Node*>(patternSprite), static_cast<Node*>(decorSnapshot),
                       static_cast<Node*>(dollSprite), static_cast<Node*>(tagSprite)})
        if (part) layers->drawNode(part);
    layers->end();
    itemScroll->setVisible(true);

    // 3. The capture, upright, over the window.
    Sprite* capture = Sprite::createWithTexture(layers->getTexture());
    capture->setFlippedY(true);
    capture->setPosition(Vec2(designX(384.f), designY(512.f)));
    capture->setScale(1.f);
    addChild(capture, kCaptureZ);

    // 4. The cake's outline.
    Sprite* mask = createSprite(this, kMaskFile, Vec2(designX(384.f), designY(659.f)), 0, kBackgroundZ);
    if (!mask) {
        log("%s", "StickerTable: no cake outline to clip the picture with");
        capture->removeFromParent();
        return;
    }
    mask->setScale(designX(1.f), designY(1.f));

    // 5. Clipped.
    Sprite* result = maskedSpriteWithSprite1(capture, mask, 0.f, 0.f);
    capture->removeFromParent();
    mask->removeFromParent();
    if (!result) return;

    // 6. and 7. Window-sized, transparent outside the outline. The save keeps the target alive until
    // the file is written.
    RenderTexture* picture = RenderTexture::create(width, height);
    if (!picture) return;
    picture->begin();
    picture->drawNode(result);
    picture->end();
    picture->saveToFile(kCakeFile, RenderTexture::Format::PNG, true, [](RenderTexture*, const std::string& path, bool ok) {
        if (ok) log("filepath : %s", path.c_str());
        else log("the dressed cake could not be written to %s", path.c_str());
    });
}

void StickerTable::showCakeReady(float) {
    TextureCache& cache = TextureCache::getInstance();
    cache.removeAllTextures();
    cache.removeUnusedTextures();
    if (CakeReady* ready = CakeReady::create()) {
        addChild(ready, kReadyZ);
        ready->setTag(kCoveringLayerTag);
    }
}

// ---- pictures ----

void StickerTable::takePicture(SnapshotKind kind) {
    SnapshotSpec spec;
    spec.kind = SnapshotClass::StickerTable;
    spec.layer = this;
    spec.toolbar = &toolbar;
    spec.isTouchAllowed = [this] { return isTouchAllowed; };
    spec.controls = {toolbar.previewToggle(), itemScroll,          toolbar.musicToggle(),
                     toolbar.settingsButton(), toolbar.shareButton(), toolbar.soundToggle(),
                     toolbar.mapButton(),      stickerMenu,         toolbar.saveButton()};
    // The rotate buttons stay hidden after the shot until the tags open or the tag is dragged again.
    spec.staysHidden = {rotateLeftButton, rotateRightButton};
    takeSnapshot(spec, kind);
}

void StickerTable::onSharePressed(Ref*) { takePicture(SnapshotKind::Share); }

void StickerTable::onSavePressed(Ref*) { takePicture(SnapshotKind::Save); }
