/*
 * Wraps an otherwise empty layer in a scene: create() returns it autoreleased, or null after
 * deleting it when init() fails, and createScene() then returns the scene without a layer.
 */
#include "workshop/CakeDecore.h"

engine::Scene* CakeDecore::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (CakeDecore* layer = create()) scene->addChild(layer);
    return scene;
}

CakeDecore* CakeDecore::create() {
    auto* layer = new CakeDecore();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool CakeDecore::init() {
    if (!engine::Layer::init()) return false;
    engine::log("%s", "CakeDecore is not built yet");
    engine::Director::getInstance().getEventDispatcher().setEnabled(true);
    return true;
}
