// Render-to-texture: begin, visit nodes, end into an offscreen texture; a sprite shows the result
// (flipped vertically, since GL rows run bottom up). Saving reads the pixels back on the main thread
// after the frame's drawing, encodes PNG or JPEG on a worker thread, writes the file under a temporary
// name and renames it into the writable directory; the callback then runs on the main thread with
// whether the file is complete. A failed write is reported as failed and leaves no file behind.
#pragma once

#include "engine/nodes/Sprite.h"

#include <functional>
#include <string>

namespace engine {

class RenderTexture : public Node {
public:
    enum class Format { PNG, JPEG };
    using SaveCallback = std::function<void(RenderTexture* target, const std::string& fullPath, bool ok)>;

    static RenderTexture* create(int width, int height);
    ~RenderTexture() override;

    // Everything visited between begin() and end() is drawn into the texture (cleared first by
    // beginWithClear).
    void begin();
    void beginWithClear(float r, float g, float b, float a);
    void end();
    void clear(float r, float g, float b, float a);

    // The sprite that shows the texture, flipped vertically so it appears upright.
    Sprite* getSprite() const { return _sprite; }

    // `fileName` is relative to the writable directory. Returns false if the request was refused at
    // once (the callback is then not called).
    bool saveToFile(const std::string& fileName, Format format, bool withAlpha, const SaveCallback& callback);

    // The pixels now in the texture (RGBA, rows from the top), read back at once.
    bool readPixels(Image& out);

    int getPixelsWide() const { return _width; }
    int getPixelsHigh() const { return _height; }

protected:
    RenderTexture() = default;
    bool initWithSize(int width, int height);

    int _width = 0;
    int _height = 0;
    Sprite* _sprite = nullptr; // retained
    uint32_t _framebuffer = 0;
    void* _impl = nullptr; // backend state
};

} // namespace engine
