#include "engine/core/Director.h"

#include "engine/audio/AudioEngine.h"
#include "engine/base/Heap.h"
#include "engine/base/Ref.h"
#include "engine/core/TextureCache.h"
#include "engine/core/Touch.h"
#include "engine/base/Log.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Scene.h"
#include "engine/platform/GLView.h"
#include "engine/render/Renderer.h"

#include <climits>

namespace engine {

Director& Director::getInstance() {
    static Director* director = new Director(); // lives for the process
    return *director;
}

Director::Director() {
    _scheduler.scheduleUpdate(
        &_actionManager, [this](float dt) { _actionManager.update(dt); }, false, INT_MIN);
}

void Director::setOpenGLView(GLView* view) { _view = view; }

Size Director::getWinSize() const {
    if (!_view) return Size(768.f, 1024.f);
    const Size design = _view->getDesignResolutionSize();
    return design.width > 0.f ? design : _view->getFrameSize();
}

Vec2 Director::convertToGL(const Vec2& viewPoint) const { return _view ? _view->viewToGL(viewPoint) : viewPoint; }
Vec2 Director::convertToUI(const Vec2& glPoint) const { return _view ? _view->glToView(glPoint) : glPoint; }

Renderer* Director::getRenderer() const { return _view && !_graphicsLost ? _view->getRenderer() : nullptr; }

void Director::runWithScene(Scene* scene) { replaceScene(scene); }

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    _nextScene = scene;
}

void Director::end() {
    _ending = true;
    if (_view) _view->end();
}

void Director::setNextScene() {
    RefPtr<Scene> next = std::move(_nextScene);
    const bool runningIsTransition = dynamic_cast<TransitionScene*>(_runningScene.get()) != nullptr;
    const bool nextIsTransition = dynamic_cast<TransitionScene*>(next.get()) != nullptr;
    // A transition keeps the old scene running until it ends; otherwise the old scene leaves now.
    if (!nextIsTransition && _runningScene) {
        _runningScene->onExitTransitionDidStart();
        _runningScene->onExit();
        _runningScene->cleanup();
    }
    // The old scene has left the stage already; only its memory waits, until the next frame.
    if (_runningScene) _retiringScene = std::move(_runningScene);
    _runningScene = std::move(next);
    _eventDispatcher.setSceneRoot(_runningScene.get());
    // The scene a transition hands over to has been running since the transition began.
    if (!runningIsTransition && _runningScene) {
        _runningScene->onEnter();
        _runningScene->onEnterTransitionDidFinish();
    }
}

void Director::dispatchTouches() {
    if (!_view) return;
    std::vector<TouchInput> inputs = _view->takeQueuedTouches();
    for (const TouchInput& in : inputs) {
        using Phase = EventDispatcher::TouchPhase;
        RefPtr<Touch> touch;
        auto it = _touches.find(in.id);
        if (in.phase == TouchInput::Phase::Began) {
            touch = Touch::create(in.id);
            _touches[in.id] = touch; // in place of a touch of that id that never ended
        } else {
            if (it == _touches.end()) continue; // a move or end without its start
            touch = it->second;
        }
        touch->setTouchInfo(in.viewPoint, convertToGL(in.viewPoint));
        // No touch reaches either scene while a transition runs.
        const bool blocked = dynamic_cast<TransitionScene*>(_runningScene.get()) != nullptr;
        Phase phase = Phase::Began;
        switch (in.phase) {
        case TouchInput::Phase::Began: phase = Phase::Began; break;
        case TouchInput::Phase::Moved: phase = Phase::Moved; break;
        case TouchInput::Phase::Ended: phase = Phase::Ended; break;
        case TouchInput::Phase::Cancelled: phase = Phase::Cancelled; break;
        }
        if (!blocked) _eventDispatcher.dispatchTouch(phase, touch.get());
        if (phase == Phase::Ended || phase == Phase::Cancelled) _touches.erase(in.id);
    }
}

void Director::mainLoop(float dt) {
    if (!_animating) {
        AutoreleasePool::instance().drain();
        return;
    }
    if (_fixedStep > 0.f) dt = _fixedStep;
    else if (dt > _maxFrameTime) dt = _maxFrameTime;
    if (dt < 0.f) dt = 0.f;
    _deltaTime = dt;
    ++_frames;
    _totalTime += dt;
    _scheduler.setCurrentFrame(_frames);
    _actionManager.setCurrentFrame(_frames);

    if (_retiringScene) {
        // The scene that left is gone now: what it alone used goes back (the new scene holds its own).
        _retiringScene.reset();
        releaseWhatNoSceneHolds();
        // Some of it outlives the scene a little: a sound still playing at the switch, a layer kept
        // until its picture is written. Looked at again a second later.
        _releaseAgainAt = _totalTime + 1.0;
    } else if (_releaseAgainAt > 0.0 && _totalTime >= _releaseAgainAt) {
        _releaseAgainAt = 0.0;
        releaseWhatNoSceneHolds();
    }
    // Pictures prepared for a scene still to come: decoded from the frame after the one that asked for
    // them on, by which time that frame has been drawn and shown, unless a new scene comes in now.
    TextureCache& cache = TextureCache::getInstance();
    if (!_nextScene) cache.startPreparedDecodes(true);
    if (_nextScene) setNextScene();
    dispatchTouches();
    _scheduler.update(dt);
    // Images the scene asked for while it was built (or since) have their pixels before it is drawn.
    TextureCache::getInstance().waitForPendingDecodes(_view && _view->isOpenGLReady() && getRenderer());
    std::vector<std::function<void()>> before;
    before.swap(_beforeDraw);
    for (auto& work : before) work();
    if (_frameDrawing) drawScene();
    // Render targets drawn into keep a copy for a context that may be lost.
    if (!_graphicsLost) RenderTexture::keepSettledContents(_frames);
    // Those asked for until now may start with the next frame; those decoded are handed to the GL a
    // few at a time, after the frames.
    if (!_nextScene) cache.armPreparedDecodes();
    if (_frameDrawing && _view && _view->isOpenGLReady() && !_graphicsLost) cache.uploadPreparedImages(2.0);

    std::vector<std::function<void()>> after;
    after.swap(_afterDraw);
    for (auto& work : after) work();
    AutoreleasePool::instance().drain();
}

void Director::drawScene() {
    Renderer* renderer = getRenderer();
    if (!renderer || !_runningScene) return;
    if (_view) _view->bindDefaultFramebuffer();
    renderer->beginFrame();
    _runningScene->visit(*renderer, AffineTransform::IDENTITY);
    renderer->endFrame();
    if (_view) _view->swapBuffers();
}

void Director::drawCurrentFrame() {
    TextureCache::getInstance().waitForPendingDecodes(_view && _view->isOpenGLReady() && getRenderer());
    drawScene();
}

void Director::runBeforeDraw(std::function<void()> work) { _beforeDraw.push_back(std::move(work)); }
void Director::runAfterDraw(std::function<void()> work) { _afterDraw.push_back(std::move(work)); }

void Director::trimMemory() {
    // Pictures prepared for a scene still to come are read again when it asks for them.
    TextureCache::getInstance().dropPreparedImages();
    releaseWhatNoSceneHolds();
}

void Director::releaseWhatNoSceneHolds() {
    TextureCache::getInstance().removeUnusedTextures();
    AudioEngine::releaseUnusedSounds();
    giveFreeHeapPagesBack();
}

void Director::reset() {
    if (_runningScene) {
        _runningScene->onExitTransitionDidStart();
        _runningScene->onExit();
        _runningScene->cleanup();
        _runningScene.reset();
    }
    _retiringScene.reset();
    _releaseAgainAt = 0.0;
    _nextScene.reset();
    _eventDispatcher.setSceneRoot(nullptr);
    _touches.clear();
    _beforeDraw.clear();
    _afterDraw.clear();
    // No decode thread outlives the scene that asked for it.
    TextureCache::getInstance().dropPreparedImages();
    TextureCache::getInstance().waitForPendingDecodes();
    stopImageDecodeThreads();
    _actionManager.removeAllActions();
    _eventDispatcher.removeAllEventListeners();
    _eventDispatcher.setEnabled(true);
    AutoreleasePool::instance().drain();
    _animating = true;
    _ending = false;
    _frameDrawing = true;
}

} // namespace engine

namespace engine {

void Director::graphicsLost() {
    if (_graphicsLost) return;
    _graphicsLost = true;
    log("the GL context is lost: the graphics wait for a new one");
    Texture2D::forgetAllDeviceNames();
    RenderTexture::forgetTargets();
    if (_view) _view->graphicsLost();
    if (Renderer* renderer = _view ? _view->getRenderer() : nullptr) renderer->graphicsLost();
}

void Director::recreateGraphics() {
    // A platform that learns of the loss only from the new context.
    graphicsLost();
    Renderer* renderer = _view ? _view->getRenderer() : nullptr;
    if (renderer && !renderer->recreateGraphics()) return; // still lost: nothing is drawn
    _graphicsLost = false;
    if (_view) _view->graphicsRecreated();
    // Files decode again on the decode threads while the render targets are made here. The next frame
    // waits only for the pictures it draws (each when it is first drawn); the others (hidden, or held
    // by the cache alone) go on decoding behind it.
    Texture2D::remakeAll();
    RenderTexture::remakeTargets();
    log("the graphics are made again in the new GL context");
}

} // namespace engine
