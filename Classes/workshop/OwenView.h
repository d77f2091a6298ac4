// OwenView: a workshop scene (being built; for now an empty layer so the scene flow links).
#pragma once

#include "engine/Engine.h"

class OwenView : public engine::Layer {
public:
    static engine::Scene* createScene();
    static OwenView* create();
    bool init() override;
};
