// A view that draws each frame into an offscreen framebuffer of the frame size: the headless platform
// keeps it as the picture, the desktop platform presents it in the window. Either way the last frame
// can be read back at any time (screenshots).
#pragma once

#include "engine/platform/GLView.h"
#include "engine/render/GLRenderer.h"

namespace engine {

class FrameView : public GLView {
public:
    ~FrameView() override;

    Renderer* getRenderer() override { return _renderer; }
    bool isOpenGLReady() const override { return _renderer != nullptr; }
    // Binds the frame's framebuffer (made again when the frame size changed) with the viewport that
    // shows the design rectangle.
    void bindDefaultFramebuffer() override;
    // Ends the frame: hands the queued drawing to the driver. Without a real swap nothing else would,
    // and a software driver keeps every frame's commands and buffers until something flushes them.
    void swapBuffers() override;
    // The frame's framebuffer went with the context: made again at the next frame.
    void graphicsLost() override;

    // The last frame drawn, straight-alpha RGBA rows from the top, frame-sized.
    virtual bool readFrame(Image& out);
    GLRenderer* getGLRenderer() const { return _renderer; }
    uint32_t getFrameTexture() const { return _frameTexture; }

protected:
    // `renderer` must outlive the view; its context must be current whenever the view draws.
    explicit FrameView(GLRenderer* renderer) : _renderer(renderer) {}
    void releaseFrame();
    // Makes `framebuffer` (`width` x `height` pixels) the frame's target, with the viewport that shows
    // the design rectangle; `keepsPixels` as GLRenderer::setFrameTarget.
    void bindFrameTarget(uint32_t framebuffer, int width, int height, bool keepsPixels);

    GLRenderer* _renderer = nullptr;
    uint32_t _frameBuffer = 0;
    uint32_t _frameTexture = 0;
    int _fbWidth = 0, _fbHeight = 0;
    bool _frameNearest = false; // the frame texture is sampled nearest (it is, once made)
};

} // namespace engine
