// The cream-and-decoratives table.
//
// Index: per-cake tables / build (createScene, init, toolbar, cake, category menu, strip) / panels
// (onPanelButton, thumbnails, openPanel, scrollToFirstThumbs) / applying (applyItem, sparkleAt) / per-frame
// check and stars / touches on placed decoratives / next, renderDecorPicture and the mask / goToStickerTable.
#include "workshop/CreamTable.h"

#include "bridge/NativeInterface.h"
#include "shell/GameState.h"
#include "workshop/Cakes.h"
#include "toolkit/CustomActions.h"
#include "toolkit/LayerFactory.h"
#include "toolkit/NodeHelpers.h"
#include "toolkit/Snapshot.h"
#include "workshop/StickerTable.h"
#include "workshop/CakeSelection.h"

#include <cstdarg>
#include <cstdio>
#include <new>

using namespace engine;

namespace {

// Design units to layer coordinates.
Vec2 du(float x, float y) { return Vec2(designX(x), designY(y)); }

std::string format(const char* pattern, ...) {
    char buf[128];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(buf, sizeof(buf), pattern, args);
    va_end(args);
    return buf;
}

uint32_t playEffect(const char* file) { return AudioEngine::playEffect(file, false, 1.0f, 0.0f, 1.0f); }

constexpr const char* kOpeningPrompt = "Let us now stuff and decorate it with cream.mp3";
constexpr float kOpeningPromptLength = 4.15f;
constexpr const char* kClick = "btn.mp3";
constexpr const char* kApplySound = "particle.mp3";

constexpr int kCoverTag = kCoveringLayerTag; // the saved notice over the scene
constexpr float kPanelMoveSeconds = 1.0f;
constexpr float kPanelEasePeriod = 0.3f;
constexpr float kBobSeconds = 0.5f;
constexpr float kApplyDelay = 0.2f;
constexpr float kApplyLock = 0.5f;
constexpr float kTapWindow = 0.4f;
constexpr float kDragLift = 60.f; // a dragged decorative floats this far above the finger
const Vec2 kToolParking(50000.f, -48976.f);
const Vec2 kToolParkedAfterCream(50000.f, 50000.f);

// What each category shows in the strip.
struct Category {
    int tag;
    int firstThumbTag; // item n has tag firstThumbTag + n
    float spacing;     // design units between neighbours
    const char* prompt;
};
constexpr Category kCreamCategory = {CreamTable::kCreamTag, 500, 170.f, "Garnish it with a yummy cream.mp3"};
constexpr Category kPatternCategory = {CreamTable::kPatternTag, 700, 210.f, "Make your favourite design on it.mp3"};
constexpr Category kDecorCategory = {CreamTable::kDecorTag, 1300, 210.f, "Stuff it with the fruits  decoratives.mp3"};
constexpr float kCreamFactor = 7.f; // the strip's inner width for the creams, in scrollSize widths
constexpr float kDecorFactor = 29.5f;
constexpr float kInitialFactor = 8.f;

// Bobbing of the chosen thumbnail: up 5, down 5, forever.
Action* bobbing() {
    return RepeatForever::create(
        Sequence::create(MoveBy::create(kBobSeconds, Vec2(0, designY(5))), MoveBy::create(kBobSeconds, Vec2(0, designY(-5)))));
}

ActionInterval* elastic(ActionInterval* move) { return EaseElasticOut::create(move, kPanelEasePeriod); }

} // namespace

int CreamTable::patternCount() const { return _cake ? _cake->creamTable.patternCount : 0; }

Sprite* CreamTable::decorativeByTag(int tag) const { return dynamic_cast<Sprite*>(getChildByTag(tag)); }

template <typename F> void CreamTable::forEachThumb(F fn) {
    for (ui::Button* thumb : creamThumbs)
        if (thumb) fn(thumb);
    for (int i = 0; i < patternCount(); ++i)
        if (patternThumbs[i]) fn(patternThumbs[i]);
    for (ui::Button* thumb : decorThumbs)
        if (thumb) fn(thumb);
}

bool CreamTable::isCovered() const { return getChildByTag(kCoverTag) != nullptr; }

void CreamTable::countCategory(bool& counted) {
    if (counted) return;
    counted = true;
    ++usedCategoryCount;
}

Vec2 CreamTable::layerPoint(const Touch* touch) const { return convertTouchToNodeSpace(touch); }

// ---------------------------------------------------------------------------------------------------
// Build

Scene* CreamTable::createScene() { return sceneWith(create()); }

CreamTable* CreamTable::create() { return initialised(new (std::nothrow) CreamTable()); }

bool CreamTable::init() {
    if (!Layer::init()) return false;

    NativeInterface::GASetScreen("Tovanelle : CakeDecore");
    _cake = &chosenCake();
    isTouchAllowed = true;

    // A tree picture left over from an earlier cake is not this cake's.
    FileUtils& files = FileUtils::getInstance();
    const std::string oldTree = files.getWritablePath() + "my_tree.png";
    if (files.isFileExist(oldTree)) files.removeFile(oldTree);

    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, this);
    // The oven left input off; it comes back with this scene.
    getEventDispatcher().setEnabled(false);
    getEventDispatcher().setEnabled(true);

    runAction(Sequence::create(DelayTime::create(0.f), SoundAction::create(kOpeningPrompt, kOpeningPromptLength, 0)));

    bgSprite = createSprite(this, "cd_bg.png", du(384, 512), 0, 0);
    if (bgSprite) bgSprite->setScale(designX(1), designY(1));

    buildToolbar();

    hintSprite = createSprite(this, "game_hint_decorative.png", Vec2(661, 724), 0, 5);
    if (hintSprite) {
        hintSprite->setScale(designX(1));
        hintSprite->setVisible(false);
        hintSprite->runAction(
            RepeatForever::create(Sequence::create(RotateTo::create(1.f, 5.f), RotateTo::create(1.f, -5.f))));
    }

    tableSprite = createSprite(this, "cd_table_1.png", Vec2(376, 508), 0, 0);

    buildCake();
    buildCategoryMenu();

    bottomPanel = createSprite(this, "BottomPanelCakeDecor.png", du(384, 142), 0, -10);
    if (bottomPanel) bottomPanel->setScale(designX(1), designY(1));

    scrollSize = Size(designX(256), designY(176));
    buildStrip();

    // The preview hides the panel, the strip and the category menu with the toolbar buttons.
    if (bottomPanel) toolbar.addPreviewNode(bottomPanel);
    toolbar.addPreviewNode(itemScroll);
    toolbar.addPreviewNode(categoryMenu);

    scheduleUpdate();

    if (gameState().tallLayout) setScaleY(0.75f);
    return true;
}

void CreamTable::buildToolbar() {
    ToolbarConfig config;
    config.variant = ToolbarVariant::Animated;
    config.isTouchAllowed = [this] { return isTouchAllowed; };
    config.mapTarget = [] { return CakeSelection::createScene(); };
    config.onShare = [this](Ref* sender) { onSharePressed(sender); };
    config.onSave = [this](Ref* sender) { onSavePressed(sender); };
    toolbar.build(this, config);
}

// The picture shows the running scene without the toolbar, the strip and the category menu.
void CreamTable::takePicture(SnapshotKind kind) {
    SnapshotSpec spec;
    spec.kind = SnapshotClass::CreamTable;
    spec.layer = this;
    spec.toolbar = &toolbar;
    spec.isTouchAllowed = [this] { return isTouchAllowed; };
    spec.controls = toolbarControls(toolbar);
    spec.controls.push_back(itemScroll);
    spec.controls.push_back(categoryMenu);
    takeSnapshot(spec, kind);
}

void CreamTable::onSharePressed(Ref*) { takePicture(SnapshotKind::Share); }

void CreamTable::onSavePressed(Ref*) { takePicture(SnapshotKind::Save); }

void CreamTable::buildCake() {
    const CakeSpec::CreamTableSpec& cake = _cake->creamTable;

    shapeSprite = createSprite(this, cake.shape, cake.shapeAt, 0, 5);

    // The cream is revealed by a bar: cake 1 from its top edge down, the others from the left edge.
    Sprite* cream = Sprite::create(cake.cream(gameState().cream));
    creamReveal = ProgressTimer::create(cream);
    creamReveal->setType(ProgressTimer::Type::BAR);
    creamReveal->setMidpoint(Vec2(0, 1));
    creamReveal->setBarChangeRate(cake.reveal == CreamReveal::FromTop ? Vec2(0, 1) : Vec2(1, 0));
    creamReveal->setPercentage(0);
    creamReveal->setPosition(cake.creamAt);
    addChild(creamReveal, 5);

    patternSprite = createSprite(this, cake.pattern(gameState().pattern), cake.patternAt, 0, 5);
    if (patternSprite) patternSprite->setVisible(false);

    creamTool = createSprite(this, format("thumb_cream_%d.png", gameState().cream), kToolParking, 0, 100);
}

void CreamTable::buildCategoryMenu() {
    auto button = [this](const std::string& file, int tag, const Vec2& position, float scale) {
        MenuItemImage* item = MenuItemImage::create(file, file, [this](Ref* sender) { onPanelButton(sender); });
        item->setTag(tag);
        item->setPosition(position);
        item->setScale(scale);
        return item;
    };
    const CakeSpec::CreamTableSpec& cake = _cake->creamTable;
    creamButton = button("btn_cream.png", kCreamTag, du(151.52f, 135.95f), designX(1));
    patternButton = button(cake.patternButton, kPatternTag, du(cake.patternButtonAt.x, cake.patternButtonAt.y),
                           designX(1));
    decorButton = button("btn_decoratives.png", kDecorTag, du(616.07f, 157.2f), designX(1));
    nextButton = button("btn_next.png", kNextTag, Vec2(designX(720), designY(966.931f + gameState().edgeOffset)), designX(1));
    nextButton->setVisible(false);
    nextButton->runAction(
        RepeatForever::create(Sequence::create(ScaleTo::create(0.3f, 1.1f), ScaleTo::create(0.3f, 1.0f))));
    closeButton = button("btn_close.png", kCloseTag, du(727, 281.5f), 0.9f);
    closeButton->runAction(MoveBy::create(0.f, Vec2(0, designY(-500)))); // below the screen

    categoryMenu = Menu::create(creamButton, closeButton, patternButton, decorButton, nextButton);
    categoryMenu->setPosition(Vec2(0, -1000));
    addChild(categoryMenu, 11);
    // The buttons slide up into view as the scene opens.
    categoryMenu->runAction(
        Sequence::create(DelayTime::create(0.f), EaseBackOut::create(MoveTo::create(0.5f, Vec2::ZERO))));
}

void CreamTable::buildStrip() {
    const float panelHeight = bottomPanel ? bottomPanel->getContentSize().height : 0.f;
    itemScroll = ui::ScrollView::create();
    itemScroll->setDirection(ui::ScrollView::Direction::HORIZONTAL);
    itemScroll->setContentSize(Size(scrollSize.width * 3.2f, panelHeight * designY(1)));
    itemScroll->setAnchorPoint(Vec2(0.5f, 0.5f));
    itemScroll->setPosition(Vec2(bottomPanel ? bottomPanel->getPositionX() : designX(384), designY(-500)));
    addChild(itemScroll, 200);
    itemScroll->setInnerContainerSize(Size(scrollSize.width * kInitialFactor, panelHeight));
    itemScroll->jumpToRight();
    scheduleOnce(&CreamTable::scrollToFirstThumbs, 0.1f);

    const Size visible = itemScroll->getContentSize();
    auto fill = [this, &visible](ui::Button** slots, int count, const Category& category, const auto& imageOf) {
        float x = visible.width / 5.f;
        for (int n = 1; n <= count; ++n) {
            const std::string image = imageOf(n);
            ui::Button* thumb = ui::Button::create(image, image, image, ui::TextureResType::LOCAL);
            thumb->setTag(category.firstThumbTag + n);
            thumb->setPosition(Vec2(x, visible.height / 2.f));
            thumb->setScale(0.f); // hidden until its category opens
            thumb->addClickEventListener([this](Ref* sender) { onThumbPressed(sender); });
            itemScroll->addChild(thumb, 100);
            slots[n - 1] = thumb;
            x += designX(category.spacing);
        }
    };
    fill(creamThumbs, kCreamCount, kCreamCategory, [](int n) { return format("thumb_cream_%d.png", n); });
    currentCategory = 1;
    fill(patternThumbs, patternCount(), kPatternCategory, [this](int n) { return _cake->creamTable.patternThumb(n); });
    fill(decorThumbs, kDecorCount, kDecorCategory, [](int n) { return format("thumb_cake_decorative_%d.png", n); });
}

// ---------------------------------------------------------------------------------------------------
// Panels

void CreamTable::onPanelButton(Ref* sender) {
    auto* button = dynamic_cast<Node*>(sender);
    if (!button) return;
    if (itemScroll->getNumberOfRunningActions() > 0 || !isTouchAllowed || isCovered()) return;
    if (button->getTag() == kCloseTag && !isPanelOpen) return;

    stopThumbBobbing();
    hideThumbs();

    const int tag = button->getTag();
    currentCategory = tag;
    playEffect(kClick);
    log("Tag : %d", tag);

    switch (tag) {
    case kCreamTag:
    case kPatternTag:
    case kDecorTag:
        openCategory(tag);
        break;
    case kCloseTag:
        closePanel();
        break;
    case kNextTag:
        pressNext(button);
        break;
    default:
        break;
    }
    scheduleOnce(&CreamTable::scrollToFirstThumbs, 0.6f);
}

void CreamTable::openCategory(int tag) {
    openPanel();
    AudioEngine::stopAllEffects();

    const Category& category = tag == kCreamTag ? kCreamCategory : tag == kPatternTag ? kPatternCategory : kDecorCategory;
    playEffect(category.prompt);

    ui::Button** thumbs = creamThumbs;
    int count = kCreamCount;
    int current = gameState().cream;
    float factor = kCreamFactor;
    if (tag == kPatternTag) {
        thumbs = patternThumbs;
        count = patternCount();
        current = gameState().pattern;
        factor = _cake->creamTable.patternStripWidth;
    } else if (tag == kDecorTag) {
        thumbs = decorThumbs;
        count = kDecorCount;
        current = selectedDecorative;
        factor = kDecorFactor;
    }
    for (int i = 0; i < count; ++i)
        if (thumbs[i]) thumbs[i]->setScale(designX(1));
    if (current >= 1 && current <= count && thumbs[current - 1]) thumbs[current - 1]->runAction(bobbing());

    const float panelHeight = bottomPanel ? bottomPanel->getContentSize().height : 0.f;
    itemScroll->setInnerContainerSize(Size(scrollSize.width * factor, panelHeight));
    itemScroll->jumpToRight();
}

void CreamTable::closePanel() {
    isPanelOpen = false;
    for (Node* button : {static_cast<Node*>(decorButton), static_cast<Node*>(creamButton),
                         static_cast<Node*>(patternButton)})
        button->runAction(elastic(MoveBy::create(kPanelMoveSeconds, Vec2(0, designY(500)))));
    const float panelX = bottomPanel ? bottomPanel->getPositionX() : designX(384);
    itemScroll->runAction(elastic(MoveTo::create(kPanelMoveSeconds, Vec2(panelX, designY(-500)))));
    closeButton->runAction(elastic(MoveBy::create(kPanelMoveSeconds, Vec2(0, designY(-500)))));
}

void CreamTable::openPanel() {
    isPanelOpen = true;
    for (Node* button : {static_cast<Node*>(decorButton), static_cast<Node*>(creamButton),
                         static_cast<Node*>(patternButton)})
        button->runAction(elastic(MoveBy::create(kPanelMoveSeconds, Vec2(0, designY(-500)))));
    const Vec2 panel = bottomPanel ? bottomPanel->getPosition() : du(384, 142);
    itemScroll->runAction(
        elastic(MoveTo::create(kPanelMoveSeconds, Vec2(panel.x + designX(-20), panel.y + designY(10)))));
    closeButton->runAction(elastic(MoveBy::create(kPanelMoveSeconds, Vec2(0, designY(500)))));
}

void CreamTable::stopThumbBobbing() {
    const float middle = itemScroll->getContentSize().height / 2.f;
    forEachThumb([middle](ui::Button* thumb) {
        thumb->stopAllActions();
        thumb->setPositionY(middle);
    });
}

void CreamTable::hideThumbs() {
    forEachThumb([](ui::Button* thumb) {
        thumb->stopAllActions();
        thumb->setScale(0.f);
    });
}

void CreamTable::onThumbPressed(Ref* sender) {
    auto* thumb = dynamic_cast<Node*>(sender);
    if (!thumb || !isTouchAllowed || isCovered()) return;

    selectedThumb = sender;
    stopThumbBobbing();
    const int tag = thumb->getTag();
    if (tag != 0) thumb->runAction(bobbing());

    if (!isApplying) {
        playEffect(kClick);
        if (tag >= 500 && tag <= 531) currentItem = gameState().cream = tag - 500;
        else if (tag >= 700 && tag <= 735) currentItem = gameState().pattern = tag - 700;
        else if (tag >= 1300 && tag <= 1335) currentItem = selectedDecorative = tag - 1300;
        isApplying = true;
        const int type = currentCategory;
        const int item = currentItem;
        scheduleOnce([this, type, item](float) { applyItem(type, item); }, kApplyDelay, "applyItem");
    }
    // A lock already pending keeps its first due time: the strip unlocks 0.5 s after the accepted tap.
    scheduleOnce(&CreamTable::unlockApply, kApplyLock);
}

void CreamTable::unlockApply(float) { isApplying = false; }

void CreamTable::scrollToFirstThumbs(float) { itemScroll->scrollToLeft(1.f, true); }

// ---------------------------------------------------------------------------------------------------
// Applying

void CreamTable::applyItem(int type, int item) {
    playEffect(kApplySound);
    const CakeSpec::CreamTableSpec& cake = _cake->creamTable;

    if (type == kCreamTag) {
        gameState().cream = item;
        if (creamTool) creamTool->setTexture(format("thumb_cream_%d.png", item));
        isTouchAllowed = false; // until the per-frame check sees the cream finished
        creamReveal->setPercentage(0);
        creamReveal->setVisible(true);
        creamReveal->getSprite()->setTexture(cake.cream(gameState().cream));
        creamReveal->runAction(ProgressTo::create(kRevealSeconds, 100));
        if (creamTool) {
            creamTool->setPosition(cake.toolStart);
            std::vector<FiniteTimeAction*> moves;
            for (const ToolMove& move : cake.toolPath) moves.push_back(MoveTo::create(move.seconds, move.to));
            creamTool->runAction(Sequence::createWithVector(moves));
        }
    } else if (type == kPatternTag) {
        gameState().pattern = item;
        countCategory(isPatternCounted);
        if (patternSprite) {
            patternSprite->setVisible(true);
            patternSprite->setTexture(cake.pattern(gameState().pattern));
        }
    } else if (type == kDecorTag) {
        countCategory(isDecorCounted);
        ++lastDecorTag;
        // Items 10 and 12 flip between two pictures; they and item 20 stand on their base.
        const char* firstFrame = item == 10 ? "cake_decorative_10_1.png" : item == 12 ? "cake_decorative_12_1.png" : nullptr;
        const char* secondFrame = item == 10 ? "cake_decorative_10_2.png" : item == 12 ? "cake_decorative_12_2.png" : nullptr;
        const std::string first = firstFrame ? std::string(firstFrame) : format("cake_decorative_%d.png", item);
        Sprite* decor = createSprite(this, first, du(386, 327), lastDecorTag, 5);
        if (!decor) return;
        if (firstFrame) {
            decor->setAnchorPoint(Vec2(0.5f, 0.f));
            decor->runAction(RepeatForever::create(
                Sequence::create(ImageChange::create(secondFrame, 0.2f), ImageChange::create(first, 0.2f))));
        } else if (item == 20) {
            decor->setAnchorPoint(Vec2(0.5f, 0.f));
        }
        const int x = randomInt(cake.decorMinX, cake.decorMaxX);
        const int y = randomInt(cake.decorMinY, cake.decorMaxY);
        decor->setPosition(Vec2(static_cast<float>(x), static_cast<float>(y)));
        const Vec2 at = decor->getPosition();
        runAction(Sequence::create(DelayTime::create(0.f), CallFunc::create([this, at] { sparkleAt(at); })));
    }
}

void CreamTable::sparkleAt(const Vec2& position) {
    ParticleSystemQuad* emitter = ParticleSystemQuad::create();
    if (!emitter) return;
    emitter->setPosition(position);
    addChild(emitter, 9999);
    emitter->setAutoRemoveOnFinish(true);
    emitter->setScale(designX(1), designX(1));
}

// ---------------------------------------------------------------------------------------------------
// Per-frame check and stars

void CreamTable::update(float) {
    if (usedCategoryCount == 3) {
        nextButton->setVisible(true);
        if (!isStarsShown) {
            isStarsShown = true;
            scheduleOnce(&CreamTable::showStars, 1.f);
        }
    }
    if (creamReveal->getPercentage() == 100.f && !isTouchAllowed) {
        countCategory(isCreamCounted);
        isTouchAllowed = true;
        if (creamTool) {
            // The tool's path on the second cake outlasts the reveal: it must not walk back onto the cake.
            creamTool->stopAllActions();
            creamTool->setPosition(kToolParkedAfterCream);
        }
        creamReveal->setPercentage(99);
        if (shapeSprite) {
            shapeSprite->setPosition(_cake->creamTable.creamAt);
            shapeSprite->setTexture(_cake->creamTable.cream(gameState().cream));
        }
    }
}

void CreamTable::showStars(float) {
    if (ParticleSystemQuad* stars = addParticle(this, "starParticle1.plist", du(384, 512), false, true, 9999))
        stars->setScale(designX(1));
}

// ---------------------------------------------------------------------------------------------------
// Touches on the placed decoratives

bool CreamTable::onTouchBegan(Touch* touch, Event*) {
    touchPos = layerPoint(touch);
    if (!isTouchAllowed || isCovered()) return true;

    // The oldest decorative under the finger wins.
    Sprite* hit = nullptr;
    for (int tag = kFirstDecorTag - 1; tag <= lastDecorTag && !hit; ++tag) {
        Sprite* decor = decorativeByTag(tag);
        if (decor && decor->getBoundingBox().containsPoint(touchPos)) hit = decor;
    }
    if (!hit) return true;

    ++tapCount;
    log("CountTap = %d,%d", tapCount, hit->getTag());
    if (tapCount == 3) {
        tapCount = 0;
        if (hintSprite)
            hintSprite->runAction(Sequence::create(ScaleTo::create(0.2f, designX(1) * 1.1f),
                                                   ScaleTo::create(0.2f, designX(1)), Hide::create()));
        hit->removeFromParent();
    } else {
        // A reset already pending keeps its first due time: the window runs from the first tap.
        scheduleOnce(&CreamTable::resetTapCount, kTapWindow);
        if (hintSprite) hintSprite->setVisible(true);
        hit->setName("move");
        hit->setLocalZOrder(6);
    }
    return true;
}

void CreamTable::onTouchMoved(Touch* touch, Event*) {
    touchPos = layerPoint(touch);
    if (!isTouchAllowed || isCovered()) return;
    if (!_cake->creamTable.isInDragRegion(touchPos)) return; // it stays where it was
    for (int tag = kFirstDecorTag - 1; tag <= lastDecorTag; ++tag) {
        Sprite* decor = decorativeByTag(tag);
        if (decor && decor->getName() == "move") decor->setPosition(Vec2(touchPos.x, touchPos.y + kDragLift));
    }
}

void CreamTable::onTouchEnded(Touch* touch, Event*) {
    touchPos = layerPoint(touch);
    if (!isTouchAllowed || isCovered()) return;
    for (int tag = kFirstDecorTag - 1; tag <= lastDecorTag; ++tag) {
        Sprite* decor = decorativeByTag(tag);
        if (decor && decor->getName() == "move") {
            decor->setLocalZOrder(5);
            decor->setOpacity(255);
            decor->setName("move1");
        }
    }
    if (hintSprite) hintSprite->setVisible(false);
    log("Vec2(%.0f,%.0f)", touchPos.x, touchPos.y);
}

void CreamTable::resetTapCount(float) { tapCount = 0; }

// ---------------------------------------------------------------------------------------------------
// Next, the decoratives' picture and the way out

void CreamTable::pressNext(Node* button) {
    if (nextButton->getOpacity() != 255 || !nextButton->isVisible()) return;
    getEventDispatcher().setEnabled(false); // the sticker table switches it on again
    AudioEngine::stopAllEffects();
    playEffect(kClick);
    renderDecorPicture();
    nextButton->setOpacity(250); // a second press fails the opacity test
    button->runAction(Sequence::create(ScaleTo::create(0.5f, 0.9f), ScaleTo::create(0.5f, 1.0f)));
    scheduleOnce(&CreamTable::goToStickerTable, 1.5f);
}

void CreamTable::renderDecorPicture() {
    const Size win = Director::getInstance().getWinSize();
    const int width = static_cast<int>(win.width);
    const int height = static_cast<int>(win.height);

    // An earlier cake's picture goes first: one that cannot be made or written (a full disk) leaves no
    // decoratives for the sticker table rather than that cake's.
    FileUtils& files = FileUtils::getInstance();
    const std::string previous = files.getWritablePath() + kTreeFile;
    if (files.isFileExist(previous)) files.removeFile(previous);

    // 1. Only the placed decoratives, at their places in the layer.
    RenderTexture* decorTarget = RenderTexture::create(width, height);
    if (!decorTarget) return;
    decorTarget->beginWithClear(0, 0, 0, 0);
    for (int tag = kFirstDecorTag - 1; tag <= lastDecorTag; ++tag)
        if (Node* decor = getChildByTag(tag)) decorTarget->drawNode(decor);
    decorTarget->end();

    // 2. The capture, at the window's centre.
    Sprite* capture = Sprite::createWithTexture(decorTarget->getTexture());
    if (!capture) return;
    capture->setFlippedY(true);
    capture->setPosition(du(384, 512));
    capture->setScale(1.f);
    addChild(capture, 111);

    // 3. The cake's outline, over the cream.
    Sprite* mask = createSprite(this, _cake->creamTable.outline,
                                Vec2(creamReveal->getPositionX() - 5, creamReveal->getPositionY()), 0, 0);
    Sprite* result = nullptr;
    if (mask) {
        mask->setScale(designX(1), designY(1) * 1.2f);
        // 4. The decoratives inside the outline.
        result = maskedSpriteWithSprite1(capture, mask, 0, 0);
        mask->removeFromParent();
    } else {
        log("%s", "CreamTable: no outline to clip the decoratives with; the picture stays empty");
    }
    // 5.
    capture->removeFromParent();

    // 6, 7. The window-sized picture; the save keeps the target alive until the file is written.
    RenderTexture* treeTarget = RenderTexture::create(width, height);
    if (!treeTarget) return;
    treeTarget->beginWithClear(0, 0, 0, 0);
    if (result) treeTarget->drawNode(result);
    treeTarget->end();
    treeTarget->saveToFile(kTreeFile, RenderTexture::Format::PNG, true,
                           [](RenderTexture*, const std::string& fullPath, bool ok) {
                               if (ok) log("filepath : %s", fullPath.c_str());
                               else log("CreamTable: could not write %s", fullPath.c_str());
                           });
}

Sprite* CreamTable::maskedSpriteWithSprite1(Sprite* image, Sprite* mask, float offsetX, float offsetY) {
    return maskedSprite(image, mask, offsetX, offsetY);
}

void CreamTable::goToStickerTable(float) {
    TextureCache& cache = TextureCache::getInstance();
    cache.removeAllTextures();
    cache.removeUnusedTextures();
    Director::getInstance().replaceScene(StickerTable::createScene());
}
