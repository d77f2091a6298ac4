#include "workshop/CakeReady.h"

CakeReady* CakeReady::create() {
    auto* layer = new CakeReady();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool CakeReady::init() {
    if (!engine::Layer::init()) return false;
    engine::log("%s", "CakeReady is not built yet");
    return true;
}
