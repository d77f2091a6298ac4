/*
 * Runs a thumbnail strip that all categories share: build() lays their thumbnails over one another
 * in one scroll view, and scale decides which are seen. Taps reach press() directly or through the
 * table's onThumbTapped; it moves the bobbing, reports the choice and leaves the apply and the
 * unlock to the layer's scheduler. build() has to succeed first, and setButtons() has to come
 * before open() and close(). Those two shift the buttons by relative steps, so they must
 * alternate, or the buttons end up 500 units off.
 */
#include "toolkit/ItemPanel.h"

#include "shell/GameState.h"
#include "toolkit/DesignUnits.h"
#include "toolkit/Sounds.h"

using namespace engine;

namespace {

constexpr int kStripZ = 200;
constexpr int kThumbZ = 100;
constexpr float kMoveSeconds = 1.0f;
constexpr float kEasePeriod = 0.3f;
constexpr float kBobSeconds = 0.5f;
constexpr float kDrop = 500.f; // design units the buttons, strip and close button travel
constexpr float kApplyDelay = 0.2f;
// Longer than kApplyDelay, so the apply of one press comes due before another press can be taken.
constexpr float kApplyLock = 0.5f;

// Bobbing of the chosen thumbnail: up 5, down 5, forever.
Action* bobbing() {
    // Both moves are relative and cancel out, so a full cycle ends where it began; cut short, it
    // leaves the thumbnail off its line, which stopBobbing() corrects.
    return RepeatForever::create(Sequence::create(MoveBy::create(kBobSeconds, Vec2(0, designY(5))),
                                                  MoveBy::create(kBobSeconds, Vec2(0, designY(-5)))));
}

ActionInterval* elastic(ActionInterval* move) { return EaseElasticOut::create(move, kEasePeriod); }

// thumbs() returns a reference, so the empty answer needs a vector that outlives the call.
const std::vector<ui::Button*>& noThumbs() {
    static const std::vector<ui::Button*> none;
    return none;
}

} // namespace

bool ItemPanel::build(const Config& config) {
    if (!config.layer || !config.bottomPanel) {
        logError("%s", "ItemPanel::build: no layer or panel to put the strip on");
        return false;
    }
    // Copied before the strips are made: each Strip points at a Category inside this copy, so its
    // categories vector must not change afterwards.
    _config = config;
    Layer* layer = _config.layer;

    // The strip, below the screen until a category opens.
    _window = Size(designX(256), designY(176));
    _strip = ui::ScrollView::create();
    _strip->setDirection(ui::ScrollView::Direction::HORIZONTAL);
    // In a 768 x 1024 window the view is 256 * 3.2 = 819.2 wide, a little wider than the screen.
    _strip->setContentSize(Size(_window.width * 3.2f, panelHeight() * designY(1) + _config.extraStripHeight));
    _strip->setAnchorPoint(Vec2(0.5f, 0.5f));
    _strip->setPosition(Vec2(_config.bottomPanel->getPositionX(), designY(-kDrop)));
    layer->addChild(_strip, kStripZ);
    setStripWidth(_config.firstStripWidth);
    scrollToFirstThumbs(0.1f);

    // The thumbnails, hidden until their category opens; every category starts at the same place.
    const Size visible = _strip->getContentSize();
    _strips.clear();
    for (const Category& category : _config.categories) {
        Strip strip{&category, {}};
        // With a view 819.2 wide and a spacing of 170, the thumbnails' middles fall at 163.84,
        // 333.84, 503.84 and so on.
        float x = visible.width / 5.f;
        for (int n = 1; n <= category.count; ++n) {
            const std::string image = category.thumbFile(n);
            ui::Button* thumb = ui::Button::create(image, image, image, ui::TextureResType::LOCAL);
            thumb->setTag(category.firstThumbTag + n);
            thumb->setPosition(Vec2(x, visible.height / 2.f));
            thumb->setScale(0.f);
            thumb->addClickEventListener([this](Ref* sender) {
                if (_config.onThumbTapped) _config.onThumbTapped(sender);
                else press(sender);
            });
            _strip->addChild(thumb, kThumbZ);
            strip.thumbs.push_back(thumb);
            x += designX(category.spacing);
        }
        _strips.push_back(std::move(strip));
    }
    _currentCategory = 0;
    _moving = false;
    _bobbing = nullptr;
    return true;
}

// The pointers are kept as given and used unchecked by open() and close(), so the nodes must be
// non-null and outlive those calls.
void ItemPanel::setButtons(std::vector<Node*> categoryButtons, Node* closeButton) {
    _categoryButtons = std::move(categoryButtons);
    _closeButton = closeButton;
}

void ItemPanel::slideIn(Menu* menu) {
    menu->setPosition(Vec2(0.f, -1000.f));
    menu->runAction(Sequence::create(DelayTime::create(0.f), EaseBackOut::create(MoveTo::create(0.5f, Vec2::ZERO))));
}

float ItemPanel::panelHeight() const { return _config.bottomPanel->getContentSize().height; }

const ItemPanel::Strip* ItemPanel::stripOf(int category) const {
    for (const Strip& strip : _strips)
        if (strip.category->id == category) return &strip;
    return nullptr;
}

const std::vector<ui::Button*>& ItemPanel::thumbs(int category) const {
    const Strip* strip = stripOf(category);
    return strip ? strip->thumbs : noThumbs();
}

template <typename F> void ItemPanel::forEachThumb(F fn) {
    for (const Strip& strip : _strips)
        for (ui::Button* thumb : strip.thumbs) fn(thumb);
}

bool ItemPanel::isAtRest() const { return _strip && !_moving && !_strip->isAutoScrolling() && !_strip->isDragging(); }

bool ItemPanel::isBobbing(int category, int n) const {
    const std::vector<ui::Button*>& all = thumbs(category);
    return _bobbing && n >= 1 && n <= static_cast<int>(all.size()) && all[static_cast<size_t>(n - 1)] == _bobbing;
}

std::vector<ItemPanel::ShownThumb> ItemPanel::shownThumbs(int category) const {
    std::vector<ShownThumb> shown;
    const std::vector<ui::Button*>& all = thumbs(category);
    for (size_t i = 0; i < all.size(); ++i) {
        const ui::Button* thumb = all[i];
        if (thumb->getScale() <= 0.f || !thumb->isVisible()) continue;
        // The box is in the parent's coordinates, hence the conversion through the parent and not
        // through the thumbnail itself.
        const Rect box = thumb->getBoundingBox();
        const Vec2 world = thumb->getParent()->convertToWorldSpace(Vec2(box.getMidX(), box.getMidY()));
        if (_strip->isInVisibleArea(world)) shown.push_back({static_cast<int>(i) + 1, world});
    }
    return shown;
}

// The strip's slide; the panel counts as moving until it has ended.
void ItemPanel::slideStrip(const Vec2& to) {
    // The sequence's last step clears the flag, so stopping the strip's actions midway would leave
    // the panel counted as moving.
    _moving = true;
    _strip->runAction(
        Sequence::create(elastic(MoveTo::create(kMoveSeconds, to)), CallFunc::create([this] { _moving = false; })));
}

// Does not stop an earlier thumbnail: press() calls stopBobbing() first, or the old one would go
// on moving while _bobbing names the new one.
void ItemPanel::bob(ui::Button* thumb) {
    thumb->runAction(bobbing());
    _bobbing = thumb;
}

bool ItemPanel::isStripMoving() const {
    return isMoving() || (_strip && (_strip->isAutoScrolling() || _strip->pressStoppedAutoScroll()));
}

void ItemPanel::open() {
    _open = true;
    for (Node* button : _categoryButtons)
        button->runAction(elastic(MoveBy::create(kMoveSeconds, Vec2(0, designY(-kDrop)))));
    // The strip goes to an absolute place worked out from the panel art, 20 units left of it and
    // 10 above, unlike the buttons' relative moves.
    const Vec2 panel = _config.bottomPanel->getPosition();
    slideStrip(Vec2(panel.x + designX(-20), panel.y + designY(10)));
    _closeButton->runAction(elastic(MoveBy::create(kMoveSeconds, Vec2(0, designY(kDrop)))));
}

void ItemPanel::close() {
    _open = false;
    for (Node* button : _categoryButtons)
        button->runAction(elastic(MoveBy::create(kMoveSeconds, Vec2(0, designY(kDrop)))));
    slideStrip(Vec2(_config.bottomPanel->getPositionX(), designY(-kDrop)));
    _closeButton->runAction(elastic(MoveBy::create(kMoveSeconds, Vec2(0, designY(-kDrop)))));
}

// Hides nothing, so thumbnails of another category stay visible until hideThumbs() is called. An
// unknown category shows nothing, and a choice beyond the count bobs nothing.
void ItemPanel::showThumbs(int category, int chosen) {
    const std::vector<ui::Button*>& shown = thumbs(category);
    for (ui::Button* thumb : shown) thumb->setScale(designX(1));
    if (chosen >= 1 && chosen <= static_cast<int>(shown.size())) bob(shown[static_cast<size_t>(chosen - 1)]);
}

// Resetting the height matters because a bob stopped halfway leaves the thumbnail up to 5 units
// high, and the next bob would start from there.
void ItemPanel::stopBobbing() {
    _bobbing = nullptr;
    const float middle = _strip->getContentSize().height / 2.f;
    forEachThumb([middle](ui::Button* thumb) {
        thumb->stopAllActions();
        thumb->setPositionY(middle);
    });
}

void ItemPanel::hideThumbs() {
    _bobbing = nullptr;
    forEachThumb([](ui::Button* thumb) {
        thumb->stopAllActions();
        thumb->setScale(0.f);
    });
}

void ItemPanel::setStripWidth(float windows) {
    // In a 768-wide window 8 windows make 2048 points of inner width. The jump to the right end
    // gives a following scrollToFirstThumbs() a distance to glide back over.
    _strip->setInnerContainerSize(Size(_window.width * windows, panelHeight()));
    _strip->jumpToRight();
}

void ItemPanel::scrollToFirstThumbs(float delay) {
    _config.layer->scheduleOnce([this](float) { _strip->scrollToLeft(1.f, true); }, delay, "scrollToFirstThumbs");
}

// Finds the item by comparing pointers across all strips, not by tag; a sender that is no button,
// or no thumbnail of this panel, is ignored.
void ItemPanel::press(Ref* sender) {
    auto* thumb = dynamic_cast<ui::Button*>(sender);
    if (!thumb) return;
    const Strip* owner = nullptr;
    int n = 0;
    for (const Strip& strip : _strips)
        for (size_t i = 0; i < strip.thumbs.size(); ++i)
            if (strip.thumbs[i] == thumb) {
                owner = &strip;
                n = static_cast<int>(i) + 1;
            }
    if (!owner) return;

    stopBobbing();
    bob(thumb);
    // The bobbing has already moved, even for a locked press. For example, a press at 0 s is
    // applied at 0.2 s; one at 0.3 s bobs its thumbnail but leaves _currentItem alone; one at 0.6
    // s is taken again.
    if (!_applying) {
        playClick();
        _currentItem = n;
        if (_config.onChoose) _config.onChoose(owner->category->id, n);
        _applying = true;
        // Captured by value, so opening another category within the 0.2 s does not redirect the
        // apply. onChoose instead gets the category that owns the thumbnail.
        const int category = _currentCategory;
        _config.layer->scheduleOnce(
            [this, category, n](float) {
                if (_config.onApply) _config.onApply(category, n);
            },
            kApplyDelay, "applyItem");
    }
    // A lock already pending keeps its first due time: the strip unlocks 0.5 s after the press it took.
    _config.layer->scheduleOnce([this](float) { _applying = false; }, kApplyLock, "unlockApply");
}
