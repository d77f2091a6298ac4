/*
 * Gives the scene flow a bare layer to show: createScene() calls create(), which calls init(), and
 * a failure there yields null and leaves the scene with no child.
 */
#include "workshop/CakeMaking.h"

engine::Scene* CakeMaking::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (CakeMaking* layer = create()) scene->addChild(layer);
    return scene;
}

CakeMaking* CakeMaking::create() {
    auto* layer = new CakeMaking();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool CakeMaking::init() {
    if (!engine::Layer::init()) return false;
    engine::log("%s", "CakeMaking is not built yet");
    engine::Director::getInstance().getEventDispatcher().setEnabled(true);
    return true;
}
