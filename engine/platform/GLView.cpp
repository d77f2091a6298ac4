/*
 * Maps a design rectangle onto the frame in pixels and converts points both ways, and queues
 * touches until they are taken. Changing the frame size or the design size recomputes the two
 * scale factors, which both conversions read. The view factory and context attributes are shared
 * by all views.
 */
#include "engine/platform/GLView.h"

#include "engine/base/Log.h"

#include <algorithm>

namespace engine {
namespace {
GLView::Factory g_factory;
GLContextAttrs g_attrs;

class PlainView : public GLView {
public:
    explicit PlainView(const std::string& title) { _title = title; }
};
} // namespace

void GLView::setFactory(Factory factory) { g_factory = std::move(factory); }

GLView* GLView::createWithTitle(const std::string& title) {
    if (g_factory)
        if (GLView* view = g_factory(title)) return view;
    // Reached with no factory installed or when the factory returns null, so the caller always
    // gets a view.
    auto* view = new PlainView(title);
    view->autorelease();
    return view;
}

void GLView::setGLContextAttrs(const GLContextAttrs& attrs) { g_attrs = attrs; }
GLContextAttrs GLView::getGLContextAttrs() { return g_attrs; }

void GLView::setFrameSize(float width, float height) {
    _frameSize = Size(width, height);
    updateScale();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    // A size that is not positive is ignored, and the previous design size and policy stay.
    if (width <= 0.f || height <= 0.f) return;
    _designSize = Size(width, height);
    _policy = policy;
    updateScale();
}

void GLView::updateScale() {
    if (_designSize.width <= 0.f || _designSize.height <= 0.f) {
        _scaleX = _scaleY = 1.f;
        return;
    }
    // For a 400x400 design in an 800x1000 frame the factors are 2 and 2.5; NO_BORDER uses 2.5 for
    // both axes, SHOW_ALL uses 2.
    _scaleX = _frameSize.width / _designSize.width;
    _scaleY = _frameSize.height / _designSize.height;
    if (_policy == ResolutionPolicy::NO_BORDER) _scaleX = _scaleY = std::max(_scaleX, _scaleY);
    if (_policy == ResolutionPolicy::SHOW_ALL) _scaleX = _scaleY = std::min(_scaleX, _scaleY);
}

Vec2 GLView::viewToGL(const Vec2& p) const {
    // Centre the design rectangle (only non-exact policies leave a margin).
    const Size design = _designSize.width > 0.f ? _designSize : _frameSize;
    // Continuing that example, SHOW_ALL leaves a y margin of 100, while NO_BORDER gives an x
    // margin of -100, the part cut off each side.
    const float marginX = (_frameSize.width - design.width * _scaleX) / 2.f;
    const float marginY = (_frameSize.height - design.height * _scaleY) / 2.f;
    return Vec2((p.x - marginX) / _scaleX, (_frameSize.height - p.y - marginY) / _scaleY);
}

Vec2 GLView::glToView(const Vec2& p) const {
    const Size design = _designSize.width > 0.f ? _designSize : _frameSize;
    const float marginX = (_frameSize.width - design.width * _scaleX) / 2.f;
    const float marginY = (_frameSize.height - design.height * _scaleY) / 2.f;
    // Exact inverse of viewToGL, so margins and the y flip must change in both together.
    return Vec2(p.x * _scaleX + marginX, _frameSize.height - (p.y * _scaleY + marginY));
}

void GLView::showMessageBox(const std::string& title, const std::string& text) {
    log("%s: %s", title.c_str(), text.c_str());
}

void GLView::queueTouch(TouchInput::Phase phase, int id, const Vec2& viewPoint) {
    _touches.push_back(TouchInput{phase, id, viewPoint});
}

std::vector<TouchInput> GLView::takeQueuedTouches() {
    std::vector<TouchInput> out;
    // Swapping empties the queue as it is handed over, so each touch is returned once.
    out.swap(_touches);
    return out;
}

} // namespace engine
