// What covers a scene: a layer laid over the scene's layer (the saved notice, the cake-ready layer).
// While a cover stands on a layer, the toolbar, the picture shot and the scene's own touches take no
// press under it. The toolkit keeps the state: a layer is covered from `coverLayer` until that cover
// leaves it (removed from the layer, or destroyed); no tag or child is read back for it.
#pragma once

#include "engine/Engine.h"

class CoveringLayer : public engine::Layer {
public:
    // A bare cover (a stand-in over a scene in tests).
    static CoveringLayer* create();
    ~CoveringLayer() override;

    // Adds this cover to `layer` at local z-order `zOrder` and marks the layer covered. Nothing happens
    // for a null layer.
    void coverLayer(engine::Node* layer, int zOrder);

protected:
    CoveringLayer() = default;
};

// Whether a cover stands on `layer` now.
bool isLayerCovered(const engine::Node* layer);

// The cover standing on `layer` (the last one put there), read-only; null when none does.
const CoveringLayer* coverOn(const engine::Node* layer);
// The same, when it is of kind `T` (the saved notice, the cake-ready layer).
template <typename T> const T* coverOn(const engine::Node* layer) { return dynamic_cast<const T*>(coverOn(layer)); }
