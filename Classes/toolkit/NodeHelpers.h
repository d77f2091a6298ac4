// Node helpers every scene builds with: a positioned, tagged sprite on a parent, a particle emitter on
// a parent, and one quick pulse of a node. Positions are layer coordinates (callers convert design
// units with designX / designY).
#pragma once

#include "engine/core/EventDispatcher.h"
#include "engine/base/Types.h"

#include <array>
#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {
class FiniteTimeAction;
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

// Where `node` is drawn, as a rectangle in `space`'s coordinates (its bounding box carried through
// their parents): the box a finger finds it in, for a scene's read-only views.
engine::Rect boxInSpaceOf(const engine::Node& space, const engine::Node& node);

// Scale to 1.1 over 0.2 s, then back to 1.0 over 0.2 s: the action, and the action run on `node`.
engine::FiniteTimeAction* pulse();
void pulseOnce(engine::Node* node);

namespace touch_detail {
template <typename L, typename = void> struct HasMoved : std::false_type {};
template <typename L>
struct HasMoved<L, std::void_t<decltype(std::declval<L&>().onTouchMoved(nullptr, nullptr))>> : std::true_type {};
template <typename L, typename = void> struct HasEnded : std::false_type {};
template <typename L>
struct HasEnded<L, std::void_t<decltype(std::declval<L&>().onTouchEnded(nullptr, nullptr))>> : std::true_type {};
} // namespace touch_detail

// One touch at a time for `layer` at its scene-graph priority: touch down goes to its onTouchBegan,
// and moves and ends to its onTouchMoved and onTouchEnded when it has them. Touches are not
// swallowed.
template <typename L> engine::EventListenerTouchOneByOne* listenToTouches(L* layer) {
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [layer](engine::Touch* t, engine::Event* e) { return layer->onTouchBegan(t, e); };
    if constexpr (touch_detail::HasMoved<L>::value)
        listener->onTouchMoved = [layer](engine::Touch* t, engine::Event* e) { layer->onTouchMoved(t, e); };
    if constexpr (touch_detail::HasEnded<L>::value)
        listener->onTouchEnded = [layer](engine::Touch* t, engine::Event* e) { layer->onTouchEnded(t, e); };
    layer->getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, layer);
    return listener;
}

// The same for a layer whose handlers are its own (private) members: `began` takes the touch down,
// `moved` and `ended` (either may be null) the moves and the end. A layer names them in its build:
//
//     listenToTouches(this, &Oven::onTouchBegan, &Oven::onTouchMoved, &Oven::onTouchEnded);
template <typename L> struct TouchHandler { using type = void (L::*)(engine::Touch*, engine::Event*); };
template <typename L>
engine::EventListenerTouchOneByOne* listenToTouches(L* layer, bool (L::*began)(engine::Touch*, engine::Event*),
                                                    typename TouchHandler<L>::type moved = nullptr,
                                                    typename TouchHandler<L>::type ended = nullptr) {
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [layer, began](engine::Touch* t, engine::Event* e) { return (layer->*began)(t, e); };
    if (moved) listener->onTouchMoved = [layer, moved](engine::Touch* t, engine::Event* e) { (layer->*moved)(t, e); };
    if (ended) listener->onTouchEnded = [layer, ended](engine::Touch* t, engine::Event* e) { (layer->*ended)(t, e); };
    layer->getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, layer);
    return listener;
}

// A scene's nodes as its readers see them: the same nodes, read-only.
template <typename T, size_t N> std::array<const T*, N> constView(const std::array<T*, N>& nodes) {
    std::array<const T*, N> out{};
    for (size_t i = 0; i < N; ++i) out[i] = nodes[i];
    return out;
}
template <typename T> std::vector<const T*> constView(const std::vector<T*>& nodes) {
    return {nodes.begin(), nodes.end()};
}
