// CakeSelection: a workshop scene (being built; for now an empty layer so the scene flow links).
#pragma once

#include "engine/Engine.h"

class CakeSelection : public engine::Layer {
public:
    static engine::Scene* createScene();
    static CakeSelection* create();
    bool init() override;
};
