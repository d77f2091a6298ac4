// The browser platform: see WebPlatform.h.
#include "engine/platform/web/WebPlatform.h"

#include "engine/audio/AudioEngine.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/platform/Platform.h"
#include "engine/render/FrameView.h"

#include <GLES2/gl2.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace engine {
namespace {

// Written by installWebPlatform and read when a view is built and whenever its canvas is fitted,
// so it must be set before the first view.
WebPlatformOptions g_options;

// The canvas's size in CSS pixels and the page's device pixel ratio.
void canvasCssSize(const std::string& canvas, double& width, double& height) {
    // A canvas that isn't found, or is not laid out yet and under 1 pixel in either direction,
    // counts as 390 x 844. Callers therefore always get sizes of at least 1 and can divide by
    // them.
    if (emscripten_get_element_css_size(canvas.c_str(), &width, &height) != EMSCRIPTEN_RESULT_SUCCESS || width < 1 ||
        height < 1) {
        width = 390;
        height = 844;
    }
}

class WebView : public FrameView {
public:
    // Opening can fail, so it is kept out of the constructor. A view that failed is deleted
    // directly, since it isn't in the autorelease pool yet.
    static WebView* create(const std::string& title) {
        auto* view = new WebView(title);
        if (!view->open()) {
            delete view;
            return nullptr;
        }
        view->autorelease();
        return view;
    }

    ~WebView() override {
        emscripten_set_touchstart_callback(_canvas.c_str(), nullptr, true, nullptr);
        emscripten_set_touchmove_callback(_canvas.c_str(), nullptr, true, nullptr);
        emscripten_set_touchend_callback(_canvas.c_str(), nullptr, true, nullptr);
        emscripten_set_touchcancel_callback(_canvas.c_str(), nullptr, true, nullptr);
        emscripten_set_mousedown_callback(_canvas.c_str(), nullptr, true, nullptr);
        emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
        emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
        emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
        emscripten_set_webglcontextlost_callback(_canvas.c_str(), nullptr, true, nullptr);
        emscripten_set_webglcontextrestored_callback(_canvas.c_str(), nullptr, true, nullptr);
        releaseFrame();
        if (_ownRenderer) _ownRenderer->uninstall();
        _ownRenderer.reset();
        _renderer = nullptr;
        if (_context) emscripten_webgl_destroy_context(_context);
    }

    void swapBuffers() override {
        // Before the first frame there is no texture, and the canvas is left as it is.
        if (!_renderer || !getFrameTexture()) return;
        // Framebuffer 0 is the canvas's own drawing buffer, so the viewport takes the canvas size
        // in device pixels, not CSS pixels.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, _canvasWidth, _canvasHeight);
        _renderer->drawFullscreenTexture(getFrameTexture());
        // The browser shows the canvas when the frame's task returns.
    }

    bool isMinimised() const override { return _hidden; }

    void showMessageBox(const std::string& title, const std::string& text) override {
        log("%s: %s", title.c_str(), text.c_str());
        // JavaScript: clang-format would break it.
        // clang-format off
        MAIN_THREAD_EM_ASM({ if (Module.tovanelleHost) Module.tovanelleHost.messageBox(UTF8ToString($0), UTF8ToString($1)); },
                           title.c_str(), text.c_str());
        // clang-format on
    }

    void setHidden(bool hidden) {
        // Ignores a repeated state, so the background and foreground calls and the audio's pause
        // and resume stay paired.
        if (hidden == _hidden) return;
        _hidden = hidden;
        Application* app = Application::getInstance();
        if (hidden) {
            // Fingers on the screen when the page went away are lifted nowhere.
            for (int id : _down) queueTouch(TouchInput::Phase::Cancelled, id, Vec2());
            _down.clear();
            if (app) app->applicationDidEnterBackground();
            AudioEngine::pauseAll();
        } else {
            // The reverse of the order used for hiding: audio comes back first, then the
            // application is told.
            AudioEngine::resumeAll();
            if (app) app->applicationWillEnterForeground();
        }
    }

    // The canvas's drawing buffer follows its CSS size (the frame follows the buffer).
    void fitCanvas() {
        double cssW = 0, cssH = 0;
        canvasCssSize(_canvas, cssW, cssH);
        // The ratio is held between 1 and maxPixelRatio. A 390 x 844 canvas on a screen of ratio 3
        // with a limit of 2 gets a 780 x 1688 buffer; a page zoomed out to ratio 0.5 still gets
        // 390 x 844.
        const double ratio = std::min<double>(std::max(1.0, emscripten_get_device_pixel_ratio()),
                                              g_options.maxPixelRatio);
        const int w = std::max(1, int(std::lround(cssW * ratio)));
        const int h = std::max(1, int(std::lround(cssH * ratio)));
        // Stored before the early return, because the CSS size can change while the rounded buffer
        // size stays the same, and toFrame divides by it.
        _cssWidth = cssW;
        _cssHeight = cssH;
        // Setting a canvas's size clears it even when the numbers are the same, so an unchanged
        // size must not get that far.
        if (w == _canvasWidth && h == _canvasHeight) return;
        _canvasWidth = w;
        _canvasHeight = h;
        emscripten_set_canvas_element_size(_canvas.c_str(), w, h);
        GLView::setFrameSize(float(w), float(h));
    }

private:
    // FrameView starts with a null renderer because GLRenderer needs a current context, which only
    // open() creates.
    explicit WebView(const std::string& title) : FrameView(nullptr), _canvas(g_options.canvas) { _title = title; }

    bool open() {
        const GLContextAttrs wanted = GLView::getGLContextAttrs();
        EmscriptenWebGLContextAttributes attrs;
        emscripten_webgl_init_context_attributes(&attrs);
        attrs.alpha = EM_FALSE; // the frame is opaque: nothing of the page shows through
        // The canvas only ever receives the finished frame (FrameView draws into its own texture, and
        // the renderer uses neither depth nor stencil), so it gets no depth or stencil buffer, whatever
        // the game asks of a window: a drawing buffer of the page's size less to allocate and clear.
        // Nor are the browser's extensions switched on one by one (the renderer is plain GLES2): each
        // is a round trip to the browser's graphics process, which on a second visit is busy showing
        // the page while the game starts.
        attrs.depth = EM_FALSE;
        attrs.stencil = EM_FALSE;
        attrs.enableExtensionsByDefault = EM_FALSE;
        attrs.antialias = wanted.multisamplingCount > 0;
        attrs.premultipliedAlpha = EM_TRUE;
        attrs.preserveDrawingBuffer = EM_FALSE;
        attrs.majorVersion = 1; // WebGL 1 is OpenGL ES 2
        attrs.minorVersion = 0;
        _context = emscripten_webgl_create_context(_canvas.c_str(), &attrs);
        if (_context <= 0) {
            attrs.antialias = EM_FALSE;
            attrs.stencil = EM_FALSE;
            _context = emscripten_webgl_create_context(_canvas.c_str(), &attrs);
        }
        if (_context <= 0) {
            log("web: this browser gives the page no WebGL (%d)", int(_context));
            return false;
        }
        emscripten_webgl_make_context_current(_context);
        _ownRenderer = std::make_unique<GLRenderer>();
        if (!_ownRenderer->init()) {
            log("web: the renderer does not start");
            _ownRenderer.reset();
            return false;
        }
        _ownRenderer->install();
        _renderer = _ownRenderer.get();
        log("web: %s, %s", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
        fitCanvas();
        const char* c = _canvas.c_str();
        emscripten_set_touchstart_callback(c, this, true, onTouch);
        emscripten_set_touchmove_callback(c, this, true, onTouch);
        emscripten_set_touchend_callback(c, this, true, onTouch);
        emscripten_set_touchcancel_callback(c, this, true, onTouch);
        emscripten_set_mousedown_callback(c, this, true, onMouse);
        // A drag that leaves the canvas still ends where the button comes up.
        emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, onMouse);
        emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, onMouse);
        emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, onResize);
        // A browser may take the WebGL context away (a background tab, a GPU reset): the loss is
        // accepted (so the context can come back) and the graphics are made again when it does.
        emscripten_set_webglcontextlost_callback(c, this, true, onContextLost);
        emscripten_set_webglcontextrestored_callback(c, this, true, onContextRestored);
        return true;
    }

    static EM_BOOL onContextLost(int, const void*, void*) {
        log("web: the WebGL context is lost");
        Director::getInstance().graphicsLost();
        return EM_TRUE; // preventDefault: without it the context never comes back
    }

    static EM_BOOL onContextRestored(int, const void*, void* self) {
        auto* view = static_cast<WebView*>(self);
        log("web: the WebGL context is back");
        emscripten_webgl_make_context_current(view->_context);
        Director::getInstance().recreateGraphics();
        return EM_TRUE;
    }

    // CSS pixels inside the canvas to frame pixels.
    Vec2 toFrame(double x, double y) const {
        // Scales by frame size over CSS size: with a 780 pixel frame on a canvas 390 CSS pixels
        // wide, x = 195 becomes 390. This also holds when the pixel ratio was limited, because the
        // real frame size is used.
        return Vec2(float(x * double(_frameSize.width) / std::max(1.0, _cssWidth)),
                    float(y * double(_frameSize.height) / std::max(1.0, _cssHeight)));
    }

    // One event can carry several fingers but has one type, so the phase is worked out once and
    // applied to each changed touch.
    static EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* self) {
        auto* view = static_cast<WebView*>(self);
        TouchInput::Phase phase = TouchInput::Phase::Moved;
        switch (type) {
        case EMSCRIPTEN_EVENT_TOUCHSTART: phase = TouchInput::Phase::Began; break;
        case EMSCRIPTEN_EVENT_TOUCHEND: phase = TouchInput::Phase::Ended; break;
        case EMSCRIPTEN_EVENT_TOUCHCANCEL: phase = TouchInput::Phase::Cancelled; break;
        default: break;
        }
        for (int i = 0; i < e->numTouches; ++i) {
            const EmscriptenTouchPoint& t = e->touches[i];
            // The list also contains fingers that didn't take part in this event. With two fingers
            // down and one moving, only the moving one is queued.
            if (!t.isChanged) continue;
            // Touch ids are the browser's own, kept as they come: each finger is its own touch.
            const int id = int(t.identifier);
            // _down follows the fingers from start to end or cancel, so setHidden knows which
            // touches to cancel.
            if (phase == TouchInput::Phase::Began) view->_down.push_back(id);
            else if (phase != TouchInput::Phase::Moved)
                view->_down.erase(std::remove(view->_down.begin(), view->_down.end(), id), view->_down.end());
            view->queueTouch(phase, id, view->toFrame(double(t.targetX), double(t.targetY)));
        }
        return EM_TRUE; // no emulated mouse events after the touch
    }

    static EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* self) {
        auto* view = static_cast<WebView*>(self);
        // The mouse is touch 0, as on the desktop; positions are taken relative to the canvas.
        const Vec2 at = view->toFrame(double(e->targetX), double(e->targetY));
        // Only the left button starts a touch, and a second press during a drag is ignored, so
        // each Began is matched by one Ended.
        if (type == EMSCRIPTEN_EVENT_MOUSEDOWN && e->button == 0 && !view->_mouseDown) {
            view->_mouseDown = true;
            view->queueTouch(TouchInput::Phase::Began, kMouseTouch, at);
            return EM_TRUE;
        }
        // Moves and releases are heard on the whole window. Without a press that began on the
        // canvas they are not the game's, and returning EM_FALSE leaves them to the page.
        if (!view->_mouseDown) return EM_FALSE;
        if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) view->queueTouch(TouchInput::Phase::Moved, kMouseTouch, at);
        else if (type == EMSCRIPTEN_EVENT_MOUSEUP && e->button == 0) {
            view->_mouseDown = false;
            view->queueTouch(TouchInput::Phase::Ended, kMouseTouch, at);
        }
        return EM_TRUE;
    }

    static EM_BOOL onResize(int, const EmscriptenUiEvent*, void* self) {
        static_cast<WebView*>(self)->fitCanvas();
        return EM_FALSE;
    }

    static constexpr int kMouseTouch = 0;
    std::string _canvas;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE _context = 0;
    std::unique_ptr<GLRenderer> _ownRenderer;
    int _canvasWidth = 0, _canvasHeight = 0;
    // Divisors in toFrame, so they start at 1 instead of 0.
    double _cssWidth = 1, _cssHeight = 1;
    bool _hidden = false;
    bool _mouseDown = false;
    std::vector<int> _down; // fingers on the screen
};

// Null when there is no view yet or when the view is of another kind.
WebView* currentView() { return dynamic_cast<WebView*>(Director::getInstance().getOpenGLView()); }

// Looks up the view when the event arrives instead of holding a pointer, so the listener may
// outlive any view.
EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (WebView* view = currentView()) view->setHidden(e->hidden);
    return EM_FALSE;
}

// Time of the previous animation frame in milliseconds; 0 means there hasn't been one, and the
// first step is then taken as 1/60 s.
double g_lastFrame = 0.0;

EM_BOOL onAnimationFrame(double time, void*) {
    Director& director = Director::getInstance();
    GLView* view = director.getOpenGLView();
    // Returning EM_FALSE ends the animation loop for good; nothing here starts it again until
    // runWebMainLoop is called.
    if (!view || director.isEnding()) return EM_FALSE;
    // After a pause the clock starts again from here: the director clamps what is left of the gap.
    const float dt = g_lastFrame > 0.0 ? float((time - g_lastFrame) / 1000.0) : 1.f / 60.f;
    // Updated even when the frame is skipped below, so skipped time doesn't pile up. Frames at
    // 1000 ms and 1020 ms give a step of 0.02 s, however many earlier ones were skipped.
    g_lastFrame = time;
    // EM_TRUE keeps the callback coming while the view is hidden or the director is paused, so
    // play can continue without a restart.
    if (view->isMinimised() || !director.isAnimating()) return EM_TRUE;
    director.mainLoop(std::max(0.f, dt));
    return EM_TRUE;
}

} // namespace

// Creates no view itself: the canvas is opened when the factory is first used. It must therefore
// run before runWebMainLoop, whose launch step has to produce a view.
bool installWebPlatform(const WebPlatformOptions& options) {
    g_options = options;
    GLView::setFactory([](const std::string& title) -> GLView* { return WebView::create(title); });
    AudioEngine::setBackend(options.audio ? createWebAudioBackend() : nullptr);
    FileUtils& files = FileUtils::getInstance();
    files.setPackagedFiles(createFolderPackagedFiles(options.packagedFolder));
    // The folder is copied into the lambda, which lives on after `options` is gone.
    files.setWritableFolderSource([folder = options.writableFolder] { return folder; });
    // Labels take the shipped font: createDefaultFontSource() in WebFontSource.cpp.
    emscripten_set_visibilitychange_callback(nullptr, true, onVisibility);
    return true;
}

bool runWebMainLoop(Application& app) {
    // Comes before launching, because WebView::open reads these attributes while the application
    // creates its view.
    app.initGLContextAttrs();
    if (!app.applicationDidFinishLaunching() || !Director::getInstance().getOpenGLView()) {
        log("the application did not start");
        return false;
    }
    g_lastFrame = 0.0;
    // Only registers the callback and returns at once, so true means the loop has started, not
    // that it has finished. Whatever the game uses must stay alive after this function returns.
    emscripten_request_animation_frame_loop(onAnimationFrame, nullptr);
    return true;
}

// JavaScript, not C++: clang-format would break it (=> into = >).
// clang-format off
EM_ASYNC_JS(double, webWaitForAnimationFrame, (), {
    return await new Promise(resolve => requestAnimationFrame(resolve));
});

// The C++ caller is suspended until the promise resolves, and the browser can run other tasks
// meanwhile, event callbacks included.
EM_ASYNC_JS(void, webYield, (), {
    // A message comes back sooner than a zero timeout, which browsers stretch to 4 ms.
    await new Promise(resolve => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => resolve();
        channel.port2.postMessage(0);
    });
});
// clang-format on

double waitForAnimationFrame() { return webWaitForAnimationFrame(); }
// State that those callbacks can change, such as queued touches or the canvas size, may differ
// after this returns.
void yieldToBrowser() { webYield(); }

} // namespace engine
