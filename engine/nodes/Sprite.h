// A sprite: a textured quad the size of its image (or of its frame's rectangle). A sprite whose image is
// missing or cannot be decoded is an empty node of size 0 that draws nothing, and the texture cache's one
// line says why (see the missing-art rule in engine/Engine.h); create() never returns null.
#pragma once

#include "engine/nodes/Node.h"
#include "engine/render/Renderer.h"

#include <string>

namespace engine {

class SpriteFrame;
class Texture2D;

class Sprite : public Node {
public:
    static Sprite* create();
    static Sprite* create(const std::string& file);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    ~Sprite() override;

    bool initWithFile(const std::string& file);
    bool initWithTexture(Texture2D* texture, const Rect& rect);

    // Shows another image (whole image), resizing the sprite to it.
    void setTexture(const std::string& file);
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return _texture.get(); }
    void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return _rect; }
    void setSpriteFrame(SpriteFrame* frame);
    // The frame now shown (a new frame object made from the texture and rectangle).
    SpriteFrame* getSpriteFrame() const;
    bool hasTexture() const { return _texture != nullptr; }
    // The file the image came from ("" for a texture made in code).
    const std::string& getFileName() const { return _fileName; }

    void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const { return _blendFunc; }
    void setFlippedX(bool flipped) { _flippedX = flipped; }
    void setFlippedY(bool flipped) { _flippedY = flipped; }
    bool isFlippedX() const { return _flippedX; }
    bool isFlippedY() const { return _flippedY; }

    void draw(Renderer& renderer, const AffineTransform& transform) override;
    // The quad as drawn with `transform` (tests and batching nodes use it).
    QuadVertices makeQuad(const AffineTransform& transform) const;

protected:
    Sprite();
    RefPtr<Texture2D> _texture;
    Rect _rect;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    bool _flippedX = false;
    bool _flippedY = false;
    std::string _fileName;
};

} // namespace engine
