/*
 * Creates scenes and layers sized to the window and runs the fade from one scene to another. A
 * TransitionScene holds references to both scenes and splits their enter and exit callbacks
 * between its own onEnter() and onExit(). A timer adds up the elapsed time, and TransitionFade
 * reads it in visit() to pick which scene to draw and how opaque the covering quad is. When the
 * time is up, finish() hands the incoming scene to the Director.
 */
#include "engine/nodes/Scene.h"

#include "engine/core/Director.h"

namespace engine {

// ---- Scene and Layer ----

Scene::Scene() {
    _ignoreAnchorPointForPosition = true;
    _anchorPoint = Vec2(0.5f, 0.5f);
}

Scene* Scene::create() {
    auto* s = new Scene();
    if (!s->init()) {
        delete s;
        return nullptr;
    }
    s->autorelease();
    return s;
}

bool Scene::init() {
    setContentSize(Director::getInstance().getWinSize());
    return true;
}

Layer::Layer() {
    _ignoreAnchorPointForPosition = true;
    _anchorPoint = Vec2(0.5f, 0.5f);
}

Layer* Layer::create() {
    auto* l = new Layer();
    if (!l->init()) {
        delete l;
        return nullptr;
    }
    l->autorelease();
    return l;
}

bool Layer::init() {
    setContentSize(Director::getInstance().getWinSize());
    return true;
}

LayerColor* LayerColor::create(const Color4B& color) {
    const Size win = Director::getInstance().getWinSize();
    return create(color, win.width, win.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* l = new LayerColor();
    if (!l->initWithColor(color, width, height)) {
        delete l;
        return nullptr;
    }
    l->autorelease();
    return l;
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    // Layer::init() sets the window size, so the requested size has to be applied after it.
    Layer::init();
    setContentSize(Size(width, height));
    _color = Color3B(color.r, color.g, color.b);
    _opacity = color.a;
    return true;
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& transform) {
    const Color4B c = getDisplayedColor4B();
    const float w = _contentSize.width, h = _contentSize.height;
    QuadVertices q;
    q.bl = {transform.apply(Vec2(0, 0)), c, {}};
    q.br = {transform.apply(Vec2(w, 0)), c, {}};
    q.tl = {transform.apply(Vec2(0, h)), c, {}};
    q.tr = {transform.apply(Vec2(w, h)), c, {}};
    renderer.drawQuads(nullptr, _blendFunc, &q, 1, ShaderKind::Color);
}

// ---- transitions ----

TransitionScene::~TransitionScene() = default;

// False makes create() delete the transition. _outScene stays null when no scene is running, so
// later uses check it; _inScene is known to be set once this succeeds.
bool TransitionScene::initWithDuration(float duration, Scene* scene) {
    if (!scene || !Scene::init()) return false;
    _duration = duration;
    _inScene = scene;
    Scene* running = Director::getInstance().getRunningScene();
    // Replacing a transition with a new one fades from what the old one was heading to.
    if (auto* t = dynamic_cast<TransitionScene*>(running)) running = t->getInScene();
    _outScene = running;
    return true;
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    if (_outScene) _outScene->onExitTransitionDidStart();
    _inScene->onEnter();
    _elapsed = 0.0;
    schedule(
        [this](float dt) {
            _elapsed += dt;
            // The small tolerance lets a sum that rounding leaves just short of the duration count
            // as finished instead of costing one more frame.
            if (_elapsed + 1e-5 >= _duration) {
                // Removed first so that the timer requests finish() only once.
                unschedule("transition");
                finish();
            }
        },
        0.f, "transition");
}

void TransitionScene::finish() { Director::getInstance().replaceScene(_inScene.get()); }

// The outgoing scene stays entered until here. The incoming scene was already entered in
// onEnter(), so it is only told that the transition has ended.
void TransitionScene::onExit() {
    Scene::onExit();
    if (_outScene) _outScene->onExit();
    _inScene->onEnterTransitionDidFinish();
}

// Only the outgoing scene is cleaned up, since the incoming one goes on running.
void TransitionScene::cleanup() {
    Scene::cleanup();
    if (_outScene) _outScene->cleanup();
}

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
    auto* t = new TransitionFade();
    if (!t->initWithDuration(duration, scene)) {
        delete t;
        return nullptr;
    }
    t->_fadeColor = color;
    t->autorelease();
    return t;
}

void TransitionFade::onEnter() { TransitionScene::onEnter(); }

void TransitionFade::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    const double half = _duration / 2.0;
    const double t = _elapsed;
    float veil; // 0 clear, 1 solid colour
    if (t < half) {
        if (_outScene) _outScene->visit(renderer, parentTransform);
        veil = half > 0.0 ? static_cast<float>(t / half) : 1.f;
    } else {
        _inScene->visit(renderer, parentTransform);
        // With a duration of 1, t = 0.75 gives 1 - 0.25 / 0.5 = 0.5, which becomes alpha 128. A
        // zero duration lands here at once with a clear veil.
        veil = half > 0.0 ? static_cast<float>(1.0 - (t - half) / half) : 0.f;
    }
    // The last frame can overshoot the duration, which would make the veil negative.
    veil = clampf(veil, 0.f, 1.f);
    const Color4B c(_fadeColor.r, _fadeColor.g, _fadeColor.b, static_cast<uint8_t>(veil * 255.f + 0.5f));
    const Size win = Director::getInstance().getWinSize();
    QuadVertices q;
    q.bl = {parentTransform.apply(Vec2(0, 0)), c, {}};
    q.br = {parentTransform.apply(Vec2(win.width, 0)), c, {}};
    q.tl = {parentTransform.apply(Vec2(0, win.height)), c, {}};
    q.tr = {parentTransform.apply(Vec2(win.width, win.height)), c, {}};
    renderer.drawQuads(nullptr, BlendFunc::ALPHA_NON_PREMULTIPLIED, &q, 1, ShaderKind::Color);
}

} // namespace engine
