#include "workshop/CakeSelection.h"

engine::Scene* CakeSelection::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (CakeSelection* layer = create()) scene->addChild(layer);
    return scene;
}

CakeSelection* CakeSelection::create() {
    auto* layer = new CakeSelection();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool CakeSelection::init() {
    if (!engine::Layer::init()) return false;
    engine::log("%s", "CakeSelection is not built yet");
    engine::Director::getInstance().getEventDispatcher().setEnabled(true);
    return true;
}
