#include "toolkit/NodeHelpers.h"

#include "engine/Engine.h"

#if __has_include("engine/nodes/ParticleSystem.h")
#include "engine/nodes/ParticleSystem.h"
#define TOVANELLE_HAVE_PARTICLES 1
#endif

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

ParticleSystemQuad* addParticle(Node* parent, const char* file, const Vec2& position, bool stopped,
                                bool autoRemove, int zOrder) {
    if (!parent || !file || !*file) return nullptr;
#ifdef TOVANELLE_HAVE_PARTICLES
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
#else
    (void)position;
    (void)stopped;
    (void)autoRemove;
    (void)zOrder;
    log("addParticle: no particle support for %s", file);
    return nullptr;
#endif
}

void pulseOnce(Node* node) {
    if (!node) return;
    node->runAction(Sequence::create(ScaleTo::create(0.2f, 1.1f), ScaleTo::create(0.2f, 1.0f), nullptr));
}

Sprite* maskedSprite(Sprite* image, Sprite* mask, float offsetX, float offsetY) {
    if (!image || !mask) return nullptr;
    // The mask's place falls on the centre of the target.
    const Vec2 imageAt = image->getPosition();
    const Vec2 maskAt = mask->getPosition();
    const Size is = image->getContentSize();
    const Size ms = mask->getContentSize();
    image->setPosition(Vec2(is.width / 2.f - maskAt.x + ms.width / 2.f - offsetX,
                            is.height / 2.f - maskAt.y + ms.height / 2.f + offsetY));
    mask->setPosition(Vec2(ms.width / 2.f, ms.height / 2.f));

    RenderTexture* target = RenderTexture::create(static_cast<int>(ms.width), static_cast<int>(ms.height));
    Sprite* result = nullptr;
    if (target) {
        mask->setBlendFunc(BlendFunc{blend::ONE, blend::ZERO});
        if (Texture2D* texture = mask->getTexture()) texture->setAliasTexParameters();
        image->setBlendFunc(BlendFunc{blend::DST_ALPHA, blend::ZERO});
        target->begin();
        target->drawNode(mask);
        target->drawNode(image);
        target->end();
        RenderTexture::renderer().flush();
        // The masked picture, upright.
        result = Sprite::createWithTexture(target->getTexture());
        result->setFlippedY(true);
    } else {
        log("%s", "maskedSprite: the mask has no size");
    }

    // Everything back in place.
    image->setPosition(imageAt);
    mask->setPosition(maskAt);
    if (result) result->setPosition(maskAt);
    return result;
}
