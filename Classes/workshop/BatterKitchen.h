// BatterKitchen: the batter kitchen. The player turns on the gas, puts the pan on the stove, melts butter
// with a spoon, breaks three eggs into the bowl, pours in flour, mixes with the hand blender and pours
// the batter into the chosen cake's mould; then the next button leads to the oven.
//
// The kitchen is two screens wide: the stove on the left half, the bowl, egg dish and mould on the
// right half, which slides into view once the butter has melted. Every item is built once, in init();
// the steps only move, show, hide, fade, scale and re-texture them, and items that wait for a later
// step wait at the parking point or just outside the screen.
//
// Each tool has its own ToolState (idle, held by the finger, placed), the gas is on or off, and three
// progress values live in what the player sees: the melting butter's scale, the eggs broken and the
// batter's opacity. Touch down picks a tool up (or turns the knob, or taps next), touch move carries it
// and completes drops and stirs, touch up sends a missed tool back and repeats the hint.
//
// Depends on the engine, the toolkit (sprites, particles, custom actions, toolbar, scene routes), the
// shared game state and the host bridge (analytics screen name).
#pragma once

#include "engine/Engine.h"
#include "toolkit/Toolbar.h"

#include <array>
#include <cstdint>

enum class SnapshotKind;

struct CakeSpec;

class BatterKitchen : public engine::Layer {
public:
    // Where a tool is in its step.
    enum class ToolState {
        Idle,   // waiting to be picked up (every tool at the start)
        Held,   // carried by the finger
        Placed, // the pan on the stove; the bowl ready to pour
    };

    // Where items wait when they are not needed (layer point).
    static const engine::Vec2 kParkingPoint;

    // Drop and stir targets, in design units: Rect(x, y, w, h) from the lower left corner, edges inside.
    static const engine::Rect kPanTarget;    // the pan's position, onto the stove
    static const engine::Rect kButterTarget; // the butter piece's position, into the pan
    static const engine::Rect kStirArea;     // the touch point, stirring the butter
    static const engine::Rect kEggTarget;    // the egg in hand's position, over the bowl
    static const engine::Rect kFlourTarget;  // the flour in hand's position, over the bowl
    static const engine::Rect kMixArea;      // the touch point, mixing with the blender

    // A new scene with a built kitchen for the chosen cake (an empty scene if the build fails).
    static engine::Scene* createScene();
    static BatterKitchen* create();
    [[nodiscard]] bool init() override;

    // The step machine.
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);

    // Input back on, 1.0 s after the build.
    void enableTouch();
    // The pointing hand: from `from` to `to` in 1.0 s, blinking in and out, every 2.2 s.
    void showHint(engine::Vec2 from, engine::Vec2 to);
    // Cancels a pending hint and hides the hand.
    void hideHint();
    // Stops the stir or mix sound (it also runs as the sound's one-shot stopper).
    void stopStirSound(float dt = 0.f);
    // The completion stars, 4.0 s after the batter is poured.
    void showStars(float dt);

    // The toolbar's share and save buttons: a picture of the scene, shared or saved.
    void onSharePressed(engine::Ref* sender);
    void onSavePressed(engine::Ref* sender);

    // ---- what the player sees and the tests and the autoplay watch ----
    // The state of a tool (the pan, the butter dish, the spoon, an egg, the flour bag, the blender, the
    // bowl); Idle for any other node.
    ToolState stateOf(const engine::Node* tool) const;
    bool isGasOn() const { return _gasOn; }
    int eggsBroken() const { return _eggsBroken; }
    bool isStirSoundPlaying() const { return _stirSoundPlaying; }
    // The last touch, in the layer's coordinates.
    engine::Vec2 touchPoint() const { return _touchPoint; }
    const WorkshopToolbar& toolbar() const { return _toolbar; }
    // The particles (null until made, or when their file is missing).
    engine::ParticleSystemQuad* burnParticle() const { return _burnParticle; }
    engine::ParticleSystemQuad* flourParticle() const { return _flourParticle; }
    // The nodes (owned by the node tree; missing art is an empty sprite).
    engine::Sprite* bgLeft() const { return _bgLeft; }
    engine::Sprite* bgRight() const { return _bgRight; }
    engine::Sprite* nextButton() const { return _nextButton; }
    engine::Sprite* stove() const { return _stove; }
    engine::Sprite* stoveKnob() const { return _stoveKnob; }
    engine::Sprite* fryPan() const { return _fryPan; }
    engine::Sprite* fryPanFront() const { return _fryPanFront; }
    engine::Sprite* butterDish() const { return _butterDish; }
    engine::Sprite* butterPiece() const { return _butterPiece; }
    engine::Sprite* panButter() const { return _panButter; }
    engine::Sprite* spoon() const { return _spoon; }
    engine::Sprite* bowl() const { return _bowl; }
    engine::Sprite* bowlButter() const { return _bowlButter; }
    engine::Sprite* bowlFront() const { return _bowlFront; }
    engine::Sprite* bowlPaste() const { return _bowlPaste; }
    engine::Sprite* bowlFlour() const { return _bowlFlour; }
    const std::array<engine::Sprite*, 3>& yolks() const { return _yolks; }
    engine::Sprite* yolkDrop() const { return _yolkDrop; }
    engine::Sprite* brokenEgg() const { return _brokenEgg; }
    engine::Sprite* eggDish() const { return _eggDish; }
    const std::array<engine::Sprite*, 3>& eggs() const { return _eggs; }
    engine::Sprite* eggInHand() const { return _eggInHand; }
    engine::Sprite* flourBag() const { return _flourBag; }
    engine::Sprite* flourInHand() const { return _flourInHand; }
    engine::Sprite* blender() const { return _blender; }
    engine::Sprite* blenderInHand() const { return _blenderInHand; }
    engine::Sprite* pourBowl() const { return _pourBowl; }
    engine::Sprite* pourBowlFront() const { return _pourBowlFront; }
    engine::Sprite* pourPaste() const { return _pourPaste; }
    engine::Sprite* pourStream() const { return _pourStream; }
    // The chosen cake's mould.
    engine::Sprite* mould() const { return _mould; }
    engine::Sprite* mouldFront() const { return _mouldFront; }
    engine::Sprite* mouldPaste() const { return _mouldPaste; }
    engine::Sprite* hintHand() const { return _hintHand; }

protected:
    BatterKitchen() = default;

private:
    [[nodiscard]] bool buildToolbar();
    void buildItems();

    // The save or share picture (the snapshot does the rest, the saved notice included).
    void takePicture(SnapshotKind kind);

    // Whether the saved-picture popup (or any covering layer) is open over the kitchen.
    bool isCovered() const;
    // The touch in the layer's own coordinates (view -> GL -> layer).
    engine::Vec2 toLayer(const engine::Touch* touch) const;
    // The hit test of an item: its bounding box contains the touch point, edges included.
    bool isHit(const engine::Node* item) const;
    static bool isIdle(const engine::Node* item);
    // The drop targets: each rectangle above, or the drawn area of what it stands for (the pan's place
    // on the stove, the pan on the stove, the bowl).
    bool isOverStove(const engine::Vec2& p) const;
    bool isOverPan(const engine::Vec2& p) const;
    bool isOverBowl(const engine::Vec2& p) const;
    // What every pick-up does first: the click, the hint away, the item's position kept in _dragHome.
    void pickUp(const engine::Node* item);
    // A one-shot "showHint" timer.
    void scheduleHint(const engine::Vec2& from, const engine::Vec2& to, float delay);
    // The egg hint, from an egg still on the dish to over the bowl.
    void scheduleEggHint(float delay);
    engine::Vec2 eggHintStart() const;
    // A carried sprite goes back to _dragHome in 0.5 s and then waits at the parking point.
    void returnCarried(engine::Node* carried);

    // The steps, each started by the gesture that completes it.
    void gasOn();             // step 1
    void panPlaced();         // step 2
    void butterIn();          // step 3
    void stir();              // step 4, completed by step 5
    void butterMelted();      // step 5
    void eggBroken(size_t i); // step 6
    void flourIn();           // step 7
    void mix();               // step 8, completed by step 9
    void batterMixed();       // step 9
    void pour();              // step 10
    void toTheOven();         // step 11

    const CakeSpec* _cake = nullptr; // the chosen cake, asked once at the build

    // ---- state ----
    bool _gasOn = false;
    ToolState _panState = ToolState::Idle;
    ToolState _butterState = ToolState::Idle; // the butter dish's: its piece is what is carried
    ToolState _spoonState = ToolState::Idle;
    std::array<ToolState, 3> _eggStates{ToolState::Idle, ToolState::Idle, ToolState::Idle};
    ToolState _flourState = ToolState::Idle;
    ToolState _blenderState = ToolState::Idle;
    ToolState _bowlState = ToolState::Idle;
    int _eggsBroken = 0;
    engine::Vec2 _touchPoint;
    engine::Vec2 _dragHome; // where the carried tool was picked up
    uint32_t _stirSoundId = 0;
    bool _stirSoundPlaying = false;

    // ---- nodes (the node tree owns them) ----
    WorkshopToolbar _toolbar;
    engine::ParticleSystemQuad* _burnParticle = nullptr;
    engine::ParticleSystemQuad* _flourParticle = nullptr;
    engine::Sprite* _bgLeft = nullptr;
    engine::Sprite* _bgRight = nullptr;
    engine::Sprite* _nextButton = nullptr;
    engine::Sprite* _stove = nullptr;
    engine::Sprite* _stoveKnob = nullptr;
    engine::Sprite* _fryPan = nullptr;
    engine::Sprite* _fryPanFront = nullptr;
    engine::Sprite* _butterDish = nullptr;
    engine::Sprite* _butterPiece = nullptr;
    engine::Sprite* _panButter = nullptr;
    engine::Sprite* _spoon = nullptr;
    engine::Sprite* _bowl = nullptr;
    engine::Sprite* _bowlButter = nullptr;
    engine::Sprite* _bowlFront = nullptr;
    engine::Sprite* _bowlPaste = nullptr;
    engine::Sprite* _bowlFlour = nullptr;
    std::array<engine::Sprite*, 3> _yolks{};
    engine::Sprite* _yolkDrop = nullptr;
    engine::Sprite* _brokenEgg = nullptr;
    engine::Sprite* _eggDish = nullptr;
    std::array<engine::Sprite*, 3> _eggs{};
    engine::Sprite* _eggInHand = nullptr;
    engine::Sprite* _flourBag = nullptr;
    engine::Sprite* _flourInHand = nullptr;
    engine::Sprite* _blender = nullptr;
    engine::Sprite* _blenderInHand = nullptr;
    engine::Sprite* _pourBowl = nullptr;
    engine::Sprite* _pourBowlFront = nullptr;
    engine::Sprite* _pourPaste = nullptr;
    engine::Sprite* _pourStream = nullptr;
    engine::Sprite* _mould = nullptr;
    engine::Sprite* _mouldFront = nullptr;
    engine::Sprite* _mouldPaste = nullptr;
    engine::Sprite* _hintHand = nullptr;
};
