// The cake selection: the catalogue's birthday cakes on a strip one screen wide per cake, one in view at a
// time, each with its name button under it; next and back arrows scroll the strip by one screen. Tapping the cake
// in view (or its name button) chooses it: the choice goes to the game state, a voice names the cake and
// the batter kitchen fades in. Also a more-games button and the workshop toolbar (home leads to the
// main menu).
#pragma once

#include "engine/Engine.h"
#include "toolkit/Toolbar.h"

#include <cstdint>
#include <vector>

enum class SnapshotKind;

class CakeSelection : public engine::Layer {
public:
    // A new scene holding a built cake selection (an empty scene if the build fails).
    static engine::Scene* createScene();
    static CakeSelection* create();
    bool init() override;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);

    // The toolbar's share and save buttons: a picture of the scene, shared or saved.
    void onSharePressed(engine::Ref* sender);
    void onSavePressed(engine::Ref* sender);

    // Empties the texture cache and fades (0.5 s) to a new batter kitchen.
    void goToKitchen();

    static constexpr float kPageWidth = 768.f;

    int32_t pageCount() const { return _page; }

    WorkshopToolbar toolbar;
    // The nodes (owned by the node tree; null when an image could not be loaded), one page per cake of
    // the catalogue, in its order.
    engine::Sprite* background = nullptr;
    std::vector<engine::Sprite*> cakes;
    std::vector<engine::Sprite*> nameButtons;
    engine::Sprite* nextButton = nullptr;
    engine::Sprite* backButton = nullptr;
    engine::Sprite* moreButton = nullptr;

protected:
    CakeSelection() = default;

private:
    // Scrolls the strip one screen: +1 forward (the strip moves left), -1 back.
    void scroll(int direction);
    // `pulsed` is the node the player tapped (the cake or its name button); `index` is the cake's page
    // less one.
    void chooseCake(int index, engine::Node* pulsed);
    bool contains(const engine::Node* node) const;
    static bool isIdle(const engine::Node* node);
    void takePicture(SnapshotKind kind);

    engine::Vec2 _touchPoint;
    int32_t _page = 1;
};
