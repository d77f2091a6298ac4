// BatterKitchen: the batter kitchen. The player turns on the gas, puts the pan on the stove, melts butter
// with a spoon, breaks three eggs into the bowl, pours in flour, mixes with the hand blender and pours
// the batter into the chosen cake's mould; then the next button leads to the oven.
//
// The kitchen is two screens wide: the stove on the left half, the bowl, egg dish and mould on the
// right half, which slides into view once the butter has melted. Every item is built once, in init();
// the steps only move, show, hide, fade, scale and re-texture them, and items that wait for a later
// step wait at the parking point or just outside the screen.
//
// There is no step variable. What can be touched follows from where the tools are and from their tags
// (kIdle, kHeld, kPlaced), plus three progress values: the melting butter's scale, eggsBroken and the
// batter's opacity. Touch down picks a tool up (or turns the knob, or taps next), touch move carries it
// and completes drops and stirs, touch up sends a missed tool back and repeats the hint.
//
// Depends on the engine, the toolkit (sprites, particles, custom actions, toolbar, scene routes), the
// shared game state and the host bridge (analytics screen name).
#pragma once

#include "engine/Engine.h"
#include "toolkit/Toolbar.h"

enum class SnapshotKind;

#include <cstdint>

struct CakeSpec;

class BatterKitchen : public engine::Layer {
public:
    // Item tags as step state.
    static constexpr int kIdle = 0;   // every item at the start (but the knob)
    static constexpr int kHeld = 10;  // being dragged; for the stove knob: gas off
    static constexpr int kPlaced = 20; // pan on the stove, gas on, bowl ready to pour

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
    bool init() override;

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
    // Despite its name, stops the stir or mix sound (it runs as the sound's one-shot stopper).
    void stopStirSound(float dt = 0.f);
    // The completion stars, 4.0 s after the batter is poured.
    void showStars(float dt);

    // The toolbar's share and save buttons: a picture of the scene, shared or saved.
    void onSharePressed(engine::Ref* sender);
    void onSavePressed(engine::Ref* sender);

    // ---- scene fields (non-owning: the node tree owns every node; null when an image was missing) ----
    engine::Sprite* bgLeft = nullptr;
    engine::Sprite* bgRight = nullptr;
    engine::Vec2 touchPoint;
    WorkshopToolbar toolbar;
    engine::ParticleSystemQuad* burnParticle = nullptr;
    engine::ParticleSystemQuad* flourParticle = nullptr;
    engine::Vec2 dragHome;
    engine::Sprite* fryPan = nullptr;
    engine::Sprite* fryPanFront = nullptr;
    engine::Sprite* stove = nullptr;
    engine::Sprite* stoveKnob = nullptr;
    engine::Sprite* panButter = nullptr;
    engine::Sprite* bowlButter = nullptr;
    engine::Sprite* yolks[3] = {nullptr, nullptr, nullptr};
    engine::Sprite* yolkDrop = nullptr;
    engine::Sprite* brokenEgg = nullptr;
    int32_t eggsBroken = 0;
    engine::Sprite* bowl = nullptr;
    engine::Sprite* bowlFront = nullptr;
    engine::Sprite* pourBowl = nullptr;
    engine::Sprite* pourBowlFront = nullptr;
    engine::Sprite* pourPaste = nullptr;
    engine::Sprite* pourStream = nullptr;
    engine::Sprite* bowlPaste = nullptr;
    engine::Sprite* butterDish = nullptr;
    engine::Sprite* butterPiece = nullptr;
    engine::Sprite* spoon = nullptr;
    engine::Sprite* eggDish = nullptr;
    engine::Sprite* eggs[3] = {nullptr, nullptr, nullptr};
    engine::Sprite* eggInHand = nullptr;
    engine::Sprite* flourBag = nullptr;
    engine::Sprite* blender = nullptr;
    engine::Sprite* flourInHand = nullptr;
    engine::Sprite* blenderInHand = nullptr;
    engine::Sprite* bowlFlour = nullptr;
    // The chosen cake's mould.
    engine::Sprite* mould = nullptr;
    engine::Sprite* mouldFront = nullptr;
    engine::Sprite* mouldPaste = nullptr;
    engine::Sprite* nextButton = nullptr;
    uint32_t stirSoundId = 0;
    bool stirSoundPlaying = false;
    engine::Sprite* hintHand = nullptr;

protected:
    BatterKitchen() = default;

private:
    void buildToolbar();
    void buildItems();

    const CakeSpec* _cake = nullptr; // the chosen cake, asked once at the build
    // The save or share picture (the snapshot does the rest, the saved notice included).
    void takePicture(SnapshotKind kind);

    // Whether the saved-picture popup (or any covering layer) is open over the kitchen.
    bool isCovered() const;
    // The touch in the layer's own coordinates (view -> GL -> layer).
    engine::Vec2 toLayer(const engine::Touch* touch) const;
    // The hit test of an item: its bounding box contains the touch point, edges included.
    bool isHit(const engine::Node* item) const;
    static bool isIdle(const engine::Node* item);
    // What every pick-up does first: the click, the hint away, the item's position kept in dragHome.
    void pickUp(const engine::Node* item);
    // A one-shot "showHint" timer.
    void scheduleHint(const engine::Vec2& from, const engine::Vec2& to, float delay);
    // The egg hint, from an egg still on the dish to over the bowl.
    void scheduleEggHint(float delay);
    engine::Vec2 eggHintStart() const;
    // A carried sprite goes back to dragHome in 0.5 s and then waits at the parking point.
    void returnCarried(engine::Node* carried);

    // The steps, each started by the gesture that completes it.
    void gasOn();             // step 1
    void panPlaced();         // step 2
    void butterIn();          // step 3
    void stir();              // step 4, completed by step 5
    void butterMelted();      // step 5
    void eggBroken(int i);    // step 6
    void flourIn();           // step 7
    void mix();               // step 8, completed by step 9
    void batterMixed();       // step 9
    void pour();              // step 10
    void toTheOven();         // step 11
};
