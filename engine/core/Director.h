// The director: the one running scene, the frame loop and the services every node uses.
//
// One frame (mainLoop): a pending scene replacement takes effect; the view's queued touches are
// dispatched; the scheduler runs (actions, per-frame updates, timers, posted functions); the images
// still being decoded are waited for; before-draw work runs (render-target read-backs: the pictures
// asked for are complete, and need not wait for the frame); the running scene is visited and drawn;
// after-draw work runs; the autorelease pool drains. While the animation is stopped (app in the
// background) a frame does nothing.
#pragma once

#include "engine/base/Types.h"
#include "engine/core/ActionManager.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Scheduler.h"

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace engine {

class GLView;
class Scene;
class Renderer;
class Touch;

class Director {
public:
    static Director& getInstance();

    void setOpenGLView(GLView* view);
    GLView* getOpenGLView() const { return _view.get(); }

    // The design resolution once set, the frame size before.
    Size getWinSize() const;
    Size getVisibleSize() const { return getWinSize(); }
    Vec2 getVisibleOrigin() const { return Vec2::ZERO; }
    Vec2 convertToGL(const Vec2& viewPoint) const;
    Vec2 convertToUI(const Vec2& glPoint) const;

    void runWithScene(Scene* scene);
    // Takes effect at the start of the next frame. A TransitionScene fades between the two.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return _runningScene.get(); }
    bool isSceneReplacementPending() const { return _nextScene != nullptr; }
    // The scene replaced last frame waits to be let go (at the start of the next).
    bool isSceneRetiring() const { return _retiringScene != nullptr; }
    // Ends the current scene and stops the loop (the launcher then exits).
    void end();
    bool isEnding() const { return _ending; }

    void setAnimationInterval(float seconds) { _animationInterval = seconds; }
    float getAnimationInterval() const { return _animationInterval; }
    void stopAnimation() { _animating = false; }
    void startAnimation() { _animating = true; }
    bool isAnimating() const { return _animating; }
    void setDisplayStats(bool show) { _displayStats = show; }
    bool isDisplayStats() const { return _displayStats; }

    // Fixed-step mode: every frame advances by exactly this many seconds, whatever dt is passed.
    void setFixedStep(float seconds) { _fixedStep = seconds; }
    float getFixedStep() const { return _fixedStep; }
    // Real-time mode clamps a frame after a stall to this many seconds.
    void setMaxFrameTime(float seconds) { _maxFrameTime = seconds; }

    // Frames may skip their drawing (a headless run that only wants a picture now and then): the scene
    // still runs every frame, and drawCurrentFrame() draws it when a picture is wanted. On by default.
    void setFrameDrawing(bool on) { _frameDrawing = on; }
    bool isFrameDrawing() const { return _frameDrawing; }
    void drawCurrentFrame();

    // One frame of `dt` seconds (see the header comment).
    void mainLoop(float dt);
    uint64_t getTotalFrames() const { return _frames; }
    double getTotalTime() const { return _totalTime; }
    float getDeltaTime() const { return _deltaTime; }

    // Runs once in the next frame, just before the scene is drawn (render targets are read back here;
    // work asked for while that list runs waits for the frame after).
    void runBeforeDraw(std::function<void()> work);
    // Runs once after the next frame has been drawn.
    void runAfterDraw(std::function<void()> work);

    Scheduler& getScheduler() { return _scheduler; }
    ActionManager& getActionManager() { return _actionManager; }
    EventDispatcher& getEventDispatcher() { return _eventDispatcher; }
    Renderer* getRenderer() const;

    // The GL context is gone (its objects died with it): nothing may touch GL until recreateGraphics().
    void graphicsLost();
    // A new context is current: every texture, render target, shader and buffer is made again and the
    // next frame draws as before. Every platform calls this when it gets a new context.
    void recreateGraphics();
    bool isGraphicsLost() const { return _graphicsLost; }
    // Low memory (Android's onTrimMemory, or a caller that wants the memory back): drops what no scene
    // holds (textures no node uses, decoded sounds nothing plays, the pictures prepared for a scene
    // still to come) and gives the heap's free pages back to the system. The running scene goes on as
    // it was. A scene switch does the same at the start of the frame after it, when the old scene is
    // let go, and again a second later (for what outlived it a little), except that the pictures
    // prepared for the next scene stay.
    void trimMemory();

    // Tears down the scene and every service (tests between cases; the launcher at exit), the image
    // decode threads included (they start again with the next decode).
    void reset();

private:
    Director();
    void setNextScene();
    void dispatchTouches();
    void drawScene();
    void releaseWhatNoSceneHolds();

    RefPtr<GLView> _view;
    RefPtr<Scene> _runningScene;
    RefPtr<Scene> _nextScene;
    // The scene replaced at the start of this frame, let go at the start of the next one: freeing its
    // textures (and what else it alone used) then follows the new scene's first frame instead of
    // delaying it.
    RefPtr<Scene> _retiringScene;
    double _releaseAgainAt = 0.0; // game time of the second look after a switch (0: none due)
    Scheduler _scheduler;
    ActionManager _actionManager;
    EventDispatcher _eventDispatcher;
    std::unordered_map<int, RefPtr<Touch>> _touches; // active touches by id
    std::vector<std::function<void()>> _beforeDraw;
    std::vector<std::function<void()>> _afterDraw;
    float _animationInterval = 1.f / 60.f;
    float _fixedStep = 0.f;
    float _maxFrameTime = 0.1f;
    float _deltaTime = 0.f;
    double _totalTime = 0.0;
    uint64_t _frames = 0;
    bool _animating = true;
    bool _displayStats = false;
    bool _ending = false;
    bool _frameDrawing = true;
    bool _graphicsLost = false;
};

} // namespace engine
