#include "engine/render/FrameView.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"

#include <GLES2/gl2.h>

#include <cmath>

namespace engine {

FrameView::~FrameView() { releaseFrame(); }

void FrameView::releaseFrame() {
    if (!_renderer) return;
    if (_frameBuffer) _renderer->destroyRenderTarget(_frameBuffer);
    if (_frameTexture) _renderer->destroyTexture(_frameTexture);
    _frameBuffer = _frameTexture = 0;
    _fbWidth = _fbHeight = 0;
}

void FrameView::graphicsLost() {
    _frameBuffer = _frameTexture = 0;
    _fbWidth = _fbHeight = 0;
}

void FrameView::swapBuffers() {
    // A frame left undrawn (the same as the one before) gave the driver nothing to do.
    if (_renderer && !_renderer->lastFrameSkipped()) glFlush();
}

void FrameView::bindDefaultFramebuffer() {
    if (!_renderer) return;
    const int w = std::max(1, static_cast<int>(std::lround(_frameSize.width)));
    const int h = std::max(1, static_cast<int>(std::lround(_frameSize.height)));
    if (w != _fbWidth || h != _fbHeight || !_frameBuffer) {
        releaseFrame();
        _frameBuffer = _renderer->createRenderTarget(w, h, _frameTexture);
        if (!_frameBuffer) {
            log("cannot make the %dx%d frame buffer", w, h);
            return;
        }
        _fbWidth = w;
        _fbHeight = h;
        // Shown pixel for pixel (the window's drawable is the frame's size): nearest sampling gives the
        // same pixels as linear, for less work.
        _frameNearest = _renderer->leavesOutWork();
        if (_frameNearest) _renderer->setTextureAliased(_frameTexture, true);
        _renderer->invalidateFrame(); // a new framebuffer holds no frame yet
    }
    bindFrameTarget(_frameBuffer, w, h, true);
}

void FrameView::bindFrameTarget(uint32_t framebuffer, int w, int h, bool keepsPixels) {
    _renderer->setFrameTarget(framebuffer, w, h, keepsPixels);
    // The design rectangle on the frame: exact fit covers it, the other policies centre it.
    const Size design = Director::getInstance().getWinSize();
    const float vw = design.width * _scaleX, vh = design.height * _scaleY;
    const bool hasDesign = _designSize.width > 0.f && _designSize.height > 0.f;
    if (hasDesign) {
        const float mx = (float(w) - vw) / 2.f, my = (float(h) - vh) / 2.f;
        _renderer->setFrameViewport(static_cast<int>(std::lround(mx)), static_cast<int>(std::lround(my)),
                                    static_cast<int>(std::lround(vw)), static_cast<int>(std::lround(vh)), design);
    } else {
        _renderer->setFrameViewport(0, 0, w, h, Size(float(w), float(h)));
    }
    _renderer->bindFrameTarget();
}

bool FrameView::readFrame(Image& out) {
    if (!_renderer || !_frameBuffer) return false;
    if (!_renderer->readRenderTargetPixels(_frameBuffer, _fbWidth, _fbHeight, out)) return false;
    return true;
}

} // namespace engine
