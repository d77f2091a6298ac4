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
#include "toolkit/Toolbar.h"

#include <optional>
#include <vector>

enum class SnapshotKind;
struct CakeSpec;

class StickerTable : public engine::Layer {
public:
    // A new scene holding a built sticker table (an empty scene if the build fails).
    static engine::Scene* createScene();
    static StickerTable* create();
    [[nodiscard]] bool init() override;

    // The sticker menu's buttons, told apart by their tags (also the categories passed to applyItem).
    enum : int {
        kRotateLeftTag = 1,
        kRotateRightTag = 2,
        kPhotoTag = 5,
        kCloseTag = 6,
        kDollTag = 7,
        kStickerTag = 13,
        kNextTag = 14,
    };
    void onPanelButton(engine::Ref* sender);
    // Every thumbnail's click.
    void onThumbPressed(engine::Ref* sender);

    // Shows the chosen item on the cake: kPhotoTag, kDollTag or kStickerTag (the birthday tag).
    void applyItem(int type, int item);

    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);

    // Renders the dressed cake, clipped by the cake's outline, into "my_cake.png".
    void renderCakePicture();
    // Lays the cake-ready presentation over this scene (tag 5000).
    void showCakeReady(float dt);

    // The toolbar's share and save buttons: a picture of the scene, shared or saved.
    void onSharePressed(engine::Ref* sender);
    void onSavePressed(engine::Ref* sender);

    // The birthday tag's node tag (its name in the tree).
    static constexpr int kTagSpriteTag = 10001;
    static constexpr int kThumbCount = 10;
    // Where buttons the cake does not offer wait (layer points).
    static constexpr float kParkedButton = 500000.f;

    // ---- what the player sees and the tests and the autoplay watch ----
    bool isTouchAllowed() const { return _touchAllowed; }
    bool isApplying() const { return _panel.isApplying(); }
    bool isPanelOpen() const { return _panel.isOpen(); }
    // The last category button pressed (the rotate buttons leave it; 1 at the start), and the last
    // item taken.
    int currentCategory() const { return _panel.currentCategory(); }
    int currentItem() const { return _panel.currentItem(); }
    // The finger holds the birthday tag (it follows the finger's moves).
    bool isTagHeld() const { return _tagHeld; }
    bool isNextPressed() const { return _nextPressed; }
    // The hand shown to a child who has done nothing useful for 8 s, and where it would point now: the
    // birthday tags until one is on the cake (a thumbnail once their strip is open, the close button of
    // another open strip), then the next button (nothing while something covers the table).
    const IdleHint& idleHint() const { return _idleHint; }
    std::optional<engine::Vec2> nextStepPoint() const;
    // Per-frame: the idle hint.
    void update(float dt) override;
    // The last touch the table took, in its coordinates (none while something covers it).
    engine::Vec2 touchPoint() const { return _touchPoint; }

    const WorkshopToolbar& toolbar() const { return _toolbar; }
    // The nodes (owned by the node tree; missing art, or an item the cake does not offer, is an empty
    // sprite; so is the decoratives picture when the cream table wrote none).
    engine::Sprite* bgSprite() const { return _bgSprite; }
    engine::Sprite* tableSprite() const { return _tableSprite; }
    engine::Sprite* creamSprite() const { return _creamSprite; }
    engine::Sprite* photoSprite() const { return _photoSprite; }
    engine::Sprite* patternSprite() const { return _patternSprite; }
    engine::Sprite* decorSnapshot() const { return _decorSnapshot; }
    engine::Sprite* tagSprite() const { return _tagSprite; }
    engine::Sprite* dollSprite() const { return _dollSprite; }
    engine::MenuItemImage* photoButton() const { return _photoButton; }
    engine::MenuItemImage* dollButton() const { return _dollButton; }
    engine::MenuItemImage* tagButton() const { return _tagButton; }
    engine::MenuItemImage* nextButton() const { return _nextButton; }
    engine::MenuItemImage* closeButton() const { return _closeButton; }
    engine::MenuItemImage* rotateLeftButton() const { return _rotateLeftButton; }
    engine::MenuItemImage* rotateRightButton() const { return _rotateRightButton; }
    engine::Menu* stickerMenu() const { return _stickerMenu; }
    engine::Sprite* bottomPanel() const { return _bottomPanel; }
    engine::ui::ScrollView* itemScroll() const { return _panel.strip(); }
    const std::vector<engine::ui::Button*>& photoThumbs() const { return _panel.thumbs(kPhotoTag); }
    const std::vector<engine::ui::Button*>& dollThumbs() const { return _panel.thumbs(kDollTag); }
    const std::vector<engine::ui::Button*>& tagThumbs() const { return _panel.thumbs(kStickerTag); }

protected:
    StickerTable() = default;

private:
    void buildCake();
    void buildMenu();
    [[nodiscard]] bool buildPanel();
    bool isCovered() const;
    // Opens the panel on the thumbnails of `category` (none when the cake does not offer it), thumbnail
    // `chosen` bobbing, the strip back at its right end and sliding to its first items 0.6 s later.
    void openCategory(int category, bool offered, int chosen);
    void pressNext(engine::Node* button);
    void takePicture(SnapshotKind kind);

    const CakeSpec* _cake = nullptr; // the chosen cake, asked once at the build
    bool _touchAllowed = false;
    bool _tagHeld = false;
    bool _nextPressed = false;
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
