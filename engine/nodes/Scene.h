// Scenes, layers and the fade transition between scenes.
// Scenes and layers fill the window: their content size is the window size, their anchor its centre
// (so scaling them scales about the middle of the screen) and their position their bottom-left corner.
#pragma once

#include "engine/nodes/Node.h"
#include "engine/render/Renderer.h"

namespace engine {

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;

protected:
    Scene();
};

class Layer : public Node {
public:
    static Layer* create();
    bool init() override;

protected:
    Layer();
};

// A layer filled with one colour.
class LayerColor : public Layer {
public:
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool initWithColor(const Color4B& color, float width, float height);
    void draw(Renderer& renderer, const AffineTransform& transform) override;
    void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }

protected:
    BlendFunc _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
};

// Shows the outgoing scene, then the incoming one, over `duration`; the incoming scene runs from the
// start, the outgoing one until the end. Touches reach neither while it runs.
class TransitionScene : public Scene {
public:
    ~TransitionScene() override;
    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    Scene* getInScene() const { return _inScene.get(); }
    Scene* getOutScene() const { return _outScene.get(); }
    float getDuration() const { return _duration; }

protected:
    bool initWithDuration(float duration, Scene* scene);
    // The transition is over: the incoming scene takes its place in the next frame.
    void finish();
    RefPtr<Scene> _inScene;
    RefPtr<Scene> _outScene;
    float _duration = 0.f;
    double _elapsed = 0.0;
};

class TransitionFade : public TransitionScene {
public:
    static TransitionFade* create(float duration, Scene* scene, const Color3B& color = Color3B::BLACK);
    void visit(Renderer& renderer, const AffineTransform& parentTransform) override;
    void onEnter() override;

private:
    Color3B _fadeColor;
};

} // namespace engine
