// The view contract every platform fills: the frame (window or offscreen surface) in pixels, the design
// resolution mapped onto it with the exact-fit policy, buffer swaps, the touches the platform saw and the
// native message box. A platform installs a factory so the game can create its view by title.
//
// View coordinates: pixels from the top left, y down. GL coordinates: design units from the bottom
// left, y up. Exact fit stretches the design rectangle over the whole frame, each axis by its own factor.
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {

class Renderer;

struct GLContextAttrs {
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8;
    int depthBits = 24, stencilBits = 8;
    int multisamplingCount = 0;
};

enum class ResolutionPolicy { EXACT_FIT, NO_BORDER, SHOW_ALL };

struct TouchInput {
    enum class Phase { Began, Moved, Ended, Cancelled } phase;
    int id;
    Vec2 viewPoint;
};

class GLView : public Ref {
public:
    using Factory = std::function<GLView*(const std::string& title)>;
    // The platform's way to make a view; without one, a view with no GL that draws nothing.
    static void setFactory(Factory factory);
    static GLView* createWithTitle(const std::string& title);

    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();

    virtual Size getFrameSize() const { return _frameSize; }
    virtual void setFrameSize(float width, float height);
    const std::string& getTitle() const { return _title; }

    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return _designSize; }
    ResolutionPolicy getResolutionPolicy() const { return _policy; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    Vec2 viewToGL(const Vec2& viewPoint) const;
    Vec2 glToView(const Vec2& glPoint) const;

    // The renderer of this view's GL context; null when the view cannot draw.
    virtual Renderer* getRenderer() { return nullptr; }
    // Makes the view's context current for drawing into the window (after render targets).
    virtual void bindDefaultFramebuffer() {}
    virtual void swapBuffers() {}
    // Reads the platform's events into the touch queue; false once the user closed the window.
    virtual bool pollEvents() { return !_closeRequested; }
    virtual bool isOpenGLReady() const { return false; }
    virtual void end() { _closeRequested = true; }
    bool isCloseRequested() const { return _closeRequested; }
    // Minimised windows pause the game: the platform reports it here.
    virtual bool isMinimised() const { return false; }

    // The GL context went (its names are forgotten, never deleted) / a new one is current.
    virtual void graphicsLost() {}
    virtual void graphicsRecreated() {}

    virtual void showMessageBox(const std::string& title, const std::string& text);

    // Touches in view coordinates, queued until the director dispatches them.
    void queueTouch(TouchInput::Phase phase, int id, const Vec2& viewPoint);
    std::vector<TouchInput> takeQueuedTouches();

protected:
    GLView() = default;
    void updateScale();

    std::string _title;
    Size _frameSize{768.f, 1024.f};
    Size _designSize{0.f, 0.f};
    ResolutionPolicy _policy = ResolutionPolicy::EXACT_FIT;
    float _scaleX = 1.f, _scaleY = 1.f;
    bool _closeRequested = false;
    std::vector<TouchInput> _touches;
};

} // namespace engine
