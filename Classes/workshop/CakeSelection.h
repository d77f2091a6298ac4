// The cake selection: the catalogue's birthday cakes on a strip one screen wide per cake, one in view at a
// time, each with its name button under it; next and back arrows scroll the strip by one screen. Tapping the cake
// in view (or its name button) chooses it: the choice goes to the game state, a voice names the cake and
// the batter kitchen fades in. Also a more-games button and the workshop toolbar (home leads to the
// main menu).
#pragma once

#include "engine/Engine.h"
#include "toolkit/Toolbar.h"
#include "toolkit/NodeHelpers.h"

#include <cstdint>
#include <vector>

enum class SnapshotKind;

class CakeSelection : public engine::Layer {
public:
    // A new scene holding a built cake selection (an empty scene if the build fails).
    static engine::Scene* createScene();
    static CakeSelection* create();
    [[nodiscard]] bool init() override;

    static constexpr float kPageWidth = 768.f;

    // ---- what the player sees and the tests and the autoplay watch ----
    // The page in view, from 1 (one page per cake of the catalogue).
    int32_t page() const { return _page; }
    // Whether the next and back arrows are on (shown and taken); the back arrow is off on the first
    // page, the next arrow on the last.
    bool isNextArrowOn() const { return _nextArrowOn; }
    bool isBackArrowOn() const { return _backArrowOn; }
    // Whether cake `index` (its page less one) is at rest: no scroll or bounce of its own under way, so
    // it (and, for the first, an arrow) takes a tap. False for an index out of the catalogue.
    bool isCakeAtRest(size_t index) const { return index < _cakeMoves.size() && _cakeMoves[index] == 0; }
    // Whether the more-games button only wobbles (a press squeezes it first).
    bool isMoreButtonIdle() const { return !_morePressed; }
    const WorkshopToolbar& toolbar() const { return _toolbar; }
    // The nodes (owned by the node tree; missing art is an empty sprite). The cakes and their name
    // buttons are in the catalogue's order.
    const engine::Sprite* background() const { return _background; }
    std::vector<const engine::Sprite*> cakes() const { return constView(_cakes); }
    std::vector<const engine::Sprite*> nameButtons() const { return constView(_nameButtons); }
    const engine::Sprite* nextButton() const { return _nextButton; }
    const engine::Sprite* backButton() const { return _backButton; }
    const engine::Sprite* moreButton() const { return _moreButton; }

protected:
    CakeSelection() = default;

private:
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);

    // The toolbar's share and save buttons: a picture of the scene, shared or saved.
    void onSharePressed(engine::Ref* sender);
    void onSavePressed(engine::Ref* sender);

    // Empties the texture cache and fades (0.5 s) to a new batter kitchen.
    void goToKitchen();

    // Runs `motion` on cake `index`, which is not at rest until it ends.
    void moveCake(size_t index, engine::FiniteTimeAction* motion);

    // Scrolls the strip one screen: +1 forward (the strip moves left), -1 back.
    void scroll(int direction);
    // `pulsed` is the node the player tapped (the cake or its name button); `index` is the cake's page
    // less one.
    void chooseCake(size_t index, engine::Node* pulsed);
    bool contains(const engine::Node* node) const;
    void takePicture(SnapshotKind kind);
    // The arrows drawn as their switches say: on is opaque, off is clear.
    void showArrows();

    engine::Vec2 _touchPoint;
    int32_t _page = 1;
    bool _nextArrowOn = true;
    bool _backArrowOn = false;
    bool _morePressed = false;
    std::vector<int> _cakeMoves; // per cake, its scrolls and bounces under way
    WorkshopToolbar _toolbar;
    engine::Sprite* _background = nullptr;
    std::vector<engine::Sprite*> _cakes;
    std::vector<engine::Sprite*> _nameButtons;
    engine::Sprite* _nextButton = nullptr;
    engine::Sprite* _backButton = nullptr;
    engine::Sprite* _moreButton = nullptr;
};
