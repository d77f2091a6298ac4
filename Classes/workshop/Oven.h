// The oven: the mould filled with batter stands on a tray outside the oven. Three taps bake it: the
// closed door opens (the tray slides in), the open door closes, the timer dial turns. Then the bar
// fills for 6 s while the batter fades into the baked cake, the door opens on it, a flame rises from
// the cake and the next button leads to the decorating table.
//
// Each of the three tapped items has its own TapState: it takes a tap only while Ready, and each step
// leaves the next item not yet Ready, so one tap starts at most one step.
//
// Depends on the engine, the shared game state, the cake catalogue, the toolkit (sprites, particles,
// custom actions, toolbar, picture shot) and the bridge (analytics screen name).
#pragma once

#include "engine/Engine.h"
#include "toolkit/Snapshot.h"
#include "toolkit/Toolbar.h"

struct CakeSpec;

class Oven : public engine::Layer {
public:
    // What a tap on the closed door, the open door or the dial does now.
    enum class TapState {
        Idle,  // not yet: an earlier step comes first
        Ready, // the tap starts the item's step
        Done,  // its step is done
    };

    // A new scene holding a built oven (an empty scene if the layer's build fails).
    static engine::Scene* createScene();
    static Oven* create();
    [[nodiscard]] bool init() override;

    // ---- what the player sees and the tests and the autoplay watch ----
    TapState closedDoorState() const { return _closedDoor; }
    TapState openDoorState() const { return _openDoor; }
    TapState dialState() const { return _dial; }
    // Whether baking is over and the next button takes its tap.
    bool isNextOffered() const { return _nextOffered; }
    // The last touch, in the layer's coordinates.
    engine::Vec2 touchPoint() const { return _touchPoint; }
    const WorkshopToolbar& toolbar() const { return _toolbar; }
    // The nodes where they are drawn, read-only (owned by the node tree; missing art is an empty sprite).
    const engine::Sprite* background() const { return _background; }
    const engine::Sprite* nextButton() const { return _nextButton; }
    const engine::Sprite* oven() const { return _oven; }
    const engine::Sprite* timerDial() const { return _timerDial; }
    const engine::Sprite* tray() const { return _tray; }
    const engine::Sprite* ovenDoorOpen() const { return _ovenDoorOpen; }
    const engine::Sprite* ovenDoorClosed() const { return _ovenDoorClosed; }
    const engine::ProgressTimer* timerBar() const { return _timerBar; }
    // The chosen cake's mould and baked cake, on the tray.
    const engine::Sprite* mould() const { return _mould; }
    const engine::Sprite* mouldFront() const { return _mouldFront; }
    const engine::Sprite* mouldPaste() const { return _mouldPaste; }
    const engine::Sprite* bakedCake() const { return _bakedCake; }
    const engine::Sprite* hintHand() const { return _hintHand; }

protected:
    Oven() = default;

private:
    // Puts the hint hand at `point` and blinks it there for ever (0.1 s in, 0.1 s still, 0.1 s out).
    // Does not stop a blink already running.
    void showHint(engine::Vec2 point);
    // The end of baking: the ready sounds, the next button and the stars a second later, and the
    // flame at `point` (in the tray's coordinates).
    void showFlame(engine::Vec2 point);
    // The completion stars over the middle of the screen.
    void showStars(float dt);

    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);
    // The share and save buttons: a picture of the oven without its toolbar, shared or saved to the
    // gallery (a save also opens the saved notice).
    void onSharePressed(engine::Ref* sender);
    void onSavePressed(engine::Ref* sender);

    void buildItems();
    // The three steps the taps start.
    void openDoor();
    void closeDoor();
    void bake();
    // What every tap that starts a step does after its sound: the hand goes out, and a hint still
    // pending (it was for the step now done) is cancelled.
    void hideHand();
    void scheduleHint(engine::Vec2 point, float delay);
    // `state`, the state of `item`, becomes Ready after `delay` seconds (the item waits for what the
    // step before moves).
    void readyAfter(engine::Sprite* item, TapState& state, float delay);
    void goToDecorating();
    void takePicture(SnapshotKind kind);

    // Whether the bounding box of `sprite` holds the touch point (edges included).
    bool isHit(const engine::Sprite* sprite) const;

    const CakeSpec* _cake = nullptr; // the chosen cake, asked once at the build
    TapState _closedDoor = TapState::Ready;
    TapState _openDoor = TapState::Idle;
    TapState _dial = TapState::Idle;
    bool _nextOffered = false;
    engine::Vec2 _touchPoint;
    WorkshopToolbar _toolbar;
    engine::Sprite* _background = nullptr;
    engine::Sprite* _nextButton = nullptr;
    engine::Sprite* _oven = nullptr;
    engine::Sprite* _timerDial = nullptr;
    engine::Sprite* _tray = nullptr;
    engine::Sprite* _ovenDoorOpen = nullptr;
    engine::Sprite* _ovenDoorClosed = nullptr;
    engine::ProgressTimer* _timerBar = nullptr;
    engine::Sprite* _mould = nullptr;
    engine::Sprite* _mouldFront = nullptr;
    engine::Sprite* _mouldPaste = nullptr;
    engine::Sprite* _bakedCake = nullptr;
    engine::Sprite* _hintHand = nullptr;
};
