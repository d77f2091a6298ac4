/*
 * Wraps an empty placeholder layer in a scene; its init only logs and enables input.
 */
#include "workshop/OwenView.h"

engine::Scene* OwenView::createScene() {
    engine::Scene* scene = engine::Scene::create();
    // If init fails, the scene is returned empty.
    if (OwenView* layer = create()) scene->addChild(layer);
    return scene;
}

OwenView* OwenView::create() {
    auto* layer = new OwenView();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool OwenView::init() {
    if (!engine::Layer::init()) return false;
    engine::log("%s", "OwenView is not built yet");
    // The dispatcher is shared, so input switched off earlier would stay off.
    engine::Director::getInstance().getEventDispatcher().setEnabled(true);
    return true;
}
