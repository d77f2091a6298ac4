// Node helpers every scene builds with: a positioned, tagged sprite on a parent, a particle emitter on
// a parent, and one quick pulse of a node. Positions are layer coordinates (callers convert design
// units with designX / designY).
#pragma once

#include "engine/base/Types.h"

#include <string>

namespace engine {
class Node;
class Sprite;
class ParticleSystemQuad;
} // namespace engine

// A sprite showing the whole image `file` at `position`, added to `parent` with local z-order `zOrder`
// and then given `tag`. A missing image gives an empty sprite, added all the same (the engine's
// missing-art rule): only a null parent gives null (logged), and scenes always pass their layer.
engine::Sprite* createSprite(engine::Node* parent, const std::string& file, const engine::Vec2& position, int tag,
                             int zOrder);

// A particle emitter from the definition file `file` at `position`, added to `parent` with local
// z-order `zOrder`; it removes itself when finished if `autoRemove`, and emits nothing until it is reset
// if `stopped`. Null (and nothing added) when the parent is null or the file cannot be loaded.
engine::ParticleSystemQuad* addParticle(engine::Node* parent, const char* file, const engine::Vec2& position,
                                        bool stopped, bool autoRemove, int zOrder);

// Scale to 1.1 over 0.2 s, then back to 1.0 over 0.2 s.
void pulseOnce(engine::Node* node);

// `image` drawn through the alpha of `mask`: a new sprite the size of the mask, standing where the mask
// stands (the image moved by `offsetX` to the left and `offsetY` up first). The mask writes colour and
// alpha, sampled without blurring its edge; the image is weighted by the alpha it left. Both inputs go
// back to their places, keeping the blend settings the masking needs. Null (logged) when the mask has no
// size; null without a line when an input is missing.
engine::Sprite* maskedSprite(engine::Sprite* image, engine::Sprite* mask, float offsetX, float offsetY);
