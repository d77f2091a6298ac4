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
// progress values are the kitchen's own fields, which the pictures follow: the melt (the butter's
// scale), the eggs broken and the mix (the batter's opacity). Touch down picks a tool up (or turns the
// knob, or taps next), touch move carries it and completes drops and stirs, touch up sends a missed
// tool back and repeats the hint. What the player sees is read through look(), as values.
//
// Depends on the engine, the toolkit (sprites, particles, custom actions, toolbar, scene routes), the
// shared game state and the host bridge (analytics screen name).
#pragma once

#include "engine/Engine.h"
#include "toolkit/Motion.h"
#include "toolkit/Toolbar.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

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

    // Every item of the kitchen the player sees.
    enum class Item {
        BackgroundLeft,
        BackgroundRight,
        NextButton,
        Stove,
        StoveKnob,
        BurnParticle, // the flame, once the gas is on
        FryPan,
        FryPanFront, // the pan's rim, in front of what is in the pan
        ButterDish,
        ButterPiece,
        PanButter, // the melting butter in the pan
        Spoon,
        Bowl,
        BowlButter,
        BowlFront,
        BowlPaste, // the batter in the bowl
        BowlFlour,
        Yolk1,
        Yolk2,
        Yolk3,
        YolkDrop,
        BrokenEgg,
        EggDish,
        Egg1,
        Egg2,
        Egg3,
        EggInHand,
        FlourBag,
        FlourInHand,
        FlourParticle, // the flour dust over the bowl
        Blender,
        BlenderInHand,
        PourBowl,
        PourBowlFront,
        PourPaste,
        PourStream,
        Mould, // the chosen cake's mould
        MouldFront,
        MouldPaste,
        HintHand,
    };
    // Egg and yolk number i (0 to 2).
    static Item egg(size_t i);
    static Item yolk(size_t i);

    // What the player sees of an item, as values read at the moment it is asked for.
    struct Look {
        bool exists = false;   // false for a particle whose file is missing, or not made yet
        engine::Vec2 position; // in the layer's coordinates
        engine::Rect box;      // its bounding box, in the layer's coordinates
        engine::Rect onScreen; // its whole picture on the screen (world points, y up)
        engine::Vec2 anchor;
        engine::Size size; // its picture's size, unscaled
        bool visible = false;
        uint8_t opacity = 0;
        float scale = 1.f;
        float rotation = 0.f;
        int z = 0;           // local z order
        std::string picture; // the file it shows
        bool hasPicture = false;
        bool animating = false; // something moves, fades or changes it right now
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

    // The moves it takes to mix the batter: the one after the last completes the mix.
    static constexpr int kMixMoves = 255;

    // A new scene with a built kitchen for the chosen cake (an empty scene if the build fails).
    static engine::Scene* createScene();
    static BatterKitchen* create();
    [[nodiscard]] bool init() override;

    // ---- what the player sees and the tests and the autoplay watch ----
    Look look(Item item) const;
    // The state of a tool (the pan, the butter dish, the spoon, an egg, the flour bag, the blender, the
    // bowl); Idle for any other item.
    ToolState stateOf(Item tool) const;
    bool isGasOn() const { return _gasOn; }
    int eggsBroken() const { return _eggsBroken; }
    // The melt: the butter's size in the pan, 0 to just over 1 (melted).
    float meltProgress() const { return _meltScale; }
    // The mix: moves of mixing done, 0 to kMixMoves, kept while the blender is put down; the move after
    // the last one mixes the batter (isBatterMixed).
    int mixProgress() const { return _mixProgress; }
    bool isBatterMixed() const { return _batterMixed; }
    bool isStirSoundPlaying() const { return _stirSoundPlaying; }
    // The pointing hand: running its blink (it may be faded out between two blinks).
    bool isHintShowing() const { return _hintShowing; }
    // The last touch, in the layer's coordinates.
    engine::Vec2 touchPoint() const { return _touchPoint; }
    const WorkshopToolbar& toolbar() const { return _toolbar; }

protected:
    BatterKitchen() = default;

private:
    // The step machine, reached through the layer's touch listener.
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

    // The node that draws an item (null for a particle not made).
    engine::Node* nodeOf(Item item) const;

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
    // The moves of the items a finger may pick up (and of the batter's flicker and the butter's
    // wiggle), each in its named Motion: a moving item is not picked up.
    Motion* motionOf(const engine::Node* item);
    engine::Action* tracked(const engine::Node* item, engine::FiniteTimeAction* move);
    bool isMoving(const engine::Node* item);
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
    float _meltScale = 0.f;  // the melting butter's scale; the piece shrinks by as much
    float _pieceScale = 1.f; // the butter piece's scale while it melts
    int _mixProgress = 0;    // moves of mixing done
    bool _batterMixed = false;
    bool _hintShowing = false;
    Motion _panMotion;     // sliding up, or going back after a miss
    Motion _butterMotion;  // the piece: going back, dropping into the pan, wiggling while stirred
    Motion _spoonMotion;   // coming in, going away
    Motion _eggMotion;     // the egg in hand: going back, or breaking over the bowl
    Motion _flourMotion;   // the bag in hand: going back, or pouring
    Motion _blenderMotion; // the blender in hand going back
    Motion _bowlMotion;    // sliding into view, shrinking to the pouring place, going back, pouring
    Motion _batterMotion;  // the batter's flicker while mixed, its way down with the bowl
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
