// A sprite frame (a texture and the rectangle of it to show) and an animation (frames shown one after
// the other, each for the same time).
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

#include <string>
#include <vector>

namespace engine {

class Texture2D;

class SpriteFrame : public Ref {
public:
    // The whole image of `file` (through the texture cache); null when it cannot be loaded.
    static SpriteFrame* create(const std::string& file);
    // `rect` in texture pixels, origin at the top left of the image.
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
    ~SpriteFrame() override;
    Texture2D* getTexture() const { return _texture.get(); }
    const Rect& getRect() const { return _rect; }
    Size getOriginalSize() const { return _rect.size; }

private:
    RefPtr<Texture2D> _texture;
    Rect _rect;
};

class Animation : public Ref {
public:
    static Animation* create();
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned loops = 1);
    ~Animation() override;
    void addSpriteFrame(SpriteFrame* frame);
    // Adds the whole image of `file` as a frame; does nothing when it cannot be loaded.
    void addSpriteFrameWithFile(const std::string& file);
    const std::vector<RefPtr<SpriteFrame>>& getFrames() const { return _frames; }
    void setDelayPerUnit(float seconds) { _delayPerUnit = seconds; }
    float getDelayPerUnit() const { return _delayPerUnit; }
    void setLoops(unsigned loops) { _loops = loops; }
    unsigned getLoops() const { return _loops; }
    void setRestoreOriginalFrame(bool restore) { _restoreOriginalFrame = restore; }
    bool getRestoreOriginalFrame() const { return _restoreOriginalFrame; }
    float getDuration() const {
        return _delayPerUnit * static_cast<float>(_frames.size()) * float(_loops ? _loops : 1);
    }
    Animation* clone() const;

private:
    std::vector<RefPtr<SpriteFrame>> _frames;
    float _delayPerUnit = 0.1f;
    unsigned _loops = 1;
    bool _restoreOriginalFrame = false;
};

} // namespace engine
