#include "toolkit/MaskedPicture.h"

#include "shell/GameState.h"
#include "toolkit/DesignUnits.h"
#include "toolkit/NodeHelpers.h"

#include <cmath>

using namespace engine;

namespace {
constexpr int kCaptureZ = 111;
} // namespace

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
        logError("%s", "maskedSprite: the mask has no size");
    }

    // Everything back in place.
    image->setPosition(imageAt);
    mask->setPosition(maskAt);
    if (result) result->setPosition(maskAt);
    return result;
}

bool saveMaskedPicture(Layer* layer, const MaskedPicture& picture) {
    const Size win = Director::getInstance().getWinSize();
    const int width = static_cast<int>(win.width);
    const int height = static_cast<int>(win.height);

    FileUtils& files = FileUtils::getInstance();
    const std::string previous = files.getWritablePath() + picture.file;
    if (files.isFileExist(previous)) files.removeFile(previous);

    // 1. The parts alone, at their places on the layer.
    RenderTexture* parts = RenderTexture::create(width, height);
    if (!parts) return false;
    parts->beginWithClear(0, 0, 0, 0);
    for (Node* part : picture.parts) parts->drawNode(part);
    parts->end();

    // 2. Their capture, upright, over the window.
    Sprite* capture = Sprite::createWithTexture(parts->getTexture());
    capture->setFlippedY(true);
    capture->setPosition(Vec2(designX(384.f), designY(512.f)));
    capture->setScale(1.f);
    layer->addChild(capture, kCaptureZ);

    // 3. to 6. Clipped by the cake's outline, window-sized, transparent outside the outline. The save
    // keeps the target alive until the file is written.
    Sprite* mask = createSprite(layer, picture.outline, picture.outlineAt, 0, 0);
    mask->setScale(picture.outlineScale.x, picture.outlineScale.y);
    RenderTexture* target = nullptr;
    const Size ms = mask->getContentSize();
    const Vec2 corner(picture.outlineAt.x - ms.width / 2.f, picture.outlineAt.y - ms.height / 2.f);
    if (ms.width > 0.f && ms.height > 0.f && corner.x == std::floor(corner.x) && corner.y == std::floor(corner.y)) {
        // The outline's corner on a whole pixel: the outline and the capture drawn straight into the
        // window-sized picture, within the outline's rectangle, give the pixels that drawing them into a
        // picture the outline's size and copying that into place would (the other way, below), with one
        // render fewer.
        target = RenderTexture::create(width, height);
        if (target) {
            mask->setBlendFunc(BlendFunc{blend::ONE, blend::ZERO});
            if (Texture2D* texture = mask->getTexture()) texture->setAliasTexParameters();
            capture->setBlendFunc(BlendFunc{blend::DST_ALPHA, blend::ZERO});
            // Where the outline-sized picture would have it, moved by the outline's corner.
            const Size cs = capture->getContentSize();
            capture->setPosition(Vec2(cs.width / 2.f, cs.height / 2.f));
            target->beginWithClear(0, 0, 0, 0);
            Renderer& renderer = RenderTexture::renderer();
            renderer.pushScissor(Rect(corner.x, corner.y, ms.width, ms.height));
            target->drawNode(mask);
            target->drawNode(capture);
            renderer.popScissor();
            target->end();
        }
        capture->removeFromParent();
        mask->removeFromParent();
        if (!target) return false;
    } else {
        Sprite* result = maskedSprite(capture, mask, 0.f, 0.f);
        capture->removeFromParent();
        mask->removeFromParent();
        if (!result) {
            logError("no outline %s to clip %s with: nothing is written", picture.outline.c_str(), picture.file.c_str());
            return false;
        }
        target = RenderTexture::create(width, height);
        if (!target) return false;
        target->beginWithClear(0, 0, 0, 0);
        target->drawNode(result);
        target->end();
    }
    const std::string failure = picture.failure;
    return target->saveToFile(picture.file, RenderTexture::Format::PNG, true,
                              [failure](RenderTexture*, const std::string& path, bool ok) {
                                  if (ok) log("filepath : %s", path.c_str());
                                  else logError("%s %s", failure.c_str(), path.c_str());
                              });
}
