/*
 * Supplies a scene holding a bare layer whose init() only logs and switches input on. A layer that
 * fails init() is deleted before autorelease, and createScene() still returns a scene, just an
 * empty one.
 */
#include "workshop/CakeDecoreWithSicker.h"

engine::Scene* CakeDecoreWithSicker::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (CakeDecoreWithSicker* layer = create()) scene->addChild(layer);
    return scene;
}

CakeDecoreWithSicker* CakeDecoreWithSicker::create() {
    auto* layer = new CakeDecoreWithSicker();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool CakeDecoreWithSicker::init() {
    if (!engine::Layer::init()) return false;
    engine::log("%s", "CakeDecoreWithSicker is not built yet");
    engine::Director::getInstance().getEventDispatcher().setEnabled(true);
    return true;
}
