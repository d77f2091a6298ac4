// The desktop platform: one SDL2 window with an OpenGL ES 2 context made through EGL, the mouse's left
// button as the single touch, the window resizable in the design's shape (the frame follows it, the
// design resolution is stretched over it), SDL message boxes, and SDL_mixer audio.
#include "engine/platform/desktop/DesktopPlatform.h"

#include "engine/audio/AudioEngine.h"
#include "engine/audio/OpeningAudioBackend.h"
#include "engine/base/Log.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/platform/Platform.h"
#include "engine/render/FrameView.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <SDL.h>
#include <dlfcn.h>

#if defined(__SANITIZE_ADDRESS__)
#define TOVANELLE_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOVANELLE_LSAN 1
#endif
#endif
#if TOVANELLE_LSAN
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <cmath>
#include <memory>
#include <thread>

namespace engine {
namespace {

bool g_sdlVideo = false;
bool g_installedAudio = false;

class DesktopView : public FrameView {
public:
    static DesktopView* create(const std::string& title, int width, int height) {
        auto* view = new DesktopView(title);
        if (!view->open(width, height)) {
            delete view;
            return nullptr;
        }
        view->autorelease();
        return view;
    }

    ~DesktopView() override {
        if (_context) SDL_GL_MakeCurrent(_window, _context);
        releaseFrame();
        if (_ownRenderer) _ownRenderer->uninstall();
        _ownRenderer.reset();
        _renderer = nullptr;
        if (_context) SDL_GL_DeleteContext(_context);
        if (_window) SDL_DestroyWindow(_window);
    }

    bool pollEvents() override {
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(e);
        return !_closeRequested;
    }

    void bindDefaultFramebuffer() override {
        if (!_window || !_renderer) return;
        if (_windowKeepsFrame) {
            // Frames are drawn straight into the window, whose buffer keeps them from swap to swap.
            const int w = std::max(1, static_cast<int>(std::lround(_frameSize.width)));
            const int h = std::max(1, static_cast<int>(std::lround(_frameSize.height)));
            bindFrameTarget(0, w, h, true);
            return;
        }
        if (!_firstFrameShown) {
            // The first frame goes straight to the window: there is nothing to keep yet, and the
            // start need not wait for a frame drawn twice (into the frame buffer, then over the window).
            int w = 0, h = 0;
            SDL_GL_GetDrawableSize(_window, &w, &h);
            bindFrameTarget(0, std::max(1, w), std::max(1, h), false);
            _drawingIntoWindow = true;
            return;
        }
        FrameView::bindDefaultFramebuffer();
    }

    bool readFrame(Image& out) override {
        if (!_windowKeepsFrame) return FrameView::readFrame(out);
        // The window's buffer holds the last frame (its swaps preserve it).
        if (!_renderer || !_framesShown) return false;
        const int w = std::max(1, static_cast<int>(std::lround(_frameSize.width)));
        const int h = std::max(1, static_cast<int>(std::lround(_frameSize.height)));
        return _renderer->readRenderTargetPixels(0, w, h, out);
    }

    void swapBuffers() override {
        if (_windowKeepsFrame) {
            if (!_window || !_renderer) return;
            // A frame the same as the one before was not drawn: the window shows it already, unless
            // it was uncovered or restored since.
            if (_renderer->lastFrameSkipped() && !_presentAgain) return;
            _presentAgain = false;
            _framesShown = true;
            SDL_GL_SwapWindow(_window);
            return;
        }
        if (_drawingIntoWindow) {
            _drawingIntoWindow = false;
            _firstFrameShown = true;
            SDL_GL_SwapWindow(_window);
            return; // the next frame is drawn whole, into a new frame buffer
        }
        if (!_window || !_renderer || !getFrameTexture()) return;
        // A frame the same as the one before was not drawn: the window shows it already, unless the
        // window was uncovered, resized or restored since.
        if (_renderer->lastFrameSkipped() && !_presentAgain) return;
        _presentAgain = false;
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(_window, &w, &h);
        // Pixel for pixel, nearest sampling; while the window has not caught up with a new frame size
        // yet, the frame is stretched over it smoothly.
        const bool oneToOne = w == _fbWidth && h == _fbHeight && _renderer->leavesOutWork();
        if (oneToOne != _frameNearest) {
            _renderer->setTextureAliased(getFrameTexture(), oneToOne);
            _frameNearest = oneToOne;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, w, h);
        _renderer->drawFullscreenTexture(getFrameTexture());
        SDL_GL_SwapWindow(_window);
    }

    bool isMinimised() const override { return _minimised; }

    // The game asking for a frame size resizes the window (the frame then follows it).
    void setFrameSize(float width, float height) override {
        if (_window && !_handlingResize) SDL_SetWindowSize(_window, int(width), int(height));
        GLView::setFrameSize(width, height);
    }

    void showMessageBox(const std::string& title, const std::string& text) override {
        log("%s: %s", title.c_str(), text.c_str());
        // Host callbacks may come from other threads: the box is shown from the main loop.
        if (std::this_thread::get_id() != _mainThread) {
            Director::getInstance().getScheduler().performFunctionInMainThread([title, text]() {
                SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), nullptr);
            });
            return;
        }
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), _window);
    }

    void end() override {
        GLView::end();
        if (_window) SDL_HideWindow(_window);
    }

    SDL_Window* window() const { return _window; }

    // The window's GL context goes with everything in it and a new one is made for the same window:
    // the director is told and makes the graphics again.
    bool remakeContext() {
        Director& director = Director::getInstance();
        director.graphicsLost();
        SDL_GL_MakeCurrent(_window, nullptr);
        if (_context) SDL_GL_DeleteContext(_context);
        _context = SDL_GL_CreateContext(_window);
        if (!_context) {
            log("desktop: cannot make a new OpenGL ES context: %s", SDL_GetError());
            return false;
        }
        SDL_GL_MakeCurrent(_window, _context);
        SDL_GL_SetSwapInterval(0);
        director.recreateGraphics();
        _presentAgain = true;
        return !director.isGraphicsLost();
    }

private:
    explicit DesktopView(const std::string& title) : FrameView(nullptr), _mainThread(std::this_thread::get_id()) {
        _title = title;
    }

    bool open(int width, int height) {
        // A window taller or wider than the screen is shrunk to fit, keeping its proportions.
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0 &&
            (width > usable.w || height > usable.h)) {
            const float scale = 0.95f * std::min(float(usable.w) / float(width), float(usable.h) / float(height));
            width = std::max(1, int(float(width) * scale));
            height = std::max(1, int(float(height) * scale));
        }
        const GLContextAttrs attrs = GLView::getGLContextAttrs();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, attrs.redBits);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, attrs.greenBits);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, attrs.blueBits);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, attrs.alphaBits);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, attrs.depthBits);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, attrs.stencilBits);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        if (attrs.multisamplingCount > 0) {
            SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
            SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, attrs.multisamplingCount);
        }
        _window = SDL_CreateWindow(_title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
        if (!_window) {
            // Ask for less: some drivers refuse multisampling or stencil.
            SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
            SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
            SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
            SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
            _window = SDL_CreateWindow(_title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                       SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
        }
        if (!_window) {
            log("desktop: cannot open the window: %s", SDL_GetError());
            return false;
        }
        _context = SDL_GL_CreateContext(_window);
        if (!_context) {
            log("desktop: cannot create the OpenGL ES context: %s", SDL_GetError());
            return false;
        }
        SDL_GL_MakeCurrent(_window, _context);
        SDL_GL_SetSwapInterval(0); // the main loop paces the frames
        // A window whose buffer survives its swaps is drawn into directly: then only what changed
        // is drawn again, and no frame is copied over the window.
        if (EGLDisplay display = eglGetCurrentDisplay(); display != EGL_NO_DISPLAY) {
            EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
            EGLint behaviour = 0;
            _windowKeepsFrame = surface != EGL_NO_SURFACE &&
                                eglSurfaceAttrib(display, surface, EGL_SWAP_BEHAVIOR, EGL_BUFFER_PRESERVED) &&
                                eglQuerySurface(display, surface, EGL_SWAP_BEHAVIOR, &behaviour) &&
                                behaviour == EGL_BUFFER_PRESERVED;
        }
        _ownRenderer = std::make_unique<GLRenderer>();
        if (!_ownRenderer->init()) {
            log("desktop: the renderer does not start");
            _ownRenderer.reset();
            return false;
        }
        _ownRenderer->install();
        _renderer = _ownRenderer.get();
        // Drawing every frame in full (the benchmarks' reference) is drawing the way it was: into a
        // frame buffer, copied over the window.
        if (!_renderer->leavesOutWork()) _windowKeepsFrame = false;
        log("desktop: %s, %s", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
        int w = width, h = height;
        SDL_GetWindowSize(_window, &_windowSize[0], &_windowSize[1]);
        _openAspect = float(std::max(1, _windowSize[0])) / float(std::max(1, _windowSize[1]));
        SDL_GL_GetDrawableSize(_window, &w, &h);
        GLView::setFrameSize(float(w), float(h));
        return true;
    }

    void handle(const SDL_Event& e) {
        switch (e.type) {
        case SDL_QUIT: _closeRequested = true; break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_CLOSE: _closeRequested = true; break;
            case SDL_WINDOWEVENT_EXPOSED: _presentAgain = true; break;
            case SDL_WINDOWEVENT_SIZE_CHANGED: {
                _presentAgain = true;
                if (_renderer) _renderer->invalidateFrame();          // the window's buffer is new
                if (keepShape(e.window.data1, e.window.data2)) break; // the right shape comes next
                int w = e.window.data1, h = e.window.data2;
                SDL_GL_GetDrawableSize(_window, &w, &h);
                // Exact fit: the design keeps its size, the scale follows the window.
                if (w > 0 && h > 0) {
                    _handlingResize = true;
                    setFrameSize(float(w), float(h));
                    _handlingResize = false;
                }
                break;
            }
            case SDL_WINDOWEVENT_MINIMIZED:
                if (!_minimised) {
                    _minimised = true;
                    if (_mouseDown) cancelTouch();
                    if (Application* app = Application::getInstance()) app->applicationDidEnterBackground();
                }
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_SHOWN:
                _presentAgain = true;
                if (_minimised) {
                    _minimised = false;
                    if (Application* app = Application::getInstance()) app->applicationWillEnterForeground();
                }
                break;
            default: break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT && !_mouseDown) {
                _mouseDown = true;
                SDL_CaptureMouse(SDL_TRUE);
                queueTouch(TouchInput::Phase::Began, 0, toFrame(e.button.x, e.button.y));
            }
            break;
        case SDL_MOUSEMOTION:
            if (_mouseDown) queueTouch(TouchInput::Phase::Moved, 0, toFrame(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && _mouseDown) {
                _mouseDown = false;
                SDL_CaptureMouse(SDL_FALSE);
                queueTouch(TouchInput::Phase::Ended, 0, toFrame(e.button.x, e.button.y));
            }
            break;
        default: break;
        }
    }

    // The window keeps the shape of the design it shows (or, before there is one, the shape it opened
    // with): a window the user resized to another shape is given back that shape, the side the user
    // changed more kept and the other adjusted, within the screen. Exact fit then stretches nothing
    // out of proportion. True when the window was asked for another size. A window manager that
    // refuses the size (a tiling one) has the last word: the same wrong size coming back within a
    // second of the request is kept, not fought.
    bool keepShape(int width, int height) {
        const Size design = getDesignResolutionSize();
        const float aspect = design.width > 0 && design.height > 0 ? design.width / design.height : _openAspect;
        const int lastW = _windowSize[0], lastH = _windowSize[1];
        if (width <= 0 || height <= 0 || aspect <= 0.f) return false;
        const bool fits = std::abs(float(width) - float(height) * aspect) <= 1.5f ||
                          std::abs(float(height) - float(width) / aspect) <= 1.5f;
        const bool refused = width == _askedFrom[0] && height == _askedFrom[1] && SDL_GetTicks() - _askedAt < 1000;
        if (fits || refused) {
            _windowSize[0] = width;
            _windowSize[1] = height;
            return false;
        }
        const float changedW = std::abs(float(width - lastW)) / float(std::max(1, lastW));
        const float changedH = std::abs(float(height - lastH)) / float(std::max(1, lastH));
        float w = float(width), h = float(height);
        if (changedW >= changedH) h = w / aspect;
        else w = h * aspect;
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(_window)), &usable) == 0 && usable.w > 0 &&
            usable.h > 0 && (w > float(usable.w) || h > float(usable.h))) {
            const float fit = std::min(float(usable.w) / w, float(usable.h) / h);
            w *= fit;
            h *= fit;
        }
        _askedFrom[0] = width;
        _askedFrom[1] = height;
        _askedAt = SDL_GetTicks();
        SDL_SetWindowSize(_window, std::max(1, int(std::lround(w))), std::max(1, int(std::lround(h))));
        return true;
    }

    void cancelTouch() {
        _mouseDown = false;
        SDL_CaptureMouse(SDL_FALSE);
        queueTouch(TouchInput::Phase::Cancelled, 0, Vec2());
    }

    // Window coordinates (points) to frame pixels (the drawable may be larger on dense screens).
    Vec2 toFrame(int x, int y) const {
        int ww = 1, wh = 1;
        SDL_GetWindowSize(_window, &ww, &wh);
        return Vec2(float(x) * _frameSize.width / float(std::max(1, ww)),
                    float(y) * _frameSize.height / float(std::max(1, wh)));
    }

    SDL_Window* _window = nullptr;
    SDL_GLContext _context = nullptr;
    std::unique_ptr<GLRenderer> _ownRenderer;
    std::thread::id _mainThread;
    bool _minimised = false;
    bool _presentAgain = true; // the window's buffers hold no frame of ours yet
    bool _firstFrameShown = false;
    bool _drawingIntoWindow = false;
    bool _windowKeepsFrame = false; // its swaps preserve the buffer: frames are drawn straight into it
    bool _framesShown = false;
    bool _mouseDown = false;
    bool _handlingResize = false;
    int _windowSize[2] = {0, 0}; // the window's size (points) the last time it had the right shape
    float _openAspect = 0.75f;
    int _askedFrom[2] = {-1, -1}; // the wrong size last given back its shape, and when
    uint32_t _askedAt = 0;
};

} // namespace

// Runs `f` with the leak checker off for what it allocates (under AddressSanitizer; as it is else).
template <typename F> auto withoutLeakChecks(F f) {
#if TOVANELLE_LSAN
    __lsan_disable();
    auto result = f();
    __lsan_enable();
    return result;
#else
    return f();
#endif
}

// SDL loads the X11 and D-Bus client libraries itself and unloads them again at exit, although both
// keep process-wide state (connections, caches) that is never freed. Loading them once more, never to
// be unloaded, keeps that state alive and reachable to the end instead of stranding it in an
// unmapped library.
void pinSystemLibraries() {
    for (const char* name : {"libX11.so.6", "libdbus-1.so.3"}) dlopen(name, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
}

bool installDesktopPlatform(const PlatformOptions& options) {
    pinSystemLibraries();
    // GLES through EGL on X11 too (the same path as on phones and on Mesa).
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (!g_sdlVideo) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            log("desktop: no video: %s", SDL_GetError());
            return false;
        }
        g_sdlVideo = true;
        // Loaded once for the process: windows come and go without unloading the GL driver. What SDL
        // keeps for it (its EGL state) is freed only with the library, which Mesa's driver must outlive
        // (unloading the driver strands what it keeps for the process), so it is never freed: the leak
        // checker is told to ignore what this one call allocates, and nothing else.
        const bool loaded = withoutLeakChecks([] { return SDL_GL_LoadLibrary(nullptr) == 0; });
        if (!loaded) log("desktop: no GL library: %s", SDL_GetError());
    }
    const int w = options.windowWidth, h = options.windowHeight;
    GLView::setFactory([w, h](const std::string& title) -> GLView* { return DesktopView::create(title, w, h); });
    if (options.audio) {
        // The sound device opens beside the window and the first frame, not before them.
        // SDL keeps an error text per thread: the opening thread's goes with it.
        AudioEngine::setBackend(
            createOpeningAudioBackend([] { return createSdlMixerAudioBackend(); }, [] { SDL_TLSCleanup(); }));
        g_installedAudio = true;
    }
    return true;
}

void shutdownDesktopPlatform() {
    GLView::setFactory(nullptr);
    if (g_installedAudio) {
        AudioEngine::setBackend(nullptr);
        g_installedAudio = false;
    }
    if (g_sdlVideo) {
        // The GL library stays loaded: unloading Mesa's driver strands what it keeps for the process.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        g_sdlVideo = false;
        // The last SDL user: let SDL release what it keeps process-wide (its D-Bus connection).
        if (SDL_WasInit(0) == 0) SDL_Quit();
    }
}

bool loseDesktopContext() {
    auto* view = dynamic_cast<DesktopView*>(Director::getInstance().getOpenGLView());
    return view && view->remakeContext();
}

void* desktopWindowHandle() {
    auto* view = dynamic_cast<DesktopView*>(Director::getInstance().getOpenGLView());
    return view ? view->window() : nullptr;
}

} // namespace engine
