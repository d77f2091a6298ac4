// Offscreen framebuffers for render-to-texture. The GL backend installs itself as the device while its
// context lives; without a device (logic tests) render targets hold no pixels and draw nothing.
#pragma once

#include "engine/base/Types.h"
#include "engine/render/Image.h"

#include <cstdint>

namespace engine {

class RenderTargetDevice {
public:
    virtual ~RenderTargetDevice() = default;
    // An RGBA8 colour texture of `width` x `height` texels attached to a new framebuffer, cleared to
    // transparent black. Returns the framebuffer (and the texture in `textureName`); 0 on failure.
    virtual uint32_t createRenderTarget(int width, int height, uint32_t& textureName) = 0;
    virtual void destroyRenderTarget(uint32_t framebuffer) = 0;
    // Executes the drawing queued so far, then directs drawing into the target: one world unit is one
    // texel, the origin its bottom left corner. Targets nest.
    virtual void beginRenderTarget(uint32_t framebuffer, int width, int height) = 0;
    // Executes the drawing queued for the target and returns to the previous target (or the frame).
    virtual void endRenderTarget() = 0;
    // Clears the current target (the whole of it, whatever clipping is active).
    virtual void clearRenderTarget(const Color4F& color) = 0;
    // The target's pixels as the framebuffer holds them: premultiplied RGBA rows from the bottom. Only
    // the read itself needs the device's thread; finishReadBack makes them a picture on any thread.
    virtual bool readRenderTargetRows(uint32_t framebuffer, int width, int height, Image& out) = 0;
    // The target's pixels as straight-alpha RGBA rows from the top (the two steps above at once).
    bool readRenderTargetPixels(uint32_t framebuffer, int width, int height, Image& out);
};

void setRenderTargetDevice(RenderTargetDevice* device);
RenderTargetDevice* getRenderTargetDevice();

// Straight alpha from the premultiplied pixels a framebuffer holds, in place.
void unpremultiplyAlpha(Image& image);
// Reverses the row order in place (GL reads rows bottom up).
void flipRows(Image& image);
// What readRenderTargetRows gave, as straight-alpha rows from the top: flipRows, then unpremultiplyAlpha.
void finishReadBack(Image& image);

} // namespace engine
