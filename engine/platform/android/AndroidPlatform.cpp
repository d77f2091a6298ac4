// The engine side of the host's GLSurfaceView (com.quorvane.engine.GameRenderer): start-up, frames,
// touches, pause and resume, the message box and the platform log, and the seams installed before
// the game starts (packaged files, writable folder, sound, fonts). Every native here runs on the GL
// thread (the host queues its events there), which is the engine's main thread.
#include "engine/platform/android/AndroidPlatform.h"

#include "engine/audio/AudioEngine.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/TextureCache.h"
#include "engine/nodes/FontSource.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/platform/GLView.h"
#include "engine/platform/android/JavaClasses.h"
#include "engine/render/GLRenderer.h"

#include <android/log.h>

#include <chrono>
#include <memory>
#include <string>

namespace engine {
namespace android {
namespace {

JavaVM* g_vm = nullptr;
std::string g_messageBoxClass; // the app's class with showMessageBox(String, String)

// The host's surface: GLSurfaceView owns the EGL context and swaps the buffers itself.
class AndroidView : public GLView {
public:
    AndroidView(GLRenderer* renderer, int width, int height) : _renderer(renderer) {
        _title = "Tovanelle";
        setFrameSize(float(width), float(height));
    }
    Renderer* getRenderer() override { return _renderer; }
    bool isOpenGLReady() const override { return _renderer != nullptr; }
    void bindDefaultFramebuffer() override {
        _renderer->setFrameTarget(0, int(_frameSize.width), int(_frameSize.height));
        _renderer->setFrameViewport(0, 0, int(_frameSize.width), int(_frameSize.height), _designSize);
        _renderer->bindFrameTarget();
    }

    // The activity's showMessageBox(String, String); skipped when the host has none.
    void showMessageBox(const std::string& title, const std::string& text) override {
        JNIEnv* env = nullptr;
        if (!g_vm || g_vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return;
        if (g_messageBoxClass.empty()) return;
        jclass cls = env->FindClass(g_messageBoxClass.c_str());
        if (!cls) {
            env->ExceptionClear();
            return;
        }
        jmethodID method = env->GetStaticMethodID(cls, "showMessageBox", "(Ljava/lang/String;Ljava/lang/String;)V");
        if (method) {
            jstring jTitle = toJavaString(env, title);
            jstring jText = toJavaString(env, text);
            env->CallStaticVoidMethod(cls, method, jTitle, jText);
            env->DeleteLocalRef(jTitle);
            env->DeleteLocalRef(jText);
        }
        if (env->ExceptionCheck()) env->ExceptionClear();
        env->DeleteLocalRef(cls);
    }

private:
    GLRenderer* _renderer;
};

std::unique_ptr<GLRenderer> g_renderer;
Application* g_app = nullptr;
bool g_launched = false;
int g_surfacesCreated = 0;
std::chrono::steady_clock::time_point g_lastFrame;

jclass g_folders = nullptr;
jmethodID g_filesFolder = nullptr;

// Before the game's start-up entry runs: everything the game reads, writes and hears goes through
// the host from here on.
void installSeams() {
    FileUtils& files = FileUtils::getInstance();
    files.setPackagedFiles(createAssetPackagedFiles());
    files.setWritableFolderSource(askFilesFolder);
    AudioEngine::setBackend(createHostAudioBackend());
    // Labels take the shipped font: createDefaultFontSource() below.
}

} // namespace

JavaVM* javaVM() { return g_vm; }

} // namespace android

// No fontconfig on a phone: every family is the font shipped with the packaged files.
std::unique_ptr<FontSource> createDefaultFontSource() { return createShippedFontSource(); }

namespace android {

void bindAppFolders(JNIEnv* env) {
    g_folders = findEngineClass(env, kAppFoldersClass);
    g_filesFolder = findStaticMethod(env, g_folders, kAppFoldersClass, "filesFolder", "()Ljava/lang/String;");
}

std::string askFilesFolder() {
    JNIEnv* env = threadEnv();
    if (!env || !g_filesFolder) return {};
    auto folder = static_cast<jstring>(env->CallStaticObjectMethod(g_folders, g_filesFolder));
    if (clearException(env, "AppFolders.filesFolder")) return {};
    std::string path = fromJavaString(env, folder);
    if (folder) env->DeleteLocalRef(folder);
    return path;
}

void setMessageBoxClass(const char* className) { g_messageBoxClass = className ? className : ""; }

} // namespace android
} // namespace engine

using namespace engine;
using namespace engine::android;

namespace {
std::function<void(float)> g_frameDriver;
}

void engine::android::setFrameDriver(std::function<void(float dt)> driver) { g_frameDriver = std::move(driver); }
int engine::android::surfacesCreated() { return g_surfacesCreated; }

extern "C" {

JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    g_vm = vm;
    // The engine's log goes to the platform log.
    // Each line at its own priority, so the platform log's filters see the game's warnings and errors.
    setPlatformLogSink([](LogLevel level, const std::string& line) {
        const int priority = level == LogLevel::Debug     ? ANDROID_LOG_DEBUG
                             : level == LogLevel::Warning ? ANDROID_LOG_WARN
                             : level == LogLevel::Error   ? ANDROID_LOG_ERROR
                                                          : ANDROID_LOG_INFO;
        __android_log_write(priority, "Tovanelle", line.c_str());
    });
    // The engine's Java classes are found now, with the class loader of the app that loaded us (a
    // thread attached later would only see the system's classes).
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
    bindPackagedAssets(env);
    bindAppFolders(env);
    bindAudioPlayers(env);
    return JNI_VERSION_1_6;
}

// A GL context was made for the surface, and is current. The first one is the one the game starts in;
// a later one (a context the driver or the system let go, a new surface for a re-created activity)
// means the old context and everything in it is gone: the graphics are made again in this one, and
// the game goes on where it was.
JNIEXPORT void JNICALL Java_com_quorvane_engine_GameRenderer_nativeOnSurfaceCreated(JNIEnv*, jclass) {
    // Without a renderer nothing was made in the old context: the next onSurfaceChanged starts one.
    if (++g_surfacesCreated == 1 || !g_renderer) return;
    log("the GL context was made again (%d times): making the graphics again", g_surfacesCreated);
    Director::getInstance().recreateGraphics();
    g_lastFrame = std::chrono::steady_clock::now();
}

// The surface exists (first time) or changed size (later times).
JNIEXPORT void JNICALL Java_com_quorvane_engine_GameRenderer_nativeInit(JNIEnv* env, jclass, jint width, jint height) {
    Director& director = Director::getInstance();
    if (!g_app) {
        installSeams();
        g_app = tovanelleAndroidAppInit(env);
    }
    if (!g_app) return;
    if (!g_renderer) {
        g_app->initGLContextAttrs();
        g_renderer = std::make_unique<GLRenderer>();
        if (!g_renderer->init()) {
            g_renderer.reset();
            return;
        }
        g_renderer->install();
    }
    if (GLView* view = director.getOpenGLView()) {
        view->setFrameSize(float(width), float(height));
    } else {
        auto* created = new AndroidView(g_renderer.get(), width, height);
        GLView::setFactory([created](const std::string&) -> GLView* { return created; });
    }
    if (!g_launched) {
        g_launched = true;
        g_app->applicationDidFinishLaunching();
    }
    g_lastFrame = std::chrono::steady_clock::now();
}

JNIEXPORT void JNICALL Java_com_quorvane_engine_GameRenderer_nativeRender(JNIEnv*, jclass) {
    if (!g_launched) return;
    Director& director = Director::getInstance();
    const auto now = std::chrono::steady_clock::now();
    const float dt = std::chrono::duration<float>(now - g_lastFrame).count();
    g_lastFrame = now;
    if (g_frameDriver) g_frameDriver(dt);
    else if (director.isAnimating()) director.mainLoop(dt);
}

JNIEXPORT void JNICALL Java_com_quorvane_engine_GameRenderer_nativeTouch(JNIEnv*, jclass, jint phase, jint id, jfloat x,
                                                                         jfloat y) {
    GLView* view = Director::getInstance().getOpenGLView();
    if (!view) return;
    static const TouchInput::Phase phases[] = {TouchInput::Phase::Began, TouchInput::Phase::Moved,
                                               TouchInput::Phase::Ended, TouchInput::Phase::Cancelled};
    if (phase < 0 || phase > 3) return;
    view->queueTouch(phases[phase], int(id), Vec2(x, y));
}

// The activity paused: the game stops its frames, and the platform holds the sound (an Android app
// keeps playing in the background unless it pauses its players).
JNIEXPORT void JNICALL Java_com_quorvane_engine_GameRenderer_nativeOnPause(JNIEnv*, jclass) {
    if (!g_app || !g_launched) return;
    // The context may not outlive the pause: the render targets' pictures are read back while it lives.
    RenderTexture::keepAllContents();
    g_app->applicationDidEnterBackground();
    AudioEngine::pauseAll();
}

JNIEXPORT void JNICALL Java_com_quorvane_engine_GameRenderer_nativeOnResume(JNIEnv*, jclass) {
    if (!g_app || !g_launched) return;
    g_lastFrame = std::chrono::steady_clock::now();
    AudioEngine::resumeAll();
    g_app->applicationWillEnterForeground();
}

} // extern "C"
