// The cream-and-decoratives table: the baked cake stands on a table; a bottom panel offers three
// categories (creams, piped patterns, decoratives), each opening a horizontal strip of thumbnails. A
// cream is piped over the cake by a travelling tool while it is revealed (5 s, input closed); a pattern
// is laid on at once; decoratives drop at random points on the cake, follow the finger inside the cake's
// outline and go away after three quick taps. Once all three categories were used the next button shows
// with a burst of stars; next renders the placed decoratives, clipped by the cake's outline, into
// "my_cakemacker.png" and moves on to the sticker table.
//
// Depends on the engine (menus, UI scroll view and buttons, progress bar, render targets, particles),
// the toolkit (sprites, sound actions, toolbar, item panel, masked picture), the cake catalogue and the
// shared game state.
#pragma once

#include "engine/Engine.h"
#include "toolkit/IdleHint.h"
#include "toolkit/ItemPanel.h"
#include "toolkit/Toolbar.h"
#include "toolkit/NodeHelpers.h"

#include <optional>
#include <vector>

enum class SnapshotKind;
struct CakeSpec;

class CreamTable : public engine::Layer {
public:
    // A new scene holding a built decorating table (an empty scene if the build fails).
    static engine::Scene* createScene();
    static CreamTable* create();
    [[nodiscard]] bool init() override;

    // The category menu's buttons: cream, pattern and decoratives open their strip, close closes it,
    // next leads on. The three categories are the strips of the first three.
    enum class Button { Cream = 1, Pattern, Decor, Close, Next };

    static constexpr int kCreamCount = 10;
    static constexpr int kDecorCount = 35;
    static constexpr float kRevealSeconds = 5.f;
    static constexpr const char* kTreeFile = "my_cakemacker.png";

    // ---- what the player sees and the tests and the autoplay watch ----
    // Input for the table and the toolbar's gated buttons (closed while a cream is piped).
    bool isTouchAllowed() const { return _touchAllowed; }
    bool isApplying() const { return _panel.isApplying(); }
    bool isPanelOpen() const { return _panel.isOpen(); }
    // The panel is still (not sliding open or closed) and its strip neither glides nor is held.
    bool isPanelAtRest() const { return _panel.isAtRest(); }
    // The last category-menu button pressed (none at the start), and the last item taken.
    std::optional<Button> lastButton() const;
    int currentItem() const { return _panel.currentItem(); }
    int selectedDecorative() const { return _selectedDecorative; }
    // The decoratives placed so far, the ones tapped away included.
    int placedCount() const { return _placedCount; }
    // The categories used (each counts once); the next button shows at three.
    int usedCategoryCount() const { return _usedCategories; }
    bool isCreamCounted() const { return _creamCounted; }
    bool isPatternCounted() const { return _patternCounted; }
    bool isDecorCounted() const { return _decorCounted; }
    bool isStarsShown() const { return _starsShown; }
    bool isNextShown() const;
    bool isNextPressed() const { return _nextPressed; }
    // Where the finger presses `button` now, in the layer's coordinates (the middle of its picture).
    engine::Vec2 buttonPoint(Button button) const;
    // The box of `button`'s picture now, in the layer's coordinates.
    engine::Rect buttonBox(Button button) const;
    // The thumbnails of `category`'s strip whose middles show in the strip's window, as (item, the
    // point to press, in the layer's coordinates), left to right; none for a strip not shown.
    std::vector<std::pair<int, engine::Vec2>> shownThumbs(Button category) const;
    // Quick taps on decoratives so far (three remove the one under the third).
    int tapCount() const { return _tapCount; }
    // The last touch, in the layer's coordinates.
    engine::Vec2 touchPoint() const { return _touchPoint; }
    // The pattern thumbnails this cake offers (its catalogue entry says how many).
    int patternCount() const;
    // The `n`-th decorative placed (0 the first), where it is drawn; null once it was tapped away or
    // before it is placed.
    const engine::Sprite* placedDecorative(int n) const;
    // Whether the finger is dragging `decorative` (it follows the finger's moves).
    bool isDragged(const engine::Node* decorative) const;

    const WorkshopToolbar& toolbar() const { return _toolbar; }
    // The drawn nodes, read-only (owned by the node tree; missing art is an empty sprite).
    const engine::Sprite* bgSprite() const { return _bgSprite; }
    const engine::Sprite* shapeSprite() const { return _shapeSprite; }
    const engine::ProgressTimer* creamReveal() const { return _creamReveal; }
    const engine::Sprite* patternSprite() const { return _patternSprite; }
    const engine::Sprite* creamTool() const { return _creamTool; }
    const engine::Sprite* hintSprite() const { return _hintSprite; }
    const engine::Sprite* bottomPanel() const { return _bottomPanel; }
    const engine::ui::ScrollView* itemScroll() const { return _panel.strip(); }
    std::vector<const engine::ui::Button*> creamThumbs() const { return thumbsOf(Button::Cream); }
    std::vector<const engine::ui::Button*> patternThumbs() const { return thumbsOf(Button::Pattern); }
    std::vector<const engine::ui::Button*> decorThumbs() const { return thumbsOf(Button::Decor); }
    // Whether thumbnail `n` (1-based) of `category` bobs, as the chosen one does.
    bool isThumbBobbing(Button category, int n) const { return _panel.isBobbing(static_cast<int>(category), n); }
    const engine::MenuItemImage* creamButton() const { return _creamButton; }
    const engine::MenuItemImage* patternButton() const { return _patternButton; }
    const engine::MenuItemImage* decorButton() const { return _decorButton; }
    const engine::MenuItemImage* closeButton() const { return _closeButton; }
    const engine::MenuItemImage* nextButton() const { return _nextButton; }
    const engine::Menu* categoryMenu() const { return _categoryMenu; }

protected:
    CreamTable() = default;

private:
    // The benchmark of the decoratives' picture reaches the picture step itself.
    friend struct CreamTableSteps;

    // ---- handlers: the buttons, the strip, the touches, the frame ----
    void onPanelButton(Button button);
    void onThumbPressed(engine::Ref* sender);
    void onSharePressed();
    void onSavePressed();
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);
    // Per-frame check: the finished cream, the next button and the stars.
    void update(float dt) override;
    void showStars(float dt);
    // `type` is the open category (cream, pattern or decoratives), `item` 1-based.
    void applyItem(Button type, int item);
    // Renders the placed decoratives, clipped by the cake's outline, into "my_cakemacker.png".
    void renderDecorPicture();
    // Empties the texture cache and shows the sticker table.
    void goToStickerTable(float dt);

    // Where the hand shown to a child who has done nothing useful for 8 s would point now: the first
    // category not used yet, a thumbnail of an open strip not used yet, the close button of an open
    // strip already used, or the next button (nothing while input is closed).
    std::optional<engine::Vec2> nextStepPoint() const;
    std::vector<const engine::ui::Button*> thumbsOf(Button category) const;
    const engine::MenuItemImage* buttonNode(Button button) const;
    [[nodiscard]] bool buildToolbar();
    void takePicture(SnapshotKind kind);
    void buildCake();
    void buildCategoryMenu();
    [[nodiscard]] bool buildPanel();
    void openCategory(Button category);
    void pressNext();
    void sparkleAt(const engine::Vec2& position);
    void resetTapCount(float dt);
    bool isCovered() const;
    void countCategory(bool& counted);
    void showPatternThumbsInCream(int cream);
    // Whether `decor` placed at `at` lies whole inside the cake's outline, the area the decoratives'
    // picture keeps (every corner and edge middle of its box on the outline's drawn part). True when
    // there is no outline to go by.
    bool liesWhole(const engine::Node* decor, const engine::Vec2& at) const;
    // Where the outline is drawn for the decoratives' picture, and its scale.
    engine::Vec2 outlineAt() const;
    static engine::Vec2 outlineScale();
    // The outline's pixels, where its picture lies on the layer and how it is scaled there.
    engine::Image _outline;
    engine::Vec2 _outlineCorner;
    engine::Vec2 _outlineScale;

    // A decorative on the cake, in the order placed (their tags rise in that order).
    struct Placed {
        engine::Sprite* sprite;
        int number; // in the order placed, 0 the first
        bool dragged;
    };

    const CakeSpec* _cake = nullptr; // the chosen cake, asked once at the build
    bool _touchAllowed = false;
    int _selectedDecorative = 0;
    int _placedCount = 0;
    int _usedCategories = 0;
    bool _creamCounted = false;
    bool _patternCounted = false;
    bool _decorCounted = false;
    bool _starsShown = false;
    bool _nextPressed = false;
    int _tapCount = 0;
    engine::Vec2 _touchPoint;
    std::vector<Placed> _placed;
    std::vector<engine::Sprite*> _patternThumbCreams;

    WorkshopToolbar _toolbar;
    ItemPanel _panel;
    IdleHint _idleHint;
    engine::Sprite* _bgSprite = nullptr;
    engine::Sprite* _tableSprite = nullptr;
    engine::Sprite* _shapeSprite = nullptr;
    engine::ProgressTimer* _creamReveal = nullptr;
    engine::Sprite* _patternSprite = nullptr;
    engine::Sprite* _creamTool = nullptr;
    engine::Sprite* _hintSprite = nullptr;
    engine::Sprite* _bottomPanel = nullptr;
    engine::MenuItemImage* _creamButton = nullptr;
    engine::MenuItemImage* _patternButton = nullptr;
    engine::MenuItemImage* _decorButton = nullptr;
    engine::MenuItemImage* _closeButton = nullptr;
    engine::MenuItemImage* _nextButton = nullptr;
    engine::Menu* _categoryMenu = nullptr;
};
