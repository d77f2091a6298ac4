#include "toolkit/Covering.h"

#include "toolkit/LayerFactory.h"

#include <algorithm>
#include <new>
#include <vector>

using namespace engine;

namespace {

// Every cover put on a layer and not yet destroyed, with the layer it was put on. A cover counts only
// while that layer is still its parent; the game's nodes live on the main thread.
struct Covering {
    const CoveringLayer* cover;
    const Node* layer;
};

std::vector<Covering>& coverings() {
    // Lives for the process: a cover let go of while the process ends still finds it.
    static auto* list = new std::vector<Covering>();
    return *list;
}

void forget(const CoveringLayer* cover) {
    auto& list = coverings();
    list.erase(std::remove_if(list.begin(), list.end(), [cover](const Covering& c) { return c.cover == cover; }),
               list.end());
}

} // namespace

CoveringLayer* CoveringLayer::create() { return initialised(new (std::nothrow) CoveringLayer()); }

CoveringLayer::~CoveringLayer() { forget(this); }

void CoveringLayer::coverLayer(Node* layer, int zOrder) {
    if (!layer) return;
    forget(this);
    layer->addChild(this, zOrder);
    coverings().push_back({this, layer});
}

const CoveringLayer* coverOn(const Node* layer) {
    if (!layer) return nullptr;
    const auto& list = coverings();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->layer == layer && it->cover->getParent() == layer) return it->cover;
    return nullptr;
}

bool isLayerCovered(const Node* layer) { return coverOn(layer) != nullptr; }
