// The Android library in an embedded JVM, played as a device plays it. The library (libtovanelle.so,
// built for this machine from the sources the device build uses) is loaded by the real host activity
// (host/android/src), which runs on stand-ins of the Android SDK (tests/android/sdk): a GLSurfaceView
// with its GL thread and an EGL context, the app package's assets, a files and a cache folder, the
// players, the gallery, the analytics. The test sees only what a device's user would: the pixels of
// the surface, what the speaker is asked to play, the files in the app's folders and the gallery.
#include "EmbeddedJvm.h"
#include "Prerequisites.h"

#include "engine/render/Image.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <thread>

#include <csignal>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 768, kHeight = 1024;
const char* kDevice = "device/Device";

// ---- The EGL half of the GLSurfaceView stand-in (StandInEgl's natives) -------------------------
struct Egl {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;
} g_egl;

// Mesa's surfaceless display, initialised; EGL_NO_DISPLAY when the machine has none.
EGLDisplay surfacelessDisplay() {
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return EGL_NO_DISPLAY;
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) return EGL_NO_DISPLAY;
    return display;
}

jboolean JNICALL eglMakeCurrentNative(JNIEnv*, jclass, jint width, jint height) {
    g_egl.display = surfacelessDisplay();
    if (g_egl.display == EGL_NO_DISPLAY) return JNI_FALSE;
    eglBindAPI(EGL_OPENGL_ES_API);
    // What the host's surface asks for: 8-bit colour, 24-bit depth, 8-bit stencil, GLES2.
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
                                  EGL_DEPTH_SIZE,
                                  24,
                                  EGL_STENCIL_SIZE,
                                  8,
                                  EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(g_egl.display, configAttrs, &config, 1, &count) || count < 1) return JNI_FALSE;
    const EGLint pbufferAttrs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    g_egl.surface = eglCreatePbufferSurface(g_egl.display, config, pbufferAttrs);
    const EGLint contextAttrs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    g_egl.context = eglCreateContext(g_egl.display, config, EGL_NO_CONTEXT, contextAttrs);
    if (g_egl.surface == EGL_NO_SURFACE || g_egl.context == EGL_NO_CONTEXT) return JNI_FALSE;
    return eglMakeCurrent(g_egl.display, g_egl.surface, g_egl.surface, g_egl.context) ? JNI_TRUE : JNI_FALSE;
}

jbyteArray JNICALL eglReadPixelsNative(JNIEnv* env, jclass, jint width, jint height) {
    std::vector<uint8_t> rows(size_t(width) * height * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // GL rows go up from the bottom; the picture's go down from the top.
    std::vector<uint8_t> top(rows.size());
    const size_t stride = size_t(width) * 4;
    for (int y = 0; y < height; ++y)
        std::copy_n(&rows[size_t(height - 1 - y) * stride], stride, &top[size_t(y) * stride]);
    jbyteArray out = env->NewByteArray(jsize(top.size()));
    env->SetByteArrayRegion(out, 0, jsize(top.size()), reinterpret_cast<const jbyte*>(top.data()));
    return out;
}

void JNICALL eglReleaseNative(JNIEnv*, jclass) {
    eglMakeCurrent(g_egl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroySurface(g_egl.display, g_egl.surface);
    eglDestroyContext(g_egl.display, g_egl.context);
}

void registerEglNatives(JNIEnv* env) {
    jclass cls = env->FindClass("android/opengl/StandInEgl");
    ASSERT_NE(cls, nullptr);
    const JNINativeMethod methods[] = {
        {const_cast<char*>("nativeMakeCurrent"), const_cast<char*>("(II)Z"),
         reinterpret_cast<void*>(eglMakeCurrentNative)},
        {const_cast<char*>("nativeReadPixels"), const_cast<char*>("(II)[B"),
         reinterpret_cast<void*>(eglReadPixelsNative)},
        {const_cast<char*>("nativeRelease"), const_cast<char*>("()V"), reinterpret_cast<void*>(eglReleaseNative)},
    };
    ASSERT_EQ(env->RegisterNatives(cls, methods, 3), 0);
    env->DeleteLocalRef(cls);
}

// ---- Pictures --------------------------------------------------------------------------------
struct Frame {
    std::vector<uint8_t> rgba;
    bool empty() const { return rgba.size() != size_t(kWidth) * kHeight * 4; }
    const uint8_t* at(int x, int y) const { return &rgba[(size_t(y) * kWidth + x) * 4]; }
};

Frame grabFrame() {
    jvalue timeout = jvm::wide(10000);
    Frame f{jvm::callBytes(kDevice, "grabFrame", "(J)[B", &timeout)};
    return f;
}

bool near(const uint8_t* a, const uint8_t* b, int tolerance) {
    for (int c = 0; c < 3; ++c)
        if (std::abs(int(a[c]) - int(b[c])) > tolerance) return false;
    return true;
}

// Share of a 24 x 24 grid of points at which two frames show the same colour.
double sameShare(const Frame& a, const Frame& b) {
    int same = 0, all = 0;
    for (int gy = 0; gy < 24; ++gy)
        for (int gx = 0; gx < 24; ++gx, ++all) {
            const int x = 16 + gx * 31, y = 16 + gy * 41;
            same += near(a.at(x, y), b.at(x, y), 8);
        }
    return double(same) / all;
}

// With ANDROID_SUITE_FRAMES set to a folder, the frames the test looked at are kept there as PNGs.
void keepFrame(const Frame& frame, const std::string& name) {
    const char* dir = std::getenv("ANDROID_SUITE_FRAMES");
    if (!dir || frame.empty()) return;
    engine::Image image;
    image.width = kWidth;
    image.height = kHeight;
    image.rgba.assign(frame.rgba.begin(), frame.rgba.end());
    std::vector<uint8_t> png;
    if (engine::encodePng(image, false, png))
        std::ofstream(fs::path(dir) / (name + ".png"), std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}

std::vector<uint8_t> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ---- The device --------------------------------------------------------------------------------
std::string takeAnalytics() { return jvm::callString(kDevice, "takeAnalytics"); }
std::string takeSpeakerCalls() { return jvm::callString(kDevice, "takeSpeakerCalls"); }
std::string takeAssetReads() { return jvm::callString(kDevice, "takeAssetsOpened"); }
// What a listener hears now: "music <path> loop=<b> volume=<l>,<r>" and "effect ..." lines, or "silence".
std::string heard() { return jvm::callString(kDevice, "heard"); }
long long framesDrawn() { return jvm::callStatic(kDevice, "framesDrawn", "()J").j; }

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

size_t countOf(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Waits (real time, the game runs on its GL thread) until `done` holds, collecting the host's
// calls on the way; false after `seconds`.
bool waitFor(const std::function<bool()>& done, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

// Waits until the rows [top, bottom) of the surface show the same picture in three frames read
// 150 ms apart (an animation there has ended, however slowly the frames come); false after 15 s.
bool waitUntilStill(int top, int bottom) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    std::vector<uint8_t> last;
    int same = 0;
    while (std::chrono::steady_clock::now() < until) {
        const Frame frame = grabFrame();
        if (frame.empty()) return false;
        std::vector<uint8_t> rows(frame.at(0, top), frame.at(0, top) + size_t(bottom - top) * kWidth * 4);
        same = rows == last ? same + 1 : 0;
        if (same == 2) return true;
        last.swap(rows);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    return false;
}

// A finger on the screen, as the system hands it to the activity's view.
void tap(float x, float y) {
    jvalue down[] = {jvm::integer(0), jvm::real(x), jvm::real(y)};
    jvm::callStatic(kDevice, "touch", "(IFF)V", down);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    jvalue up[] = {jvm::integer(2), jvm::real(x), jvm::real(y)};
    jvm::callStatic(kDevice, "touch", "(IFF)V", up);
}

class AndroidDevice : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/tovanelle-android-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        root = tmpl;
        files = root / "data/files";
        cache = root / "data/cache";
        gallery = root / "gallery";
        // Anything written outside the app's folders lands here, where the test can see it.
        ::setenv("HOME", (root / "home").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root / "home/data").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (root / "home/cache").c_str(), 1);
        ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        REQUIRE_PREREQUISITE(surfacelessDisplay() != EGL_NO_DISPLAY, prerequisites::kGLContext);
        jvm::Options options;
        options.classPath = std::string(ANDROID_CLASSES_DIR) + ":" + ZIP4J_JAR;
        // ANDROID_SUITE_LIBRARY_DIR plays another build of the library (the device CMake's, say).
        const char* other = std::getenv("ANDROID_SUITE_LIBRARY_DIR");
        options.libraryPath = other && *other ? other : ANDROID_LIBRARY_DIR;
        options.extra = {"-Djava.awt.headless=true", "-Xmx256m", std::string("-Dstandin.manifest=") + ANDROID_MANIFEST};
#ifdef ANDROID_SUITE_INTERPRETED
        options.extra.push_back("-Xint");
#endif
        JNIEnv* env = jvm::start(options);
        ASSERT_NE(env, nullptr) << "the JVM did not start";
        started = true;
        registerEglNatives(env);
    }
    void TearDown() override {
        if (started) jvm::callStatic(kDevice, "shutdown", "()V");
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // The app is installed and the player taps its icon.
    void bootDevice() {
        jvalue args[] = {jvm::text(ANDROID_ASSETS_DIR), jvm::text(files.string()), jvm::text(cache.string()),
                         jvm::text(gallery.string())};
        jvm::callStatic(kDevice, "install",
                        "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", args);
        jvalue size[] = {jvm::integer(kWidth), jvm::integer(kHeight)};
        jvm::callStatic(kDevice, "launch", "(II)V", size);
        ASSERT_TRUE(waitFor([] { return jvm::callStatic(kDevice, "contextsMade", "()I").i > 0; }, 20))
            << "no EGL context for the surface";
    }

    // What was sent to analytics and asked of the speaker so far (taken from the stand-ins as they come).
    const std::string& analytics() {
        analyticsLog += takeAnalytics() + "\n";
        return analyticsLog;
    }
    const std::string& speakerCalls() {
        speakerLog += takeSpeakerCalls() + "\n";
        return speakerLog;
    }

    fs::path root, files, cache, gallery;
    bool started = false; // the JVM is up
    std::string analyticsLog, speakerLog;
};

TEST_F(AndroidDevice, PlaysTheStartOfTheGameAsADeviceWould) {
    bootDevice();
    const std::string resources = (cache / "Resources").string() + "/";

    // The splash: its picture, read through the host's asset reader, fills the surface at three
    // quarters of its height, with "Loading..." in white along the bottom.
    ASSERT_TRUE(waitFor([] { return framesDrawn() > 10; }, 20));
    const Frame splash = grabFrame();
    ASSERT_FALSE(splash.empty());
    keepFrame(splash, "1-splash");
    const std::string reads = takeAssetReads();
    EXPECT_TRUE(contains(reads, "splash_screen_android.png")) << "asset reads: " << reads;
    EXPECT_TRUE(contains(reads, "fonts/LiberationSans-Regular.ttf")) << "asset reads: " << reads;
    {
        engine::Image picture;
        const auto bytes = readFile(fs::path(ANDROID_ASSETS_DIR) / "splash_screen_android.png");
        ASSERT_TRUE(engine::decodeImage(bytes.data(), bytes.size(), picture));
        int same = 0, all = 0;
        for (int y = 40; y < kHeight - 80; y += 37)
            for (int x = 20; x < kWidth; x += 29, ++all) {
                const int row = int(float(picture.height / 2) + (float(y) + 0.5f - float(kHeight / 2)) / 0.75f);
                same += near(splash.at(x, y), &picture.rgba[(size_t(row) * picture.width + x) * 4], 24);
            }
        EXPECT_GT(same, all * 9 / 10) << same << " of " << all << " points show the splash picture";
        int caption = 0, minX = kWidth, maxX = 0;
        for (int y = kHeight - 60; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const uint8_t* p = splash.at(x, y);
                const int row = int(float(picture.height / 2) + (float(y) + 0.5f - float(kHeight / 2)) / 0.75f);
                const uint8_t* under = &picture.rgba[(size_t(std::min(row, picture.height - 1)) * picture.width + x) * 4];
                if (p[0] > 235 && p[1] > 235 && p[2] > 235 && !near(p, under, 30)) {
                    ++caption;
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                }
            }
        EXPECT_GT(caption, 400) << "no white caption along the bottom";
        EXPECT_NEAR((minX + maxX) / 2.0, kWidth / 2.0, 30.0) << "caption not centred: " << minX << ".." << maxX;
        EXPECT_GT(maxX - minX, 120);
        EXPECT_LT(maxX - minX, 300);
    }

    // 1.5 s in, the game asks the host to unpack; the host unpacks into its cache folder, the main
    // menu comes (analytics hears its screen name) and its music plays from the unpacked files,
    // opened off the game's GL thread.
    ASSERT_TRUE(waitFor([&] { return contains(analytics(), "screen_name=Tovanelle : MainScreen"); }, 60))
        << analyticsLog << jvm::callString(kDevice, "takeLog");
    EXPECT_TRUE(fs::is_regular_file(cache / ".unpacked"));
    ASSERT_TRUE(
        waitFor([&] { return contains(heard(), "music " + resources + "Music_HBD.mp3 loop=true volume=1.0,1.0"); }, 10))
        << heard() << "\n"
        << speakerCalls();
    EXPECT_FALSE(contains(speakerCalls(), "prepare (blocking")) << "a track opened on the game's thread: " << speakerLog;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const Frame menu = grabFrame();
    ASSERT_FALSE(menu.empty());
    keepFrame(menu, "2-main-menu");
    EXPECT_LT(sameShare(menu, splash), 0.5) << "the main menu does not show";

    // A finger on play: the click is heard and the cake selection comes, with its own music.
    tap(174, 757);
    ASSERT_TRUE(waitFor([&] { return contains(analytics(), "screen_name=Tovanelle : CakeSelection"); }, 20))
        << analyticsLog;
    // The click's sound loads the first time it is asked for and plays once loaded.
    ASSERT_TRUE(waitFor(
        [&] {
            return contains(speakerCalls(),
                            "SoundPool.play " + resources + "btn.mp3 left=1.0 right=1.0 loop=0 rate=1.0");
        },
        5))
        << speakerLog;
    ASSERT_TRUE(waitFor([&] { return contains(heard(), "music " + resources + "Level Screen.mp3 loop=true"); }, 10))
        << heard();
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const Frame selection = grabFrame();
    keepFrame(selection, "3-cake-selection");
    EXPECT_LT(sameShare(selection, menu), 0.5) << "the cake selection does not show";

    // The toolbar's switches reach the players as volumes; every sound is still played.
    tap(52, 45); // settings: the toolbar fans out
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(waitUntilStill(0, 100)) << "the toolbar does not come to rest";
    const size_t clicksBefore = countOf(speakerCalls(), "SoundPool.play " + resources + "btn.mp3");
    tap(150, 45); // music off
    ASSERT_TRUE(waitFor([&] { return contains(speakerCalls(), ".setVolume 0.0 0.0"); }, 5)) << speakerLog;
    EXPECT_FALSE(contains(heard(), "Level Screen.mp3")) << heard();
    tap(235, 45); // sound off: the click of this very press is still heard
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    tap(150, 45); // music on: its click is silent
    ASSERT_TRUE(waitFor([&] { return contains(speakerCalls(), "btn.mp3 left=0.0 right=0.0"); }, 5)) << speakerLog;
    tap(235, 45);
    ASSERT_TRUE(waitFor(
        [&] { return contains(heard(), "music " + resources + "Level Screen.mp3 loop=true volume=1.0,1.0"); }, 5))
        << heard();
    EXPECT_TRUE(waitFor(
        [&] { return countOf(speakerCalls(), "SoundPool.play " + resources + "btn.mp3") - clicksBefore == 4; }, 5))
        << "a switch press was not handed to the speaker: " << speakerLog;

    // Save from the toolbar: the game writes "my_image.jpg" into the files folder, and the host copies
    // it, complete, into the gallery.
    tap(512.5f, 45);
    fs::path copy;
    ASSERT_TRUE(waitFor(
        [&] {
            std::error_code ec;
            for (const auto& entry : fs::recursive_directory_iterator(gallery, ec))
                if (entry.path().extension() == ".jpg") copy = entry.path();
            return !copy.empty() && fs::file_size(copy) == fs::file_size(files / "my_image.jpg");
        },
        20))
        << "nothing reached the gallery";
    EXPECT_EQ(copy.parent_path(), gallery / "Pictures/Tovanelle");
    EXPECT_EQ(jvm::callString(kDevice, "dialogs"), "");
    {
        engine::Image inGallery;
        const auto copied = readFile(copy);
        ASSERT_TRUE(engine::decodeImage(copied.data(), copied.size(), inGallery))
            << "the gallery's copy does not decode";
        EXPECT_EQ(inGallery.width, kWidth);
        EXPECT_EQ(inGallery.height, kHeight);
    }
    {
        engine::Image saved;
        const auto bytes = readFile(files / "my_image.jpg");
        ASSERT_TRUE(engine::decodeImage(bytes.data(), bytes.size(), saved)) << "no picture in the files folder";
        EXPECT_EQ(saved.width, kWidth);
        EXPECT_EQ(saved.height, kHeight);
        // Nothing of the game's landed outside the app's files folder.
        for (const auto& entry : fs::recursive_directory_iterator(root))
            if (entry.is_regular_file() && entry.path().parent_path() != files &&
                entry.path().string().rfind(cache.string(), 0) != 0 &&
                entry.path().string().rfind(gallery.string(), 0) != 0)
                ADD_FAILURE() << "the game wrote " << entry.path() << " outside the app's folders";
        EXPECT_TRUE(fs::exists(files / "settings.json"));
    }

    // Home: the music stops and the game draws nothing new, even when the system asks for a frame;
    // coming back brings both back.
    jvm::callStatic(kDevice, "home", "()V");
    ASSERT_TRUE(waitFor([&] { return heard() == "silence"; }, 5)) << heard();
    const long long framesAtPause = framesDrawn();
    jvalue frames = jvm::integer(1);
    const Frame pausedFirst{jvm::callBytes(kDevice, "drawWhilePaused", "(I)[B", &frames)};
    frames = jvm::integer(60);
    const Frame pausedLast{jvm::callBytes(kDevice, "drawWhilePaused", "(I)[B", &frames)};
    ASSERT_FALSE(pausedLast.empty());
    keepFrame(pausedLast, "4-paused");
    EXPECT_EQ(pausedFirst.rgba, pausedLast.rgba) << "the game moved on while paused";
    EXPECT_EQ(framesDrawn(), framesAtPause);
    jvm::callStatic(kDevice, "returnToApp", "()V");
    ASSERT_TRUE(waitFor([&] { return contains(heard(), "music " + resources + "Level Screen.mp3 loop=true"); }, 5))
        << heard();
    ASSERT_TRUE(waitFor([&] { return framesDrawn() > framesAtPause + 30; }, 10));
    EXPECT_EQ(jvm::callString(kDevice, "crashes"), "");
}

// ---- The activity made again, the game going on ----------------------------------------------------

// The cake selection, up and still, from a fresh start (the main menu's sparkles never rest).
void AndroidDevice_bootToSelection(const std::function<std::string()>& analytics) {
    ASSERT_TRUE(waitFor([&] { return contains(analytics(), "screen_name=Tovanelle : MainScreen"); }, 60));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    tap(174, 757);
    ASSERT_TRUE(waitFor([&] { return contains(analytics(), "screen_name=Tovanelle : CakeSelection"); }, 20));
    ASSERT_TRUE(waitUntilStill(0, kHeight)) << "the cake selection does not come to rest";
}

// After the activity is made again (re-created, or finished and launched anew), the new surface
// shows what the old one did, one game goes on in it, and it answers the next touch.
void expectTheGameGoesOn(const Frame& before, const std::function<std::string()>& analytics, const char* name) {
    ASSERT_TRUE(waitFor([] { return jvm::callStatic(kDevice, "contextsMade", "()I").i == 2; }, 10))
        << "no new context for the new surface";
    ASSERT_TRUE(waitUntilStill(0, kHeight)) << name << ": the new surface does not come to rest";
    const Frame after = grabFrame();
    ASSERT_FALSE(after.empty());
    keepFrame(after, std::string(name) + "-after");
    EXPECT_GT(sameShare(after, before), 0.97) << name << ": the frame after is not the frame before";
    // One game: nothing started again (no new screen view, no second unpack).
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_FALSE(contains(analytics(), "screen_name=")) << analytics();
    // The toolbar answers a touch: it fans out.
    tap(52, 45);
    ASSERT_TRUE(waitUntilStill(0, 100));
    const Frame fanned = grabFrame();
    keepFrame(fanned, std::string(name) + "-toolbar");
    int changed = 0;
    for (int y = 10; y < 90; y += 4)
        for (int x = 100; x < 700; x += 8) changed += !near(fanned.at(x, y), after.at(x, y), 24);
    EXPECT_GT(changed, 100) << name << ": the game does not answer a touch on its new surface";
    EXPECT_EQ(jvm::callString(kDevice, "crashes"), "");
}

// A new activity brings a new surface and GL context; the library makes the game's graphics again in
// it (Director::recreateGraphics from the Android platform's second onSurfaceCreated).
TEST_F(AndroidDevice, ARecreatedActivityGoesOnWhereTheGameWas) {
    bootDevice();
    AndroidDevice_bootToSelection([&] { return analytics(); });
    if (HasFatalFailure()) return;
    const Frame before = grabFrame();
    keepFrame(before, "recreated-before");
    analyticsLog.clear();
    // A change no manifest can take (another resource overlay) re-creates the activity.
    jvalue change = jvm::text("assetsPaths");
    jvm::callStatic(kDevice, "configurationChange", "(Ljava/lang/String;)V", &change);
    expectTheGameGoesOn(
        before, [&] { return analytics(); }, "recreated");
}

// The activity finished while the process lives on (Back on Android 10 and 11 without the host's
// handling, or the system finishing a task in the background): the next launch makes a new
// activity, which finds the game where it was.
TEST_F(AndroidDevice, AFinishedActivityLaunchedAgainGoesOnWhereTheGameWas) {
    bootDevice();
    AndroidDevice_bootToSelection([&] { return analytics(); });
    if (HasFatalFailure()) return;
    const Frame before = grabFrame();
    keepFrame(before, "relaunched-before");
    analyticsLog.clear();
    jvm::callStatic(kDevice, "finishActivity", "()V");
    EXPECT_EQ(jvm::callString(kDevice, "activityState"), "none");
    jvm::callStatic(kDevice, "launchFromIcon", "()V");
    expectTheGameGoesOn(
        before, [&] { return analytics(); }, "relaunched");
}

// Back sends the game to the background, quiet, and the launcher icon brings it back as it was: the
// same activity, the same GL context, the cake where it was.
TEST_F(AndroidDevice, BackThenANewLaunchGoesOnWhereTheGameWas) {
    bootDevice();
    AndroidDevice_bootToSelection([&] { return analytics(); });
    if (HasFatalFailure()) return;
    const Frame before = grabFrame();
    keepFrame(before, "back-before");
    analyticsLog.clear();
    jvm::callStatic(kDevice, "back", "()V");
    EXPECT_EQ(jvm::callString(kDevice, "activityState"), "stopped");
    ASSERT_TRUE(waitFor([] { return heard() == "silence"; }, 5)) << heard();
    jvm::callStatic(kDevice, "launchFromIcon", "()V");
    ASSERT_TRUE(waitUntilStill(0, kHeight));
    const Frame after = grabFrame();
    keepFrame(after, "back-after");
    EXPECT_GT(sameShare(after, before), 0.97) << "the frame after Back and a launch is not the frame before";
    EXPECT_EQ(jvm::callStatic(kDevice, "contextsMade", "()I").i, 1);
    ASSERT_TRUE(waitFor([] { return contains(heard(), "Level Screen.mp3"); }, 5)) << heard();
    EXPECT_FALSE(contains(analytics(), "screen_name=")) << "the game started again: " << analytics();
    tap(52, 45);
    ASSERT_TRUE(waitUntilStill(0, 100));
    const Frame fanned = grabFrame();
    int changed = 0;
    for (int y = 10; y < 90; y += 4)
        for (int x = 100; x < 700; x += 8) changed += !near(fanned.at(x, y), after.at(x, y), 24);
    EXPECT_GT(changed, 100) << "the game does not answer a touch after coming back";
}

} // namespace

namespace {

double meanBrightness(const Frame& frame) {
    double sum = 0.0;
    for (size_t i = 0; i < frame.rgba.size(); i += 4)
        sum += (frame.rgba[i] + frame.rgba[i + 1] + frame.rgba[i + 2]) / 3.0;
    return frame.rgba.empty() ? 0.0 : sum / double(frame.rgba.size() / 4);
}

// The context goes as a device lets it go: the driver loses it, the surface's GL thread releases it
// and makes a new one, and calls onSurfaceCreated and onSurfaceChanged again. Then the frame the
// player sees is compared with the one just before.
// With `paused`, as the system does it to an app in the background: Home first (the game hears of
// it, its music stops), the context lost and made again while hidden, then back to the app.
void loseContextAndCompare(const std::string& scene, bool paused = false) {
    SCOPED_TRACE(scene);
    const Frame before = grabFrame();
    ASSERT_FALSE(before.empty());
    const int contexts = jvm::callStatic(kDevice, "contextsMade", "()I").i;
    if (paused) {
        jvm::callStatic(kDevice, "home", "()V");
        ASSERT_TRUE(waitFor([] { return heard() == "silence"; }, 5)) << heard();
    }
    jvm::callStatic(kDevice, "loseContext", "()V");
    if (paused) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        jvm::callStatic(kDevice, "returnToApp", "()V");
    }
    ASSERT_TRUE(waitFor([&] { return jvm::callStatic(kDevice, "contextsMade", "()I").i == contexts + 1; }, 20))
        << "no new EGL context";
    const long long drawn = framesDrawn();
    ASSERT_TRUE(waitFor([&] { return framesDrawn() > drawn + 5; }, 20));
    const Frame after = grabFrame();
    ASSERT_FALSE(after.empty());
    keepFrame(before, "loss-" + scene + "-before");
    keepFrame(after, "loss-" + scene + "-after");
    const double b = meanBrightness(before), a = meanBrightness(after);
    EXPECT_GT(b, 20.0) << "the scene was dark before the loss";
    EXPECT_NEAR(a, b, 4.0) << "mean brightness " << b << " before the loss, " << a << " after";
    EXPECT_GT(sameShare(before, after), 0.95) << "the scene does not look the same after the loss";
}

TEST_F(AndroidDevice, TheContextLostInEverySceneComesBackTheSame) {
    bootDevice();
    ASSERT_TRUE(waitFor([] { return framesDrawn() > 10; }, 20));
    loseContextAndCompare("splash");

    ASSERT_TRUE(waitFor([&] { return contains(analytics(), "screen_name=Tovanelle : MainScreen"); }, 60))
        << analyticsLog;
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    loseContextAndCompare("main-menu");

    tap(174, 757); // play
    ASSERT_TRUE(waitFor([&] { return contains(analytics(), "screen_name=Tovanelle : CakeSelection"); }, 20))
        << analyticsLog;
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    loseContextAndCompare("cake-selection");
    loseContextAndCompare("cake-selection-paused", true);

    tap(386, 340); // the princess cake
    ASSERT_TRUE(waitFor([&] { return contains(analytics(), "screen_name=Tovanelle : CakeMaking"); }, 20))
        << analyticsLog;
    // The gas on (the pan comes up with the tool's sound): the kitchen in mid-step. The knob takes the
    // finger once the kitchen has come in.
    ASSERT_TRUE(waitFor(
        [&] {
            if (contains(speakerCalls(), "Tool Entry.mp3")) return true;
            tap(385, 474);
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            return false;
        },
        30))
        << speakerLog;
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    loseContextAndCompare("kitchen");
}

// ---- A whole cake, played by the game itself -----------------------------------------------------

// The library plays cake 1 by itself (its autoplay, asked for through the process's environment) from
// the splash to the saved picture. With `holdAtScenes` it holds still at each later scene of the cake
// and waits for the test, which loses the context there.
void askForAutoplay(bool holdAtScenes) {
    ::setenv("TOVANELLE_AUTOPLAY", "1", 1);
    ::setenv("TOVANELLE_AUTOPLAY_HOLD", holdAtScenes ? "1" : "0", 1);
}

// What the autoplay says, in files of the app's files folder.
bool saidSo(const fs::path& files, const std::string& name) {
    std::error_code ec;
    return fs::exists(files / name, ec);
}
std::string said(const fs::path& files, const std::string& name) {
    const std::vector<uint8_t> text = readFile(files / name);
    return std::string(text.begin(), text.end());
}

std::vector<uint8_t> waitForTheSavedCake(const fs::path& files) {
    // A cake takes a few thousand frames of software GL; generous under load.
    EXPECT_TRUE(waitFor([&] { return saidSo(files, "autoplay-finished"); }, 300)) << "the cake did not finish";
    EXPECT_EQ(said(files, "autoplay-finished"), "saved");
    return readFile(files / "my_cake.png");
}

// The kitchen in mid-step, the oven in mid-bake, the cream table after the cream with decoratives on,
// the sticker table with a tag and cake ready: the context lost in each looks the same after, and the
// cake then plays on to the same picture as a cake played without a loss.
TEST_F(AndroidDevice, TheContextLostInEveryLaterSceneOfACakeLeavesTheSameCake) {
    // The same cake without a loss, in a process of its own (the library's game lives as long as its
    // process): this test run again with ANDROID_SUITE_CAKE_OUT set plays it and leaves its my_cake.png
    // there.
    if (const char* out = std::getenv("ANDROID_SUITE_CAKE_OUT")) {
        askForAutoplay(false);
        bootDevice();
        const std::vector<uint8_t> cake = waitForTheSavedCake(files);
        ASSERT_FALSE(cake.empty()) << "no my_cake.png in the files folder";
        std::ofstream(out, std::ios::binary)
            .write(reinterpret_cast<const char*>(cake.data()), std::streamsize(cake.size()));
        EXPECT_EQ(jvm::callString(kDevice, "crashes"), "");
        return;
    }
    // The cake without a loss plays beside this one.
    const fs::path plainCake = root / "plain-my_cake.png";
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string filter = "--gtest_filter=AndroidDevice.TheContextLostInEveryLaterSceneOfACakeLeavesTheSameCake";
    std::string envOut = "ANDROID_SUITE_CAKE_OUT=" + plainCake.string();
    std::vector<char*> env{envOut.data()};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "ANDROID_SUITE_CAKE_OUT=", 23) != 0) env.push_back(*e);
    env.push_back(nullptr);
    char* const argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>(filter.c_str()), nullptr};
    const pid_t plain = ::fork();
    ASSERT_GE(plain, 0);
    if (plain == 0) {
        ::execve(self.c_str(), argv, env.data());
        ::_exit(127);
    }
    // Should this test stop early, the run it started does not play on.
    struct Reaper {
        pid_t pid;
        ~Reaper() {
            if (pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        }
    } reaper{plain};

    askForAutoplay(true);
    bootDevice();
    for (const std::string scene : {"kitchen", "oven", "cream-table", "sticker-table", "cake-ready"}) {
        ASSERT_TRUE(waitFor([&] { return saidSo(files, "autoplay-holding-" + scene); }, 240))
            << "the autoplay did not reach the " << scene;
        const long long drawn = framesDrawn();
        ASSERT_TRUE(waitFor([&] { return framesDrawn() > drawn + 3; }, 20));
        const Frame before = grabFrame();
        loseContextAndCompare(scene);
        if (HasFatalFailure()) return;
        // Time stands at the hold: the whole frame is the same, pixel for pixel (within the
        // software rasteriser's rounding), a label or a small picture not made again included.
        const Frame after = grabFrame();
        ASSERT_FALSE(before.empty() || after.empty());
        int differing = 0;
        for (size_t i = 0; i + 3 < before.rgba.size(); i += 4) differing += !near(&before.rgba[i], &after.rgba[i], 8);
        EXPECT_LT(differing, 50) << scene << ": " << differing << " pixels differ after the loss";
        std::ofstream(files / ("autoplay-go-" + scene)).put('\n');
    }
    const std::vector<uint8_t> lostCake = waitForTheSavedCake(files);
    EXPECT_EQ(jvm::callString(kDevice, "crashes"), "");

    int status = 0;
    ASSERT_EQ(::waitpid(plain, &status, 0), plain);
    reaper.pid = 0;
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the cake without a loss did not play through";
    const std::vector<uint8_t> plainBytes = readFile(plainCake);
    engine::Image a, b;
    ASSERT_TRUE(engine::decodeImage(plainBytes.data(), plainBytes.size(), a)) << "no cake from the run without a loss";
    ASSERT_TRUE(engine::decodeImage(lostCake.data(), lostCake.size(), b)) << "no cake from the run with the losses";
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    int differing = 0;
    for (size_t i = 0; i + 3 < a.rgba.size(); i += 4)
        for (int c = 0; c < 4; ++c)
            if (std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])) > 8) {
                ++differing;
                break;
            }
    EXPECT_EQ(differing, 0) << "my_cake.png differs from the cake played without a loss (" << a.width << " x "
                            << a.height << ")";
}

// Mean brightness of the top-left corner, which the gate's dimmed backdrop covers and its card does not.
double cornerBrightness(const Frame& frame) {
    double sum = 0.0;
    int n = 0;
    for (int y = 0; y < 120; y += 4)
        for (int x = 0; x < 60; x += 4, ++n) {
            const uint8_t* p = frame.at(x, y);
            sum += (p[0] + p[1] + p[2]) / 3.0;
        }
    return sum / n;
}

// The grown-ups' gate on the phone: more games on the main menu brings the gate over the menu (the
// screen darkens around its card) and no other app is started; a tap beside the card closes it and the
// menu shows as it was, with nothing opened.
TEST_F(AndroidDevice, GrownUpsGateHoldsTheMoreGamesLink) {
    bootDevice();
    ASSERT_TRUE(waitFor([&] { return contains(analytics(), "screen_name=Tovanelle : MainScreen"); }, 60));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    jvm::callString(kDevice, "takeStarted");
    const Frame menu = grabFrame();
    ASSERT_FALSE(menu.empty());
    const double open = cornerBrightness(menu);
    tap(713, 40); // more games, top right
    ASSERT_TRUE(waitFor([&] { return cornerBrightness(grabFrame()) < open * 0.5; }, 10)) << "no gate over the menu";
    keepFrame(grabFrame(), "gate");
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_EQ(jvm::callString(kDevice, "takeStarted"), "") << "something left the game before the gate";
    tap(20, 1010); // beside the card
    ASSERT_TRUE(waitFor([&] { return cornerBrightness(grabFrame()) > open * 0.9; }, 10)) << "the gate did not close";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(jvm::callString(kDevice, "takeStarted"), "");
    EXPECT_GT(sameShare(grabFrame(), menu), 0.8) << "the menu is not as it was";
}

} // namespace
