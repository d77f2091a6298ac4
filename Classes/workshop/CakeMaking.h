// CakeMaking: a workshop scene (being built; for now an empty layer so the scene flow links).
#pragma once

#include "engine/Engine.h"

class CakeMaking : public engine::Layer {
public:
    static engine::Scene* createScene();
    static CakeMaking* create();
    bool init() override;
};
