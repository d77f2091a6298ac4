// The sticker table: the cake decorated at the cream table stands here again, rebuilt from the chosen
// cream and pattern and from the decoratives picture that table saved ("my_cakemacker.png"). A bottom
// panel offers photos (photo cake), dolls (princess cake) and birthday tags (every cake), each a strip of
// ten thumbnails. A chosen item appears on the cake at a fixed place; the birthday tag can then be
// dragged with the finger and turned with two rotate buttons. Once a tag is on the cake the next button
// shows: it renders the dressed cake, clipped by the cake's outline, into "my_cake.png" and, 1.5 s later,
// lays the cake-ready presentation over this scene.
//
// Depends on the engine (sprites, menus, UI strip and buttons, render targets, actions, audio), the
// toolkit (toolbar, node helpers, picture shot) and the shared game state.
#pragma once

#include "engine/Engine.h"
#include "toolkit/Toolbar.h"

#include <cstdint>
#include <functional>
#include <vector>

enum class SnapshotKind;

struct CakeSpec;

class StickerTable : public engine::Layer {
public:
    // A new scene holding a built sticker table (an empty scene if the build fails).
    static engine::Scene* createScene();
    static StickerTable* create();
    bool init() override;

    // The sticker menu's seven buttons (rotate left 1, rotate right 2, photos 5, close 6, dolls 7,
    // birthday tags 13, next 14), told apart by the sender's tag.
    void onPanelButton(engine::Ref* sender);
    // Every thumbnail's click.
    void onThumbPressed(engine::Ref* sender);
    // Scrolls the strip to its left end in 1 s, slowing down.
    void scrollToFirstThumbs(float dt);
    // Ends every thumbnail's bobbing (y back to the strip's middle).
    void stopThumbBobbing();
    // Hides every thumbnail (scale 0).
    void hideThumbs();
    // Opens the panel: category buttons down off the screen, strip and close button up into view.
    void openPanel();

    // Shows the chosen item on the cake: type 5 photo, 7 doll, 13 birthday tag.
    void applyItem(int type, int item);
    // A thumbnail tap may apply again.
    void unlockApply(float dt = 0.f);

    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);

    // Renders the dressed cake, clipped by the cake's outline, into "my_cake.png".
    void renderCakePicture();
    // `image` drawn through the alpha of `mask`: a new sprite the mask's size, at the mask's place.
    engine::Sprite* maskedSpriteWithSprite1(engine::Sprite* image, engine::Sprite* mask, float offsetX,
                                            float offsetY);
    // Lays the cake-ready presentation over this scene (tag 5000).
    void showCakeReady(float dt);

    // The toolbar's share and save buttons: a picture of the scene, shared or saved.
    void onSharePressed(engine::Ref* sender);
    void onSavePressed(engine::Ref* sender);

    // Button tags (also the categories passed to applyItem).
    enum : int {
        kRotateLeftTag = 1,
        kRotateRightTag = 2,
        kPhotoTag = 5,
        kCloseTag = 6,
        kDollTag = 7,
        kStickerTag = 13,
        kNextTag = 14,
    };
    // The birthday tag's node tag; the touch handlers look at tags from kFirstDraggableTag up to it.
    static constexpr int kFirstDraggableTag = 9999;
    static constexpr int kThumbCount = 10;
    // Where items that the cake does not offer are parked (layer points).
    static constexpr float kParkedButton = 500000.f;


    WorkshopToolbar toolbar;

    bool isTouchAllowed = false;
    int32_t currentCategory = 0;
    int32_t currentItem = 0;
    bool isApplying = false;
    // The panel is open (between openPanel and close). The close button rests below the screen while the
    // panel is closed, but shows for a moment while the menu slides in with its overshoot: a press then
    // would move the category buttons up and out of reach, so close answers only an open panel.
    bool isPanelOpen = false;
    engine::Ref* selectedThumb = nullptr;
    int32_t lastStickerTag = 0;
    engine::Vec2 touchPos;
    engine::Size scrollSize;

    // The nodes (owned by the node tree; an image that cannot be loaded gives an empty sprite).
    engine::Sprite* bgSprite = nullptr;
    engine::Sprite* tableSprite = nullptr;
    engine::Sprite* creamSprite = nullptr;
    engine::Sprite* photoSprite = nullptr;
    engine::Sprite* patternSprite = nullptr;
    engine::Sprite* decorSnapshot = nullptr; // null without "my_cakemacker.png"
    engine::Sprite* tagSprite = nullptr;
    engine::Sprite* dollSprite = nullptr;
    engine::MenuItemImage* photoButton = nullptr;
    engine::MenuItemImage* dollButton = nullptr;
    engine::MenuItemImage* tagButton = nullptr;
    engine::MenuItemImage* nextButton = nullptr;
    engine::MenuItemImage* closeButton = nullptr;
    engine::MenuItemImage* rotateLeftButton = nullptr;
    engine::MenuItemImage* rotateRightButton = nullptr;
    engine::Menu* stickerMenu = nullptr;
    engine::Sprite* bottomPanel = nullptr;
    engine::ui::ScrollView* itemScroll = nullptr;
    engine::ui::Button* photoThumbs[kThumbCount] = {};
    engine::ui::Button* dollThumbs[kThumbCount] = {};
    engine::ui::Button* tagThumbs[kThumbCount] = {};

protected:
    StickerTable() = default;

private:
    bool isCovered() const;
    // The strip back at its right end, sliding to its first items 0.6 s later.
    void resetStrip();
    // The ten thumbnails of a category shown, the one of `chosen` (if not 0) bobbing.
    void showThumbs(engine::ui::Button* const (&thumbs)[kThumbCount], int chosen);
    // The first child tagged kFirstDraggableTag..lastStickerTag whose box holds touchPos (null: none).
    engine::Node* draggableAt(const engine::Vec2& point) const;
    void forEachHeld(const std::function<void(engine::Node*)>& work);
    float panelHeight() const;

    const CakeSpec* _cake = nullptr; // the chosen cake, asked once at the build
    void takePicture(SnapshotKind kind);
};
