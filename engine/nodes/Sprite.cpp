/*
 * Draws one textured quad whose image, rectangle and size are kept in step. The texture setters,
 * the frame setter and the two init methods end in setTextureRect, which makes the content size
 * match the part of the image shown. Drawing then builds four corners from the content size,
 * colour, flips and rectangle, and hands them to the renderer. Without a texture the sprite stays
 * a valid node and draw returns early.
 */
#include "engine/nodes/Sprite.h"

#include "engine/base/Log.h"
#include "engine/core/TextureCache.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/render/Texture2D.h"

namespace engine {

Sprite::Sprite() { _anchorPoint = Vec2(0.5f, 0.5f); }

Sprite::~Sprite() = default;

Sprite* Sprite::create() {
    auto* s = new Sprite();
    s->autorelease();
    return s;
}

Sprite* Sprite::create(const std::string& file) {
    auto* s = new Sprite();
    s->initWithFile(file); // a missing image leaves an empty sprite
    s->autorelease();
    return s;
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    auto* s = new Sprite();
    // A null texture skips the init, so the caller still gets a sprite, with no texture.
    if (texture) s->initWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()));
    s->autorelease();
    return s;
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect) {
    auto* s = new Sprite();
    if (texture) s->initWithTexture(texture, rect);
    s->autorelease();
    return s;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    auto* s = new Sprite();
    if (frame) s->setSpriteFrame(frame);
    s->autorelease();
    return s;
}

bool Sprite::initWithFile(const std::string& file) {
    // The name is stored before loading, so getFileName() reports the requested file even when the
    // load fails.
    _fileName = file;
    // A missing picture was logged by the cache (an empty name asks for none): an empty sprite.
    Texture2D* texture = TextureCache::getInstance().addImage(file);
    if (!texture) return false;
    return initWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()));
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
    _texture = texture;
    setTextureRect(rect);
    return texture != nullptr;
}

void Sprite::setTexture(const std::string& file) {
    Texture2D* texture = TextureCache::getInstance().addImage(file);
    // A failed load keeps the picture, rectangle and name already there.
    if (!texture) return;
    _fileName = file;
    setTexture(texture);
}

void Sprite::setTexture(Texture2D* texture) {
    if (!texture) return;
    // A texture without a path did not come from a file, so the old name must not outlive the old
    // picture.
    if (texture->getPath().empty()) _fileName.clear();
    _texture = texture;
    setTextureRect(Rect(Vec2::ZERO, texture->getContentSize()));
}

void Sprite::setTextureRect(const Rect& rect) {
    _rect = rect;
    setContentSize(rect.size);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame || !frame->getTexture()) return;
    const std::string& path = frame->getTexture()->getPath();
    if (!path.empty()) {
        const size_t slash = path.rfind('/');
        // Only the part after the last slash is kept: "ui/button.png" gives "button.png".
        _fileName = slash == std::string::npos ? path : path.substr(slash + 1);
    }
    _texture = frame->getTexture();
    setTextureRect(frame->getRect());
}

SpriteFrame* Sprite::getSpriteFrame() const {
    // Each call makes a new autoreleased frame, so a caller that keeps it must retain it.
    return _texture ? SpriteFrame::createWithTexture(_texture.get(), _rect) : nullptr;
}

QuadVertices Sprite::makeQuad(const AffineTransform& m) const {
    const Color4B displayed = getDisplayedColor4B();
    // Premultiplied textures take premultiplied vertex colours.
    Color4B c = displayed;
    if (_blendFunc.src == blend::ONE) {
        // The product is computed as int, so it cannot overflow a byte: red 200 at alpha 128 gives
        // 25600 / 255 = 100.
        c.r = static_cast<uint8_t>(c.r * c.a / 255);
        c.g = static_cast<uint8_t>(c.g * c.a / 255);
        c.b = static_cast<uint8_t>(c.b * c.a / 255);
    }
    float u0 = 0, u1 = 1, v0 = 0, v1 = 1; // v0 is the top row of the image
    if (_texture) {
        const float tw = static_cast<float>(_texture->getPixelsWide());
        const float th = static_cast<float>(_texture->getPixelsHigh());
        // Pixels become fractions of the texture: x 64 and width 32 in a 256 pixel wide texture
        // give u0 = 0.25 and u1 = 0.375.
        u0 = _rect.getMinX() / tw;
        u1 = _rect.getMaxX() / tw;
        v0 = _rect.getMinY() / th;
        v1 = _rect.getMaxY() / th;
    }
    // Flipping swaps texture coordinates and leaves the corners alone, so the sprite mirrors in
    // place.
    if (_flippedX) std::swap(u0, u1);
    if (_flippedY) std::swap(v0, v1);
    const float w = _contentSize.width, h = _contentSize.height;
    QuadVertices q;
    // Node y points up while v grows down the image, so the bottom corners take v1.
    q.bl = {m.apply(Vec2(0, 0)), c, {u0, v1}};
    q.br = {m.apply(Vec2(w, 0)), c, {u1, v1}};
    q.tl = {m.apply(Vec2(0, h)), c, {u0, v0}};
    q.tr = {m.apply(Vec2(w, h)), c, {u1, v0}};
    return q;
}

void Sprite::draw(Renderer& renderer, const AffineTransform& transform) {
    if (!_texture || _contentSize.width <= 0.f || _contentSize.height <= 0.f) return;
    const QuadVertices q = makeQuad(transform);
    renderer.drawQuads(_texture.get(), _blendFunc, &q, 1, ShaderKind::TextureColor);
}

} // namespace engine
