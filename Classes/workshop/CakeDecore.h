// CakeDecore: a workshop scene (being built; for now an empty layer so the scene flow links).
#pragma once

#include "engine/Engine.h"

class CakeDecore : public engine::Layer {
public:
    static engine::Scene* createScene();
    static CakeDecore* create();
    bool init() override;
};
