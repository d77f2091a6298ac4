// What every scene's factory does: a new layer initialised (deleted again, and null, when its build
// fails) and handed to the autorelease pool; and a scene holding that layer (an empty scene when there
// is none). The classes keep their own create()/createScene(), which call these with `new` of
// themselves (their constructors are not public).
#pragma once

#include "engine/Engine.h"

// `layer` (fresh from `new (std::nothrow)`, or null) once its init() has succeeded; null otherwise.
template <typename L> L* initialised(L* layer) {
    if (!layer) return nullptr;
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// A new scene with `layer` as its one child (nothing added when `layer` is null).
inline engine::Scene* sceneWith(engine::Node* layer) {
    engine::Scene* scene = engine::Scene::create();
    if (layer) scene->addChild(layer);
    return scene;
}
