// The cream-and-decoratives table: the baked cake stands on a table; a bottom panel offers three
// categories (creams, piped patterns, decoratives), each opening a horizontal strip of thumbnails. A
// cream is piped over the cake by a travelling tool while it is revealed (5 s, input closed); a pattern
// is laid on at once; decoratives drop at random points on the cake, follow the finger inside the cake's
// outline and go away after three quick taps. Once all three categories were used the next button shows
// with a burst of stars; next renders the placed decoratives, clipped by the cake's outline, into
// "my_cakemacker.png" and moves on to the sticker table.
//
// Depends on the engine (menus, UI scroll view and buttons, progress bar, render targets, particles),
// the toolkit (sprites, sound actions, toolbar) and the shared game state.
#pragma once

#include "engine/Engine.h"
#include "toolkit/Toolbar.h"

enum class SnapshotKind;

struct CakeSpec;

class CreamTable : public engine::Layer {
public:
    // A new scene holding a built decorating table (an empty scene if the build fails).
    static engine::Scene* createScene();
    static CreamTable* create();
    bool init() override;

    // ---- the toolbar's share and save buttons: a picture of the scene, shared or saved ----
    void onSharePressed(engine::Ref* sender);
    void onSavePressed(engine::Ref* sender);

    // ---- panels ----
    // The five category-menu buttons (cream 5, pattern 7, decoratives 13, close 6, next 14).
    void onPanelButton(engine::Ref* sender);
    // Every thumbnail of the strip.
    void onThumbPressed(engine::Ref* sender);
    // Scrolls the strip back to its first items (1 s, slowing down).
    void scrollToFirstThumbs(float dt);
    // Ends every thumbnail's bobbing (back on the strip's middle line).
    void stopThumbBobbing();
    // Every thumbnail to scale 0.
    void hideThumbs();
    // Opens the panel: category buttons down and away, strip and close button up.
    void openPanel();
    // The next thumbnail tap may apply again.
    void unlockApply(float dt);

    // ---- applying and painting ----
    // `type` is the open category's tag (5 cream, 7 pattern, 13 decoratives), `item` 1-based.
    void applyItem(int type, int item);
    void sparkleAt(const engine::Vec2& position);
    // Per-frame check: the finished cream, the next button and the stars.
    void update(float dt) override;
    void showStars(float dt);
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);
    void resetTapCount(float dt);
    // Renders the placed decoratives, clipped by the cake's outline, into "my_cakemacker.png".
    void renderDecorPicture();
    // `image` weighted by the alpha of `mask`, as a new sprite the size of the mask standing where the
    // mask stands. Leaves both inputs with the blend settings the masking needs.
    engine::Sprite* maskedSpriteWithSprite1(engine::Sprite* image, engine::Sprite* mask, float offsetX,
                                            float offsetY);
    // Empties the texture cache and shows the sticker table.
    void goToStickerTable(float dt);

    static constexpr int kCreamTag = 5;
    static constexpr int kCloseTag = 6;
    static constexpr int kPatternTag = 7;
    static constexpr int kDecorTag = 13;
    static constexpr int kNextTag = 14;
    static constexpr int kCreamCount = 10;
    static constexpr int kMaxPatternCount = 10;
    static constexpr int kDecorCount = 35;
    static constexpr int kFirstDecorTag = 10000;
    static constexpr float kRevealSeconds = 5.f;
    static constexpr const char* kTreeFile = "my_cakemacker.png";

    // ---- scene state ----
    bool isTouchAllowed = false;
    bool isApplying = false;
    // The panel is open (between openPanel and close). The close button rests below the screen while the
    // panel is closed, but shows for a moment while the menu slides in with its overshoot: a press then
    // would move the category buttons up and out of reach, so close answers only an open panel.
    bool isPanelOpen = false;
    int currentCategory = 0;
    int currentItem = 0;
    int selectedDecorative = 0;
    engine::Ref* selectedThumb = nullptr;
    int lastDecorTag = kFirstDecorTag - 1;
    int usedCategoryCount = 0;
    bool isCreamCounted = false;
    bool isPatternCounted = false;
    bool isDecorCounted = false;
    bool isStarsShown = false;
    int tapCount = 0;
    engine::Vec2 touchPos;
    engine::Size scrollSize;

    // ---- nodes (owned by the node tree; null when an image could not be loaded) ----
    WorkshopToolbar toolbar;
    engine::Sprite* bgSprite = nullptr;
    engine::Sprite* tableSprite = nullptr;
    engine::Sprite* shapeSprite = nullptr;
    engine::ProgressTimer* creamReveal = nullptr;
    engine::Sprite* patternSprite = nullptr;
    engine::Sprite* creamTool = nullptr;
    engine::Sprite* hintSprite = nullptr;
    engine::Sprite* bottomPanel = nullptr;
    engine::ui::ScrollView* itemScroll = nullptr;
    engine::ui::Button* creamThumbs[kCreamCount] = {};
    engine::ui::Button* patternThumbs[kMaxPatternCount] = {};
    engine::ui::Button* decorThumbs[kDecorCount] = {};
    engine::MenuItemImage* creamButton = nullptr;
    engine::MenuItemImage* patternButton = nullptr;
    engine::MenuItemImage* decorButton = nullptr;
    engine::MenuItemImage* closeButton = nullptr;
    engine::MenuItemImage* nextButton = nullptr;
    engine::Menu* categoryMenu = nullptr;

    // The pattern thumbnails this cake offers (its catalogue entry says how many).
    int patternCount() const;
    // The placed decorative the layer holds under `tag` (null when it was removed or never placed).
    engine::Sprite* decorativeByTag(int tag) const;

protected:
    CreamTable() = default;

private:
    void buildToolbar();
    void takePicture(SnapshotKind kind);
    void buildCake();
    void buildCategoryMenu();
    void buildStrip();
    void openCategory(int tag);
    void closePanel();
    void pressNext(engine::Node* button);
    // Calls `fn` with every thumbnail this cake offers (creams, patterns, decoratives).
    template <typename F> void forEachThumb(F fn);
    bool isCovered() const;
    void countCategory(bool& counted);
    engine::Vec2 layerPoint(const engine::Touch* touch) const;

    const CakeSpec* _cake = nullptr; // the chosen cake, asked once at the build
};
