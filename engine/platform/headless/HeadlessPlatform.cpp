// The headless platform: an EGL context without any surface (Mesa's surfaceless platform, software
// rendering) and views that draw into an offscreen framebuffer of the window size. One context serves
// the whole process, so textures made by one test stay valid for the next.
#include "engine/platform/headless/HeadlessPlatform.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/platform/Platform.h"
#include "engine/render/FrameView.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace engine {
namespace {

// The one set of EGL handles behind every function here. Apart from `tried`, createContext fills
// it only once everything has succeeded, so a non-null `renderer` is the sign used below that a
// context was made.
struct HeadlessContext {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    // Null when the context was made without a configuration; loseHeadlessContext passes the same
    // value again, so the new context matches the old one.
    EGLConfig config = nullptr;
    std::unique_ptr<GLRenderer> renderer;
    // Set before the first attempt, so a failure is remembered too: later calls return null
    // without trying or logging again.
    bool tried = false;
};

HeadlessContext& headless() {
    static HeadlessContext* ctx = new HeadlessContext(); // lives as long as the process
    return *ctx;
}

// Matches whole words in a space-separated list, since one extension's name can begin another's.
// Searching "EGL_A" in "EGL_AB EGL_A", the first hit is followed by 'B' and passed over, the
// second has a space before it and the terminator after it. A null list, as EGL returns when a
// query fails, holds nothing.
bool hasExtension(const char* list, const char* name) {
    if (!list) return false;
    const size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)); p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

// Works in locals and writes `ctx` only at the end, so a failure leaves it untouched; each failing
// step first undoes the EGL steps before it. The variable above goes in ahead of the first EGL
// call, because Mesa reads it when it picks a driver; the final 0 keeps a value already set in the
// environment.
bool createContext(HeadlessContext& ctx) {
    // Pixel tests compare exact values: always the software rasteriser unless told otherwise.
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    // Asked without a display: the platform extensions must be known before a display can be
    // requested through them.
    const char* clientExts = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!hasExtension(clientExts, "EGL_MESA_platform_surfaceless") ||
        !hasExtension(clientExts, "EGL_EXT_platform_base")) {
        log("headless: EGL has no surfaceless platform");
        return false;
    }
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        log("headless: eglGetPlatformDisplayEXT is missing");
        return false;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        log("headless: cannot initialise the surfaceless EGL display (0x%x)", eglGetError());
        return false;
    }
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        log("headless: EGL has no OpenGL ES");
        eglTerminate(display);
        return false;
    }
    // EGL_SURFACE_TYPE has to be given, as it defaults to window surfaces, which this display has
    // none of. No pbuffer is created. The colour sizes are minimums.
    const EGLint configAttrs[] = {EGL_RENDERABLE_TYPE,
                                  EGL_OPENGL_ES2_BIT,
                                  EGL_SURFACE_TYPE,
                                  EGL_PBUFFER_BIT,
                                  EGL_RED_SIZE,
                                  8,
                                  EGL_GREEN_SIZE,
                                  8,
                                  EGL_BLUE_SIZE,
                                  8,
                                  EGL_ALPHA_SIZE,
                                  8,
                                  EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // The call can succeed and still find nothing, so the count is checked as well. A null config
    // is still usable if the display can make contexts without one.
    if (!eglChooseConfig(display, configAttrs, &config, 1, &count) || count < 1) config = nullptr;
    const char* displayExts = eglQueryString(display, EGL_EXTENSIONS);
    if (!config && !hasExtension(displayExts, "EGL_KHR_no_config_context")) {
        log("headless: no EGL configuration for OpenGL ES 2");
        eglTerminate(display);
        return false;
    }
    const EGLint contextAttrs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttrs);
    if (context == EGL_NO_CONTEXT) {
        log("headless: cannot create an OpenGL ES context (0x%x)", eglGetError());
        eglTerminate(display);
        return false;
    }
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        log("headless: cannot make the context current without a surface (0x%x)", eglGetError());
        eglDestroyContext(display, context);
        eglTerminate(display);
        return false;
    }
    auto renderer = std::make_unique<GLRenderer>();
    if (!renderer->init()) {
        log("headless: the renderer does not start");
        // Unbound first: EGL puts off destroying a context for as long as it is current.
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display, context);
        eglTerminate(display);
        return false;
    }
    ctx.display = display;
    ctx.context = context;
    ctx.config = config;
    ctx.renderer = std::move(renderer);
    return true;
}

class HeadlessView : public FrameView {
public:
    HeadlessView(GLRenderer* renderer, const std::string& title, int width, int height) : FrameView(renderer) {
        _title = title;
        setFrameSize(float(width), float(height));
    }
};

// Derives from GLView directly and has no renderer, so game logic can run without EGL being
// touched.
class LogicView : public GLView {
public:
    LogicView(const std::string& title, int width, int height) {
        _title = title;
        setFrameSize(float(width), float(height));
    }
};

} // namespace

GLRenderer* headlessRenderer() {
    HeadlessContext& ctx = headless();
    if (!ctx.tried) {
        ctx.tried = true;
        if (!createContext(ctx)) log("headless: no GL context, nothing will be drawn");
    }
    // The current context is per-thread state that other code can change, so it is bound again on
    // every call, not just the first.
    if (ctx.renderer) eglMakeCurrent(ctx.display, EGL_NO_SURFACE, EGL_NO_SURFACE, ctx.context);
    return ctx.renderer.get();
}

// The GLRenderer object outlives the loss, so pointers to it stay valid; only the context under it
// is replaced. It never makes the first context: before a successful headlessRenderer() it returns
// false.
bool loseHeadlessContext() {
    HeadlessContext& ctx = headless();
    if (!ctx.renderer) return false;
    Director& director = Director::getInstance();
    // As a driver or a phone does it: the context and everything in it goes, a new one comes.
    director.graphicsLost();
    eglMakeCurrent(ctx.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(ctx.display, ctx.context);
    // Cleared before the new attempt, so a failure does not leave the handle of a destroyed
    // context behind.
    ctx.context = EGL_NO_CONTEXT;
    const EGLint contextAttrs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(ctx.display, ctx.config, EGL_NO_CONTEXT, contextAttrs);
    if (context == EGL_NO_CONTEXT || !eglMakeCurrent(ctx.display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        log("headless: cannot make a new OpenGL ES context (0x%x)", eglGetError());
        if (context != EGL_NO_CONTEXT) eglDestroyContext(ctx.display, context);
        return false;
    }
    ctx.context = context;
    director.recreateGraphics();
    return !director.isGraphicsLost();
}

GLView* createHeadlessView(const std::string& title, int width, int height, bool gl) {
    GLView* view = nullptr;
    if (gl) {
        GLRenderer* renderer = headlessRenderer();
        if (!renderer) return nullptr;
        renderer->install();
        view = new HeadlessView(renderer, title, width, height);
    } else {
        view = new LogicView(title, width, height);
    }
    view->autorelease();
    return view;
}

bool installHeadlessPlatform(const PlatformOptions& options) {
    // Makes the context now, so a machine without GL fails here and not at the first view. Without
    // gl, EGL is never started.
    if (options.gl && !headlessRenderer()) return false;
    const int w = options.windowWidth, h = options.windowHeight;
    const bool gl = options.gl;
    // Captures copies, because the factory runs later, when `options` may be gone.
    GLView::setFactory([w, h, gl](const std::string& title) { return createHeadlessView(title, w, h, gl); });
    return true;
}

} // namespace engine
