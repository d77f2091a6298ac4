// The sticker table: the cake decorated at the cream table stands here again, rebuilt from the chosen
// cream and pattern and from the decoratives picture that table saved ("my_cakemacker.png"). A bottom
// panel offers what the cake's catalogue entry says (photos on the photo cake, dolls on the princess
// cake) and birthday tags on every cake, each a strip of ten thumbnails. A chosen item appears on the
// cake at a fixed place; the birthday tag can then be dragged with the finger and turned with two
// rotate buttons. Once a tag is on the cake the next button shows: it renders the dressed cake, clipped
// by the cake's outline, into "my_cake.png" and, 1.5 s later, lays the cake-ready presentation over
// this scene.
//
// Depends on the engine (sprites, menus, UI strip and buttons, render targets, actions, audio), the
// toolkit (toolbar, node helpers, item panel, masked picture, picture shot), the cake catalogue and the
// shared game state.
#pragma once

#include "engine/Engine.h"
#include "toolkit/IdleHint.h"
#include "toolkit/ItemPanel.h"
#include "toolkit/NodeHelpers.h"
#include "toolkit/Toolbar.h"

#include <optional>
#include <utility>
#include <vector>

enum class SnapshotKind;
struct CakeSpec;

class StickerTable : public engine::Layer {
public:
    // A new scene holding a built sticker table (an empty scene if the build fails).
    static engine::Scene* createScene();
    static StickerTable* create();
    [[nodiscard]] bool init() override;

    // The sticker menu's buttons. Photo, doll and birthday tag open their strips (the categories),
    // the rotate buttons turn the tag on the cake, close closes the strip, next leads on.
    enum class Button { RotateLeft = 1, RotateRight, Photo, Doll, Tag, Close, Next };

    static constexpr int kThumbCount = 10;
    // Where buttons the cake does not offer wait (layer points).
    static constexpr float kParkedButton = 500000.f;

    // ---- what the player sees and the tests and the autoplay watch ----
    bool isTouchAllowed() const { return _touchAllowed; }
    bool isApplying() const { return _panel.isApplying(); }
    bool isPanelOpen() const { return _panel.isOpen(); }
    // The panel is still (not sliding open or closed) and its strip neither glides nor is held.
    bool isPanelAtRest() const { return _panel.isAtRest(); }
    // The last category button pressed (the rotate buttons leave it; none at the start), and the last
    // item taken.
    std::optional<Button> lastButton() const;
    int currentItem() const { return _panel.currentItem(); }
    // A birthday tag was put on the cake (the next button shows from then on).
    bool isTagOnCake() const { return _tagOnCake; }
    // Where the birthday tag stands on the layer (its anchor).
    engine::Vec2 tagPoint() const { return _tagSprite->getPosition(); }
    bool isNextPressed() const { return _nextPressed; }
    // The cake-ready presentation lies over the table.
    bool isCakeReadyShown() const { return _cakeReadyShown; }
    // Where the finger presses `button` now, in the layer's coordinates (the middle of its picture).
    engine::Vec2 buttonPoint(Button button) const;
    // The box of `button`'s picture now, in the layer's coordinates.
    engine::Rect buttonBox(Button button) const;
    // The thumbnails of `category`'s strip whose middles show in the strip's window, as (item, the
    // point to press, in the layer's coordinates), left to right; none for a strip not shown.
    std::vector<std::pair<int, engine::Vec2>> shownThumbs(Button category) const;
    // Whether thumbnail `n` (1-based) of `category` bobs, as the chosen one does.
    bool isThumbBobbing(Button category, int n) const { return _panel.isBobbing(static_cast<int>(category), n); }
    // The last touch the table took, in its coordinates (none while something covers it).
    engine::Vec2 touchPoint() const { return _touchPoint; }

    const WorkshopToolbar& toolbar() const { return _toolbar; }
    // The drawn nodes, read-only (owned by the node tree; missing art, or an item the cake does not
    // offer, is an empty sprite; so is the decoratives picture when the cream table wrote none).
    const engine::Sprite* bgSprite() const { return _bgSprite; }
    const engine::Sprite* creamSprite() const { return _creamSprite; }
    const engine::Sprite* photoSprite() const { return _photoSprite; }
    const engine::Sprite* patternSprite() const { return _patternSprite; }
    const engine::Sprite* decorSnapshot() const { return _decorSnapshot; }
    const engine::Sprite* tagSprite() const { return _tagSprite; }
    const engine::Sprite* dollSprite() const { return _dollSprite; }
    const engine::MenuItemImage* photoButton() const { return _photoButton; }
    const engine::MenuItemImage* dollButton() const { return _dollButton; }
    const engine::MenuItemImage* tagButton() const { return _tagButton; }
    const engine::MenuItemImage* nextButton() const { return _nextButton; }
    const engine::MenuItemImage* closeButton() const { return _closeButton; }
    const engine::MenuItemImage* rotateLeftButton() const { return _rotateLeftButton; }
    const engine::MenuItemImage* rotateRightButton() const { return _rotateRightButton; }
    const engine::Menu* stickerMenu() const { return _stickerMenu; }
    const engine::Sprite* bottomPanel() const { return _bottomPanel; }
    const engine::ui::ScrollView* itemScroll() const { return _panel.strip(); }
    std::vector<const engine::ui::Button*> photoThumbs() const { return thumbsOf(Button::Photo); }
    std::vector<const engine::ui::Button*> dollThumbs() const { return thumbsOf(Button::Doll); }
    std::vector<const engine::ui::Button*> tagThumbs() const { return thumbsOf(Button::Tag); }

protected:
    StickerTable() = default;

private:
    // The benchmarks reach the picture step and the cake-ready layer themselves.
    friend struct StickerTableSteps;

    // ---- handlers: the buttons, the strip, the touches, the frame ----
    void onPanelButton(Button button);
    void onThumbPressed(engine::Ref* sender);
    void onSharePressed();
    void onSavePressed();
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);
    // Per-frame: the idle hint.
    void update(float dt) override;
    // Shows the chosen item on the cake: a photo, a doll or the birthday tag.
    void applyItem(Button type, int item);
    // Renders the dressed cake, clipped by the cake's outline, into "my_cake.png".
    void renderCakePicture();
    // Lays the cake-ready presentation over this scene.
    void showCakeReady(float dt);

    // Where the hand shown to a child who has done nothing useful for 8 s would point now: the
    // birthday tags until one is on the cake (a thumbnail once their strip is open, the close button of
    // another open strip), then the next button (nothing while something covers the table).
    std::optional<engine::Vec2> nextStepPoint() const;
    std::vector<const engine::ui::Button*> thumbsOf(Button category) const;
    const engine::MenuItemImage* buttonNode(Button button) const;
    void buildCake();
    void buildMenu();
    [[nodiscard]] bool buildPanel();
    bool isCovered() const;
    // Opens the panel on the thumbnails of `category` (none when the cake does not offer it), thumbnail
    // `chosen` bobbing, the strip back at its right end and sliding to its first items 0.6 s later.
    void openCategory(Button category, bool offered, int chosen);
    void pressNext();
    void takePicture(SnapshotKind kind);

    const CakeSpec* _cake = nullptr; // the chosen cake, asked once at the build
    bool _touchAllowed = false;
    bool _tagHeld = false;
    bool _tagOnCake = false;
    bool _nextPressed = false;
    bool _cakeReadyShown = false;
    engine::Vec2 _touchPoint;

    WorkshopToolbar _toolbar;
    ItemPanel _panel;
    IdleHint _idleHint;
    engine::Sprite* _bgSprite = nullptr;
    engine::Sprite* _tableSprite = nullptr;
    engine::Sprite* _creamSprite = nullptr;
    engine::Sprite* _photoSprite = nullptr;
    engine::Sprite* _patternSprite = nullptr;
    engine::Sprite* _decorSnapshot = nullptr;
    engine::Sprite* _tagSprite = nullptr;
    engine::Sprite* _dollSprite = nullptr;
    engine::MenuItemImage* _photoButton = nullptr;
    engine::MenuItemImage* _dollButton = nullptr;
    engine::MenuItemImage* _tagButton = nullptr;
    engine::MenuItemImage* _nextButton = nullptr;
    engine::MenuItemImage* _closeButton = nullptr;
    engine::MenuItemImage* _rotateLeftButton = nullptr;
    engine::MenuItemImage* _rotateRightButton = nullptr;
    engine::Menu* _stickerMenu = nullptr;
    engine::Sprite* _bottomPanel = nullptr;
};
