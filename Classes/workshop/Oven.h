// The oven: the mould filled with batter stands on a tray outside the oven. Three taps bake it: the
// closed door opens (the tray slides in), the open door closes, the timer dial turns. Then the bar
// fills for 6 s while the batter fades into the baked cake, the door opens on it, a flame rises from
// the cake and the next button leads to the decorating table.
//
// The step state lives in the tags of the two door sprites and the dial (0 idle, 10 ready for a tap,
// 20 done); a tap on an item whose tag is not 10 does nothing.
//
// Depends on the engine, the shared game state, the toolkit (sprites, particles, custom actions,
// toolbar) and the bridge (analytics screen name).
#pragma once

#include "engine/Engine.h"
#include "toolkit/Snapshot.h"
#include "toolkit/Toolbar.h"

struct CakeSpec;

class Oven : public engine::Layer {
public:
    // Step tags of the doors and the dial.
    static constexpr int kIdle = 0;
    static constexpr int kReady = 10;
    static constexpr int kDone = 20;

    // A new scene holding a built oven (an empty scene if the layer's build fails).
    static engine::Scene* createScene();
    static Oven* create();
    bool init() override;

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

    // The nodes (owned by the node tree; null when an image could not be loaded).
    engine::Sprite* background = nullptr;
    engine::Vec2 touchPoint;
    WorkshopToolbar toolbar;
    engine::Sprite* nextButton = nullptr;
    engine::Sprite* oven = nullptr;
    engine::Sprite* timerDial = nullptr;
    engine::Sprite* tray = nullptr;
    engine::Sprite* ovenDoorOpen = nullptr;
    engine::Sprite* ovenDoorClosed = nullptr;
    engine::ProgressTimer* timerBar = nullptr;
    // The chosen cake's mould and baked cake, on the tray.
    engine::Sprite* mould = nullptr;
    engine::Sprite* mouldFront = nullptr;
    engine::Sprite* mouldPaste = nullptr;
    engine::Sprite* bakedCake = nullptr;
    engine::Sprite* hintHand = nullptr;

protected:
    Oven() = default;

private:
    void buildItems();
    // The three steps the taps start.
    void openDoor();
    void closeDoor();
    void bake();
    // What every tap that starts a step does after its sound: the hand goes out, and a hint still
    // pending (it was for the step now done) is cancelled.
    void hideHand();
    void scheduleHint(engine::Vec2 point, float delay);
    void goToDecorating();
    void takePicture(SnapshotKind kind);

    // True when `sprite` exists and its bounding box holds the touch point (edges included).
    bool isHit(const engine::Sprite* sprite) const;

    const CakeSpec* _cake = nullptr; // the chosen cake, asked once at the build
};
