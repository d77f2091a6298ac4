// The Android library in an embedded JVM, played as a device plays it. The library (libtovanelle.so,
// built for this machine from the sources the device build uses) is loaded by the host activity's
// stand-in exactly as AppActivity loads it; Java stand-ins of the host's classes (tests/android/java)
// give it a GL thread with an EGL context, the app package's assets, a files and a cache folder, the
// host's players and the host's jobs, and record what reaches them. The test sees only what a
// device's user or its host would: the pixels of the surface, the sounds handed to the players, the
// files in the app's folders and the calls the host gets.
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

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 768, kHeight = 1024;
const char* kSurface = "com/quorvane/engine/GameSurfaceView";
const char* kActivity = "com/quorvane/tovanelle/AppActivity";
const char* kAssets = "com/quorvane/engine/PackagedAssets";
const char* kPlayers = "com/quorvane/engine/AudioPlayers";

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
    jclass cls = env->FindClass("com/quorvane/engine/StandInEgl");
    ASSERT_NE(cls, nullptr);
    const JNINativeMethod methods[] = {
        {const_cast<char*>("makeCurrent"), const_cast<char*>("(II)Z"), reinterpret_cast<void*>(eglMakeCurrentNative)},
        {const_cast<char*>("readPixels"), const_cast<char*>("(II)[B"), reinterpret_cast<void*>(eglReadPixelsNative)},
        {const_cast<char*>("release"), const_cast<char*>("()V"), reinterpret_cast<void*>(eglReleaseNative)},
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
    Frame f{jvm::callBytes(kSurface, "grabFrame", "(J)[B", &timeout)};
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
std::string takeHostCalls() { return jvm::callString(kActivity, "takeCalls"); }
std::string takePlayerCalls() { return jvm::callString(kPlayers, "takeCalls"); }
std::string takeAssetReads() { return jvm::callString(kAssets, "takeReads"); }
std::string playersState() { return jvm::callString(kPlayers, "state"); }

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

void tap(float x, float y) {
    jvalue down[] = {jvm::integer(0), jvm::integer(0), jvm::real(x), jvm::real(y)};
    jvm::callStatic(kSurface, "queueTouch", "(IIFF)V", down);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    jvalue up[] = {jvm::integer(2), jvm::integer(0), jvm::real(x), jvm::real(y)};
    jvm::callStatic(kSurface, "queueTouch", "(IIFF)V", up);
}

class AndroidDevice : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/tovanelle-android-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        root = tmpl;
        files = root / "data/files";
        cache = root / "data/cache";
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
        options.extra = {"-Djava.awt.headless=true", "-Xmx256m"};
#ifdef ANDROID_SUITE_INTERPRETED
        options.extra.push_back("-Xint");
#endif
        JNIEnv* env = jvm::start(options);
        ASSERT_NE(env, nullptr) << "the JVM did not start";
        started = true;
        registerEglNatives(env);
    }
    void TearDown() override {
        if (started) jvm::callStatic(kSurface, "stop", "()V");
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    void bootDevice() {
        jvalue args[] = {jvm::text(ANDROID_ASSETS_DIR), jvm::text(files.string()), jvm::text(cache.string())};
        jvm::callStatic(kActivity, "create", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", args);
        jvalue size[] = {jvm::integer(kWidth), jvm::integer(kHeight)};
        ASSERT_TRUE(jvm::callStatic(kSurface, "start", "(II)Z", size).z) << "no EGL context for the surface";
    }

    // Host calls seen so far (they are taken from the stand-in as they come).
    const std::string& hostCalls() {
        hostLog += takeHostCalls() + "\n";
        return hostLog;
    }
    const std::string& playerCalls() {
        playerLog += takePlayerCalls() + "\n";
        return playerLog;
    }

    fs::path root, files, cache;
    bool started = false; // the JVM is up
    std::string hostLog, playerLog;
};

TEST_F(AndroidDevice, PlaysTheStartOfTheGameAsADeviceWould) {
    bootDevice();
    const std::string resources = (cache / "Resources").string() + "/";

    // The splash: its picture, read through the host's asset reader, fills the surface at three
    // quarters of its height, with "Loading..." in white along the bottom.
    ASSERT_TRUE(waitFor([] { return jvm::callStatic(kSurface, "framesDrawn", "()J").j > 10; }, 20));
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

    // 1.5 s in, the game asks the host to unpack, on its GL thread; the host unpacks on a thread of
    // its own and reports from there; the main menu comes and plays its music through the host's
    // players, from the unpacked files.
    ASSERT_TRUE(waitFor([&] { return contains(hostCalls(), "nativeUnzipCallBack(true) from unpack-resources"); }, 60))
        << hostLog;
    EXPECT_TRUE(contains(hostLog, "unzipResources on GLThread")) << hostLog;
    EXPECT_TRUE(contains(hostLog, "getCashPath")) << hostLog;
    ASSERT_TRUE(waitFor([&] { return contains(hostCalls(), "analyticsSetScreen Tovanelle : MainScreen"); }, 20))
        << hostLog;
    ASSERT_TRUE(waitFor([&] { return contains(playerCalls(), "playMusic " + resources + "Music_HBD.mp3 loop=true"); }, 10))
        << playerLog;
    EXPECT_TRUE(contains(playersState(), "music " + resources + "Music_HBD.mp3 loop=true")) << playersState();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const Frame menu = grabFrame();
    ASSERT_FALSE(menu.empty());
    keepFrame(menu, "2-main-menu");
    EXPECT_LT(sameShare(menu, splash), 0.5) << "the main menu does not show";

    // A finger on play: the click is heard and the cake selection comes, with its own music.
    tap(174, 757);
    ASSERT_TRUE(waitFor([&] { return contains(hostCalls(), "analyticsSetScreen Tovanelle : CakeSelection"); }, 20))
        << hostLog;
    EXPECT_TRUE(contains(playerCalls(), "playEffect " + resources + "btn.mp3 loop=false pitch=1.0 pan=0.0 gain=1.0 -> "))
        << playerLog;
    ASSERT_TRUE(
        waitFor([&] { return contains(playerCalls(), "playMusic " + resources + "Level Screen.mp3 loop=true"); }, 10))
        << playerLog;
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const Frame selection = grabFrame();
    keepFrame(selection, "3-cake-selection");
    EXPECT_LT(sameShare(selection, menu), 0.5) << "the cake selection does not show";

    // The toolbar's switches reach the players as volumes; every sound is still played.
    tap(52, 45); // settings: the toolbar fans out
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(waitUntilStill(0, 100)) << "the toolbar does not come to rest";
    const size_t clicksBefore = countOf(playerCalls(), "btn.mp3");
    tap(150, 45); // music off
    ASSERT_TRUE(waitFor([&] { return contains(playerCalls(), "setMusicVolume 0.0"); }, 5)) << playerLog;
    EXPECT_TRUE(contains(playersState(), "music " + resources + "Level Screen.mp3 loop=true volume=0.0"))
        << playersState();
    tap(235, 45); // sound off: the click of this very press is still handed to the players
    ASSERT_TRUE(waitFor([&] { return contains(playerCalls(), "setEffectsVolume 0.0"); }, 5)) << playerLog;
    tap(150, 45);
    tap(235, 45);
    ASSERT_TRUE(waitFor(
        [&] { return contains(playersState(), "volume=1.0 effects") && contains(playersState(), "effectsVolume=1.0"); },
        5))
        << playersState();
    EXPECT_EQ(countOf(playerCalls(), "btn.mp3") - clicksBefore, 4u) << "a switch press was not heard";

    // Save from the toolbar: save writes "my_image.jpg" into the files folder, and the host finds it
    // there, complete, when it is asked to save it.
    tap(512.5f, 45);
    ASSERT_TRUE(waitFor([&] { return contains(hostCalls(), "saveImageToLibrary"); }, 20)) << hostLog;
    EXPECT_TRUE(contains(hostLog, "saveImageToLibrary 768x1024")) << hostLog;
    EXPECT_FALSE(contains(hostLog, "showMessageBox")) << hostLog;
    {
        engine::Image saved;
        const auto bytes = readFile(files / "my_image.jpg");
        ASSERT_TRUE(engine::decodeImage(bytes.data(), bytes.size(), saved)) << "no picture in the files folder";
        EXPECT_EQ(saved.width, kWidth);
        EXPECT_EQ(saved.height, kHeight);
        // Nothing of the game's landed outside the app's files folder.
        for (const auto& entry : fs::recursive_directory_iterator(root))
            if (entry.is_regular_file() && entry.path().parent_path() != files &&
                entry.path().string().rfind(cache.string(), 0) != 0)
                ADD_FAILURE() << "the game wrote " << entry.path() << " outside the app's folders";
        EXPECT_TRUE(fs::exists(files / "settings.json"));
    }

    // Pause: the music stops and the game draws nothing new, even when the system asks for a
    // frame; resume brings both back.
    playerCalls();
    jvm::callStatic(kSurface, "onPause", "()V");
    ASSERT_TRUE(waitFor([&] { return contains(playerCalls(), "pauseAll"); }, 5)) << playerLog;
    EXPECT_TRUE(contains(playersState(), "no music")) << playersState();
    const long long framesAtPause = jvm::callStatic(kSurface, "framesDrawn", "()J").j;
    jvalue frames = jvm::integer(1);
    const Frame pausedFirst{jvm::callBytes(kSurface, "drawWhilePaused", "(I)[B", &frames)};
    frames = jvm::integer(60);
    const Frame pausedLast{jvm::callBytes(kSurface, "drawWhilePaused", "(I)[B", &frames)};
    ASSERT_FALSE(pausedLast.empty());
    keepFrame(pausedLast, "4-paused");
    EXPECT_EQ(pausedFirst.rgba, pausedLast.rgba) << "the game moved on while paused";
    EXPECT_EQ(jvm::callStatic(kSurface, "framesDrawn", "()J").j, framesAtPause);
    jvm::callStatic(kSurface, "onResume", "()V");
    ASSERT_TRUE(waitFor([&] { return contains(playerCalls(), "resumeAll"); }, 5)) << playerLog;
    EXPECT_TRUE(contains(playersState(), "music " + resources + "Level Screen.mp3 loop=true")) << playersState();
    ASSERT_TRUE(waitFor([&] { return jvm::callStatic(kSurface, "framesDrawn", "()J").j > framesAtPause + 30; }, 10));
}

} // namespace

namespace {

double meanBrightness(const Frame& frame) {
    double sum = 0.0;
    for (size_t i = 0; i < frame.rgba.size(); i += 4) sum += (frame.rgba[i] + frame.rgba[i + 1] + frame.rgba[i + 2]) / 3.0;
    return frame.rgba.empty() ? 0.0 : sum / double(frame.rgba.size() / 4);
}

// The context goes as a device lets it go: the surface's GL thread ends and releases its EGL context,
// a new thread makes a new one and calls onSurfaceCreated and onSurfaceChanged again. Then the frame
// the player sees is compared with the one just before.
// With `paused`, as an activity re-created by the system does it: paused first, the new context made
// while paused, then resumed.
void loseContextAndCompare(const std::string& scene, bool paused = false) {
    SCOPED_TRACE(scene);
    const Frame before = grabFrame();
    ASSERT_FALSE(before.empty());
    if (paused) {
        jvm::callStatic(kSurface, "onPause", "()V");
        // The game has heard of it (its music paused) before the surface goes.
        ASSERT_TRUE(waitFor([] { return contains(takePlayerCalls(), "pauseAll"); }, 5));
    }
    jvm::callStatic(kSurface, "stop", "()V");
    jvalue size[] = {jvm::integer(kWidth), jvm::integer(kHeight)};
    ASSERT_TRUE(jvm::callStatic(kSurface, "start", "(II)Z", size).z) << "no new EGL context";
    if (paused) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        jvm::callStatic(kSurface, "onResume", "()V");
    }
    const long long drawn = jvm::callStatic(kSurface, "framesDrawn", "()J").j;
    ASSERT_TRUE(waitFor([&] { return jvm::callStatic(kSurface, "framesDrawn", "()J").j > drawn + 5; }, 20));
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
    ASSERT_TRUE(waitFor([] { return jvm::callStatic(kSurface, "framesDrawn", "()J").j > 10; }, 20));
    loseContextAndCompare("splash");

    ASSERT_TRUE(waitFor([&] { return contains(hostCalls(), "analyticsSetScreen Tovanelle : MainScreen"); }, 60))
        << hostLog;
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    loseContextAndCompare("main-menu");

    tap(174, 757); // play
    ASSERT_TRUE(waitFor([&] { return contains(hostCalls(), "analyticsSetScreen Tovanelle : CakeSelection"); }, 20))
        << hostLog;
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    loseContextAndCompare("cake-selection");
    loseContextAndCompare("cake-selection-paused", true);

    tap(386, 340); // the princess cake
    ASSERT_TRUE(waitFor([&] { return contains(hostCalls(), "analyticsSetScreen Tovanelle : CakeMaking"); }, 20))
        << hostLog;
    // The gas on (the pan comes up with the tool's sound): the kitchen in mid-step. The knob takes the
    // finger once the kitchen has come in.
    ASSERT_TRUE(waitFor(
        [&] {
            if (contains(playerCalls(), "Tool Entry.mp3")) return true;
            tap(385, 474);
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            return false;
        },
        30))
        << playerLog;
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    loseContextAndCompare("kitchen");
}

} // namespace
