// CakeReady: the presentation layer added over the sticker table (being built; for now empty).
#pragma once

#include "engine/Engine.h"

class CakeReady : public engine::Layer {
public:
    static CakeReady* create();
    bool init() override;
};
