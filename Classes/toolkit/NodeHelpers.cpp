/*
 * Builds and measures scene nodes for callers that hold only raw pointers. Both builders hand the
 * new node to its parent, which then keeps it alive, so the returned pointer is good only while
 * the node stays in the tree. A null parent is turned away before anything is created.
 */
#include "toolkit/NodeHelpers.h"

#include "engine/Engine.h"
#include "engine/nodes/ParticleSystem.h"

#include <algorithm>
#include <cmath>

using namespace engine;

Sprite* createSprite(Node* parent, const std::string& file, const Vec2& position, int tag, int zOrder) {
    if (!parent) {
        log("createSprite: no parent for %s", file.c_str());
        return nullptr;
    }
    // Missing art is an empty sprite (the texture cache has logged why); an empty name asks for none.
    Sprite* sprite = file.empty() ? Sprite::create() : Sprite::create(file);
    sprite->setPosition(position);
    // Added first, tagged after: the parent sees the default tag at insertion.
    parent->addChild(sprite, zOrder);
    sprite->setTag(tag);
    return sprite;
}

ParticleSystemQuad* addParticle(Node* parent, const char* file, const Vec2& position, bool stopped, bool autoRemove,
                                int zOrder) {
    if (!parent || !file || !*file) return nullptr;
    // Looked up first, so a missing file is logged by name and leaves the parent untouched.
    if (FileUtils::getInstance().fullPathForFilename(file).empty()) {
        log("addParticle: cannot find %s", file);
        return nullptr;
    }
    ParticleSystemQuad* particle = ParticleSystemQuad::create(file);
    if (!particle || !particle->isLoaded()) return nullptr; // the emitter has logged why
    particle->setPosition(position);
    parent->addChild(particle, zOrder);
    particle->setAutoRemoveOnFinish(autoRemove);
    if (stopped) particle->stopSystem();
    return particle;
}

FiniteTimeAction* pulse() {
    // Both scales are absolute, not factors of the current one: a node standing at 0.8 ends the
    // pulse at 1.0.
    return Sequence::create(ScaleTo::create(0.2f, 1.1f), ScaleTo::create(0.2f, 1.0f), nullptr);
}

void pulseOnce(Node* node) {
    if (!node) return;
    node->runAction(pulse());
}

Rect boxInSpaceOf(const Node& space, const Node& node) {
    const Rect box = node.getBoundingBox();
    const Node* parent = node.getParent();
    // The box is in the parent's coordinates, so it goes through world space; without a parent it
    // already counts as world.
    auto toSpace = [&](const Vec2& p) { return space.convertToNodeSpace(parent ? parent->convertToWorldSpace(p) : p); };
    const Vec2 a = toSpace(box.origin);
    const Vec2 b = toSpace(Vec2(box.getMaxX(), box.getMaxY()));
    // A flipped ancestor can swap the corners: a.x = 300 and b.x = 100 still give x = 100 and
    // width 200.
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}
