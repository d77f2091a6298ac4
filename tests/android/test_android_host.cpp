// The real Java host (host/android/src) on the SDK stand-ins, without the game: the renderer's and
// the activity's natives are bound to recording functions here (RegisterNatives replaces the
// library's), so what the host hands the game (touches, lifecycle calls, the unpack's outcome) is seen
// exactly, with the thread it came on. The library is still loaded by the activity, as on a device.
// What the player would see and hear comes from the stand-ins: the speaker, the dialogs, the apps
// started, the log.
#include "EmbeddedJvm.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* kDevice = "device/Device";
const char* kPlayers = "com/quorvane/engine/AudioPlayers";
const char* kActivity = "com/quorvane/tovanelle/AppActivity";
const char* kAssets = "com/quorvane/engine/PackagedAssets";

// ---- What reaches the game ------------------------------------------------------------------------
std::mutex g_mutex;
std::vector<std::string> g_game;
long long g_frames = 0;

std::string threadName(JNIEnv* env) {
    jclass thread = env->FindClass("java/lang/Thread");
    jobject current = env->CallStaticObjectMethod(
        thread, env->GetStaticMethodID(thread, "currentThread", "()Ljava/lang/Thread;"));
    if (env->ExceptionCheck()) return "?";
    auto name = static_cast<jstring>(
        env->CallObjectMethod(current, env->GetMethodID(thread, "getName", "()Ljava/lang/String;")));
    if (env->ExceptionCheck()) return "?";
    const char* chars = env->GetStringUTFChars(name, nullptr);
    std::string out = chars;
    env->ReleaseStringUTFChars(name, chars);
    env->DeleteLocalRef(name);
    env->DeleteLocalRef(current);
    env->DeleteLocalRef(thread);
    // "GLThread 3" -> "GLThread": which one is told by the lifecycle test itself.
    return out.rfind("GLThread", 0) == 0 ? "GLThread" : out;
}

void heard(JNIEnv* env, const std::string& call) {
    const std::string line = call + " on " + threadName(env);
    std::lock_guard<std::mutex> lock(g_mutex);
    g_game.push_back(line);
}

void JNICALL surfaceCreated(JNIEnv* env, jclass) { heard(env, "surfaceCreated"); }
void JNICALL init(JNIEnv* env, jclass, jint w, jint h) {
    heard(env, "init " + std::to_string(w) + "x" + std::to_string(h));
}
void JNICALL render(JNIEnv*, jclass) {
    std::lock_guard<std::mutex> lock(g_mutex);
    ++g_frames;
}
void JNICALL touch(JNIEnv* env, jclass, jint phase, jint id, jfloat x, jfloat y) {
    std::ostringstream s;
    s << "touch " << phase << " id=" << id << " " << x << "," << y;
    heard(env, s.str());
}
void JNICALL paused(JNIEnv* env, jclass) { heard(env, "pause"); }
void JNICALL resumed(JNIEnv* env, jclass) { heard(env, "resume"); }
void JNICALL trim(JNIEnv* env, jclass, jint level) { heard(env, "trimMemory " + std::to_string(level)); }
void JNICALL unzipped(JNIEnv* env, jclass, jboolean ok) {
    heard(env, std::string("unzipped ") + (ok ? "true" : "false"));
}
void JNICALL imageSaved(JNIEnv* env, jclass, jboolean ok) {
    heard(env, std::string("imageSaved ") + (ok ? "true" : "false"));
}

void forgetGameHeard() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_game.clear();
}

std::string gameHeard() {
    std::lock_guard<std::mutex> lock(g_mutex);
    std::string all;
    for (const auto& line : g_game) all += line + "\n";
    return all;
}

long long framesRendered() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_frames;
}

void bindRecordingNatives(JNIEnv* env) {
    jclass renderer = env->FindClass("com/quorvane/engine/GameRenderer");
    ASSERT_NE(renderer, nullptr);
    const JNINativeMethod rendererMethods[] = {
        {const_cast<char*>("nativeOnSurfaceCreated"), const_cast<char*>("()V"), reinterpret_cast<void*>(surfaceCreated)},
        {const_cast<char*>("nativeInit"), const_cast<char*>("(II)V"), reinterpret_cast<void*>(init)},
        {const_cast<char*>("nativeRender"), const_cast<char*>("()V"), reinterpret_cast<void*>(render)},
        {const_cast<char*>("nativeTouch"), const_cast<char*>("(IIFF)V"), reinterpret_cast<void*>(touch)},
        {const_cast<char*>("nativeOnPause"), const_cast<char*>("()V"), reinterpret_cast<void*>(paused)},
        {const_cast<char*>("nativeOnResume"), const_cast<char*>("()V"), reinterpret_cast<void*>(resumed)},
        {const_cast<char*>("nativeOnTrimMemory"), const_cast<char*>("(I)V"), reinterpret_cast<void*>(trim)},
    };
    ASSERT_EQ(env->RegisterNatives(renderer, rendererMethods, 7), 0);
    env->DeleteLocalRef(renderer);
}

// The activity's natives can only be rebound once its class is loaded, which loads the library.
void bindActivityNatives(JNIEnv* env) {
    jclass activity = env->FindClass(kActivity);
    ASSERT_NE(activity, nullptr);
    const JNINativeMethod methods[] = {
        {const_cast<char*>("nativeUnzipCallBack"), const_cast<char*>("(Z)V"), reinterpret_cast<void*>(unzipped)},
        {const_cast<char*>("nativeImageDownloaded"), const_cast<char*>("(Z)V"), reinterpret_cast<void*>(imageSaved)},
    };
    ASSERT_EQ(env->RegisterNatives(activity, methods, 2), 0);
    env->DeleteLocalRef(activity);
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

size_t countOf(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

bool waitFor(const std::function<bool()>& done, double seconds = 10) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

std::string device(const char* method) { return jvm::callString(kDevice, method); }

class AndroidHost : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/tovanelle-host-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        root = tmpl;
        files = root / "data/files";
        cache = root / "data/cache";
        jvm::Options options;
        options.classPath = std::string(ANDROID_CLASSES_DIR) + ":" + ZIP4J_JAR;
        options.libraryPath = ANDROID_LIBRARY_DIR;
        options.extra = {"-Djava.awt.headless=true", "-Xmx256m", "-Dstandin.egl=none",
                         std::string("-Dstandin.manifest=") + ANDROID_MANIFEST};
        JNIEnv* env = jvm::start(options);
        ASSERT_NE(env, nullptr) << "the JVM did not start";
        bindRecordingNatives(env);
        if (HasFatalFailure()) return;
        jvalue args[] = {jvm::text(ANDROID_ASSETS_DIR), jvm::text(files.string()), jvm::text(cache.string()),
                         jvm::text((root / "gallery").string())};
        jvm::callStatic(kDevice, "install",
                        "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", args);
    }
    void TearDown() override {
        jvm::callStatic(kDevice, "shutdown", "()V");
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    void launch() {
        jvalue size[] = {jvm::integer(768), jvm::integer(1024)};
        jvm::callStatic(kDevice, "launch", "(II)V", size);
        bindActivityNatives(jvm::env());
        ASSERT_TRUE(waitFor([] { return framesRendered() > 3; })) << gameHeard();
    }

    fs::path root, files, cache;
};

void touches(int action, int index, std::vector<int> ids, std::vector<float> xs, std::vector<float> ys) {
    JNIEnv* env = jvm::env();
    jintArray jIds = env->NewIntArray(jsize(ids.size()));
    env->SetIntArrayRegion(jIds, 0, jsize(ids.size()), ids.data());
    jfloatArray jXs = env->NewFloatArray(jsize(xs.size())), jYs = env->NewFloatArray(jsize(ys.size()));
    env->SetFloatArrayRegion(jXs, 0, jsize(xs.size()), xs.data());
    env->SetFloatArrayRegion(jYs, 0, jsize(ys.size()), ys.data());
    jvalue args[5];
    args[0] = jvm::integer(action);
    args[1] = jvm::integer(index);
    args[2].l = jIds;
    args[3].l = jXs;
    args[4].l = jYs;
    jvm::callStatic(kDevice, "touches", "(II[I[F[F)V", args);
}

// ---- The surface: touches and the activity's life ---------------------------------------------------

TEST_F(AndroidHost, EveryFingerOfATouchReachesTheGameOnItsGlThread) {
    launch();
    enum { DOWN = 0, UP = 1, MOVE = 2, CANCEL = 3, POINTER_DOWN = 5, POINTER_UP = 6 };
    touches(DOWN, 0, {4}, {100, 0}, {200, 0});
    touches(POINTER_DOWN, 1, {4, 9}, {100, 300}, {200, 400});
    touches(MOVE, 0, {4, 9}, {110, 310}, {220, 420});
    touches(POINTER_UP, 0, {4, 9}, {111, 311}, {221, 421});
    touches(MOVE, 0, {9}, {320}, {430});
    touches(UP, 0, {9}, {321}, {431});
    touches(DOWN, 0, {2}, {5}, {6});
    touches(CANCEL, 0, {2}, {7}, {8});
    const std::string expected = "touch 0 id=4 100,200 on GLThread\n"
                                 "touch 0 id=9 300,400 on GLThread\n"
                                 "touch 1 id=4 110,220 on GLThread\n"
                                 "touch 1 id=9 310,420 on GLThread\n"
                                 "touch 2 id=4 111,221 on GLThread\n"
                                 "touch 1 id=9 320,430 on GLThread\n"
                                 "touch 2 id=9 321,431 on GLThread\n"
                                 "touch 0 id=2 5,6 on GLThread\n"
                                 "touch 3 id=2 7,8 on GLThread\n";
    ASSERT_TRUE(waitFor([&] { return countOf(gameHeard(), "touch ") >= 9; })) << gameHeard();
    std::string touchesHeard;
    std::istringstream lines(gameHeard());
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("touch ", 0) == 0) touchesHeard += line + "\n";
    EXPECT_EQ(touchesHeard, expected);
    EXPECT_EQ(device("crashes"), "");
}

TEST_F(AndroidHost, HomeBackAndLowMemoryReachTheGameAndKeepItsContext) {
    launch();
    // The activity's resume reaches the GL thread before its first context does, as on a device.
    EXPECT_EQ(gameHeard(), "resume on GLThread\nsurfaceCreated on GLThread\ninit 768x1024 on GLThread\n");
    forgetGameHeard();
    auto frames = framesRendered();

    // Home: the game hears of it on its GL thread, and no frame is drawn in the background.
    jvm::callStatic(kDevice, "home", "()V");
    ASSERT_TRUE(waitFor([] { return contains(gameHeard(), "pause on GLThread"); })) << gameHeard();
    frames = framesRendered();
    // The wait is what is checked: 0.2 s in the background, in which no frame may be drawn.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_LE(framesRendered(), frames + 1) << "frames drawn in the background";
    jvm::callStatic(kDevice, "returnToApp", "()V");
    ASSERT_TRUE(waitFor([&] { return contains(gameHeard(), "resume on GLThread") && framesRendered() > frames + 5; }))
        << gameHeard();

    // Low memory: the game drops what it can, on its GL thread; a mild level is left alone.
    jvalue level = jvm::integer(10); // TRIM_MEMORY_RUNNING_LOW
    jvm::callStatic(kDevice, "trimMemory", "(I)V", &level);
    ASSERT_TRUE(waitFor([] { return contains(gameHeard(), "trimMemory 10 on GLThread"); })) << gameHeard();
    level = jvm::integer(5); // TRIM_MEMORY_RUNNING_MODERATE
    jvm::callStatic(kDevice, "trimMemory", "(I)V", &level);

    // Back leaves the game in the background, alive, on every Android version the app runs on.
    jvm::callStatic(kDevice, "back", "()V");
    EXPECT_EQ(device("activityState"), "stopped");
    ASSERT_TRUE(waitFor([] { return countOf(gameHeard(), "pause on GLThread") == 2; })) << gameHeard();
    jvm::callStatic(kDevice, "returnToApp", "()V");
    EXPECT_EQ(device("activityState"), "resumed");
    ASSERT_TRUE(waitFor([] { return countOf(gameHeard(), "resume on GLThread") == 2; })) << gameHeard();

    // One context all along, made once: the game's pictures were never lost.
    EXPECT_EQ(jvm::callStatic(kDevice, "contextsMade", "()I").i, 1);
    EXPECT_EQ(countOf(gameHeard(), "surfaceCreated"), 0u) << gameHeard();
    EXPECT_FALSE(contains(gameHeard(), "trimMemory 5")) << gameHeard();
    EXPECT_FALSE(contains(device("takeLifecycle"), "onDestroy"));
    EXPECT_EQ(device("crashes"), "");
}

// Android 10 and 11 (minSdk 29) send Back to onBackPressed, whose default finishes the activity.
TEST_F(AndroidHost, BackOnAndroid10KeepsTheActivity) {
    launch();
    jvalue sdk = jvm::integer(29);
    jvm::callStatic("android/os/Build$VERSION", "standInUseSdk", "(I)V", &sdk);
    jvm::callStatic(kDevice, "back", "()V");
    EXPECT_EQ(device("activityState"), "stopped");
    EXPECT_FALSE(contains(device("takeLifecycle"), "onDestroy"));
    jvm::callStatic(kDevice, "returnToApp", "()V");
    EXPECT_EQ(device("activityState"), "resumed");
    EXPECT_EQ(jvm::callStatic(kDevice, "contextsMade", "()I").i, 1);
}

// Every configuration change a phone makes while the game is in front (dark mode, a new language,
// another display size or density, split screen and foldables, a keyboard) is taken in place.
TEST_F(AndroidHost, ConfigurationChangesDoNotRecreateTheActivity) {
    launch();
    const char* changes[] = {"uiMode",
                             "locale|layoutDirection",
                             "density|screenSize",
                             "fontScale",
                             "fontWeightAdjustment",
                             "screenLayout|smallestScreenSize|screenSize",
                             "orientation|screenSize",
                             "keyboard|keyboardHidden|navigation",
                             "mcc|mnc",
                             "colorMode",
                             "touchscreen",
                             "grammaticalGender"};
    device("takeLifecycle");
    for (const char* change : changes) {
        jvalue arg = jvm::text(change);
        jvm::callStatic(kDevice, "configurationChange", "(Ljava/lang/String;)V", &arg);
        const std::string lifecycle = device("takeLifecycle");
        EXPECT_TRUE(contains(lifecycle, "onConfigurationChanged")) << change << ": " << lifecycle;
        EXPECT_FALSE(contains(lifecycle, "onDestroy")) << change << " re-created the activity";
    }
    EXPECT_EQ(jvm::callStatic(kDevice, "contextsMade", "()I").i, 1);
}

// A change no manifest can take (an overlay's resources) re-creates the activity: the new one gets a
// new surface and the game hears of its new context; the old GL thread is gone.
TEST_F(AndroidHost, ARecreatedActivityHandsTheGameItsNewSurface) {
    launch();
    jvalue arg = jvm::text("assetsPaths");
    jvm::callStatic(kDevice, "configurationChange", "(Ljava/lang/String;)V", &arg);
    const std::string lifecycle = device("takeLifecycle");
    EXPECT_TRUE(contains(lifecycle, "onDestroy")) << lifecycle;
    ASSERT_TRUE(waitFor([] { return countOf(gameHeard(), "surfaceCreated on GLThread") == 2; })) << gameHeard();
    ASSERT_TRUE(waitFor([] { return countOf(gameHeard(), "init 768x1024 on GLThread") == 2; })) << gameHeard();
    const auto frames = framesRendered();
    ASSERT_TRUE(waitFor([&] { return framesRendered() > frames + 5; }));
    // The host's jobs go to the new activity.
    EXPECT_EQ(jvm::callString(kActivity, "getCashPath"), cache.string());
    EXPECT_EQ(device("crashes"), "");
}

// ---- Links ------------------------------------------------------------------------------------------

TEST_F(AndroidHost, LinksOpenInTheStoreOrItsWebPageAndNeverCrash) {
    launch();
    struct Case {
        const char* url;
        bool store, browser;
        const char* started; // "" when nothing may open
    } cases[] = {
        {"market://details?id=com.quorvane.other", true, true, "dat=market://details?id=com.quorvane.other"},
        {"market://details?id=com.quorvane.other", false, true,
         "dat=https://play.google.com/store/apps/details?id=com.quorvane.other"},
        {"market://search?q=pub:Quorvane", false, true, "dat=https://play.google.com/store/search?q=pub:Quorvane"},
        {"market://details?id=com.quorvane.other", false, false, ""},
        {"https://quorvane.example/privacy", true, false, ""},
        {"intent://anything#Intent;end", true, true, ""},
        {"file:///data/data/com.quorvane.tovanelle/files/settings.json", true, true, ""},
    };
    for (const Case& c : cases) {
        jvalue args[] = {jvm::text("market"), jvm::boolean(c.store)};
        jvm::callStatic(kDevice, "appForScheme", "(Ljava/lang/String;Z)V", args);
        jvalue args2[] = {jvm::text("https"), jvm::boolean(c.browser)};
        jvm::callStatic(kDevice, "appForScheme", "(Ljava/lang/String;Z)V", args2);
        jvalue url = jvm::text(c.url);
        jvm::callStatic(kActivity, "OpenURL", "(Ljava/lang/String;)V", &url);
        jvm::callStatic(kDevice, "idle", "()V");
        const std::string started = device("takeStarted");
        if (*c.started) {
            EXPECT_TRUE(contains(started, std::string(c.started) + " }")) << c.url << ": " << started;
            EXPECT_TRUE(contains(started, "on main")) << started;
        } else {
            EXPECT_EQ(started, "") << c.url;
        }
    }
    EXPECT_EQ(device("crashes"), "") << "the app died on its main thread";
}

// ---- Sound --------------------------------------------------------------------------------------------

class AndroidHostSound : public AndroidHost {
protected:
    void SetUp() override {
        AndroidHost::SetUp();
        if (HasFatalFailure()) return;
        launch();
        for (const char* name : {"menu.mp3", "level.mp3", "jingle.mp3", "tick.mp3"}) {
            std::ofstream(root / name, std::ios::binary) << "ID3 sound";
        }
        device("takeSpeakerCalls");
    }
    std::string path(const char* name) { return (root / name).string(); }
    void playMusic(const char* name, bool loop) {
        jvalue args[] = {jvm::text(path(name)), jvm::boolean(loop)};
        jvm::callStatic(kPlayers, "playMusic", "(Ljava/lang/String;Z)V", args);
    }
    int playEffect(const char* name) {
        jvalue args[] = {jvm::text(path(name)), jvm::boolean(false), jvm::real(1), jvm::real(0), jvm::real(1)};
        return jvm::callStatic(kPlayers, "playEffect", "(Ljava/lang/String;ZFFF)I", args).i;
    }
    void call(const char* method) { jvm::callStatic(kPlayers, method, "()V"); }
    static std::string heardNow() { return device("heard"); }
};

TEST_F(AndroidHostSound, MusicOpensWithoutHoldingTheCallerAndTheLastTrackWins) {
    jvalue slow = jvm::wide(400);
    jvm::callStatic(kDevice, "setPrepareMillis", "(J)V", &slow);
    const auto start = std::chrono::steady_clock::now();
    playMusic("menu.mp3", true);
    playMusic("level.mp3", true);
    const double held = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string calls = device("takeSpeakerCalls");
    EXPECT_FALSE(contains(calls, "prepare (blocking")) << calls;
    EXPECT_LT(held, 0.3) << "the caller (the game's GL thread) was held while the track opened";
    EXPECT_EQ(jvm::callStatic(kPlayers, "isMusicPlaying", "()Z").z, JNI_TRUE);
    ASSERT_TRUE(waitFor([&] { return contains(heardNow(), "music " + path("level.mp3") + " loop=true"); }))
        << heardNow();
    // The wait is what is checked: the first track's 0.4 s open ends in it and must not take over.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_EQ(heardNow(), "music " + path("level.mp3") + " loop=true volume=1.0,1.0");
    EXPECT_FALSE(contains(device("takeSpeakerCalls"), "IllegalStateException"));
}

TEST_F(AndroidHostSound, ResumeBringsBackOnlyWhatWasPlaying) {
    // A track that has ended stays ended after the app comes back.
    playMusic("jingle.mp3", false);
    ASSERT_TRUE(waitFor([&] { return contains(heardNow(), "jingle.mp3"); })) << heardNow();
    jvm::callStatic(kDevice, "finishTracks", "()V");
    EXPECT_EQ(heardNow(), "silence");
    call("pauseAll");
    call("resumeAll");
    EXPECT_EQ(heardNow(), "silence");
    // Music asked for while in the background starts when the app comes back, not before.
    call("pauseAll");
    playMusic("menu.mp3", true);
    // The wait is what is checked: 0.4 s in the background, in which the music must not start.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(heardNow(), "silence");
    call("resumeAll");
    ASSERT_TRUE(waitFor([&] { return contains(heardNow(), "menu.mp3"); })) << heardNow();
    // Stopped music stays stopped.
    call("stopMusic");
    call("pauseAll");
    call("resumeAll");
    EXPECT_EQ(heardNow(), "silence");
    EXPECT_FALSE(contains(device("takeSpeakerCalls"), "IllegalStateException"));
}

TEST_F(AndroidHostSound, AnEffectStoppedBeforeItsSoundLoadedIsNeverHeard) {
    jvalue slow = jvm::wide(300);
    jvm::callStatic(kDevice, "setLoadMillis", "(J)V", &slow);
    const int first = playEffect("tick.mp3");
    ASSERT_GT(first, 0);
    jvalue handle = jvm::integer(first);
    jvm::callStatic(kPlayers, "stopEffect", "(I)V", &handle);
    // The wait is what is checked: the sound's 0.3 s load ends in it, and the stopped tick must not play then.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    jvm::callStatic(kDevice, "idle", "()V");
    EXPECT_FALSE(contains(device("takeSpeakerCalls"), "SoundPool.play " + path("tick.mp3")))
        << "the stopped tick played";
    EXPECT_EQ(heardNow(), "silence");
    // Once loaded, the next one plays at once.
    playEffect("tick.mp3");
    EXPECT_TRUE(
        contains(device("takeSpeakerCalls"), "SoundPool.play " + path("tick.mp3") + " left=1.0 right=1.0 loop=0"));
}

TEST_F(AndroidHostSound, ACallHoldsTheGamesSoundUntilItEnds) {
    playMusic("menu.mp3", true);
    ASSERT_TRUE(waitFor([&] { return contains(heardNow(), "menu.mp3"); })) << heardNow();
    EXPECT_EQ(jvm::callStatic(kDevice, "hasAudioFocus", "()Z").z, JNI_TRUE) << "the game plays without the focus";

    // The phone rings: the game goes quiet, also when it is left and come back to during the call.
    jvalue ring[] = {jvm::integer(-2), jvm::boolean(true)};
    jvm::callStatic(kDevice, "otherAppTakesFocus", "(IZ)V", ring);
    EXPECT_EQ(heardNow(), "silence");
    call("pauseAll");
    call("resumeAll");
    EXPECT_EQ(heardNow(), "silence") << "the game's music plays over the call";
    playEffect("tick.mp3");
    // The wait is what is checked: the tick must stay unheard while the call holds the focus.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    jvm::callStatic(kDevice, "idle", "()V");
    EXPECT_FALSE(contains(heardNow(), "tick.mp3")) << heardNow();

    // The call ends: the music plays on.
    jvm::callStatic(kDevice, "otherAppGivesBackFocus", "()V");
    ASSERT_TRUE(waitFor([&] { return contains(heardNow(), "music " + path("menu.mp3")); })) << heardNow();

    // Another app's music for good: quiet until the player comes back to the game.
    jvalue other[] = {jvm::integer(-1), jvm::boolean(false)};
    jvm::callStatic(kDevice, "otherAppTakesFocus", "(IZ)V", other);
    EXPECT_EQ(heardNow(), "silence");
    call("pauseAll");
    call("resumeAll");
    ASSERT_TRUE(waitFor([&] { return contains(heardNow(), "music " + path("menu.mp3")); }))
        << heardNow() << "\n"
        << device("takeFocusCalls") << "\n"
        << device("takeSpeakerCalls");
    EXPECT_FALSE(contains(device("takeSpeakerCalls"), "IllegalStateException"));
}

// ---- The packaged files and the first start's unpack -------------------------------------------------

std::vector<uint8_t> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(AndroidHost, PackagedFilesAreReadWholeThroughShortReads) {
    launch();
    for (const char* name : {"resources.zip", "splash_screen_android.png", "fonts/LiberationSans-Regular.ttf"}) {
        jvalue arg = jvm::text(name);
        const auto bytes = jvm::callBytes(kAssets, "read", "(Ljava/lang/String;)[B", &arg);
        EXPECT_EQ(bytes, readFile(fs::path(ANDROID_ASSETS_DIR) / name)) << name;
        arg = jvm::text(name);
        EXPECT_EQ(jvm::callStatic(kAssets, "exists", "(Ljava/lang/String;)Z", &arg).z, JNI_TRUE) << name;
    }
    for (const char* name : {"missing.png", "../assets/resources.zip", "fonts"}) {
        jvalue arg = jvm::text(name);
        EXPECT_TRUE(jvm::callBytes(kAssets, "read", "(Ljava/lang/String;)[B", &arg).empty()) << name;
        arg = jvm::text(name);
        EXPECT_EQ(jvm::callStatic(kAssets, "exists", "(Ljava/lang/String;)Z", &arg).z, JNI_FALSE) << name;
    }
}

class AndroidHostUnpack : public AndroidHost {
protected:
    void unpack() {
        jvalue password = jvm::text(TOVANELLE_ARCHIVE_PASSWORD);
        jvm::callStatic(kActivity, "unzipResources", "(Ljava/lang/String;)V", &password);
    }
    bool waitUnzipped(size_t n) {
        return waitFor([&] { return countOf(gameHeard(), "unzipped true on unpack-resources") == n; }, 60);
    }
    fs::path set() const { return cache / "Resources"; }
    static fs::path anyFile(const fs::path& folder) {
        for (const auto& e : fs::recursive_directory_iterator(folder))
            if (e.is_regular_file() && e.file_size() > 1000) return e.path();
        return {};
    }
};

TEST_F(AndroidHostUnpack, TheSetIsCheckedFileByFileAndMadeWholeAgain) {
    launch();
    // A killed unpack left its work folder: the next start removes it.
    fs::create_directories(cache / ".unpack-123456" / "Music");
    std::ofstream(cache / ".unpack-123456" / "Music" / "half.mp3") << "half";
    unpack();
    ASSERT_TRUE(waitUnzipped(1)) << gameHeard();
    EXPECT_FALSE(fs::exists(cache / ".unpack-123456")) << "a killed unpack's folder is left";
    const fs::path victim = anyFile(set());
    ASSERT_FALSE(victim.empty());
    const auto whole = readFile(victim);

    // The cache cleaner took a file, then cut another short: each start finds out and unpacks again.
    fs::remove(victim);
    unpack();
    ASSERT_TRUE(waitUnzipped(2)) << gameHeard();
    EXPECT_EQ(readFile(victim), whole) << "a file the cache cleaner deleted is still missing";
    fs::resize_file(victim, whole.size() / 2);
    unpack();
    ASSERT_TRUE(waitUnzipped(3)) << gameHeard();
    EXPECT_EQ(readFile(victim), whole) << "a file cut short is still short";

    // A whole set is not unpacked again.
    const auto before = fs::last_write_time(victim);
    unpack();
    ASSERT_TRUE(waitUnzipped(4)) << gameHeard();
    EXPECT_EQ(fs::last_write_time(victim), before);
}

TEST_F(AndroidHostUnpack, AFullPhoneIsShownToThePlayerWhoCanTryAgain) {
    launch();
    // The storage fills up: no file may grow past 64 KB (writes beyond fail as on a full disk).
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit saved = limit;
    limit.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    unpack();
    const bool shown = waitFor([] { return contains(device("dialogs"), "button=Try again"); }, 60);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
    ASSERT_TRUE(shown) << "the player is not told: " << gameHeard();
    const std::string dialog = device("dialogs");
    EXPECT_TRUE(contains(dialog, "icon=res/drawable/unpack_failed.xml")) << "no picture for a child: " << dialog;
    EXPECT_TRUE(contains(dialog, "The phone is full")) << dialog;
    EXPECT_FALSE(contains(gameHeard(), "unzipped")) << gameHeard();
    EXPECT_TRUE(contains(device("takeLog"), "E/Tovanelle.Host: the first-start unpack failed"));

    // Room is made; the player presses the picture button and the game goes on.
    ASSERT_TRUE(jvm::callStatic(kDevice, "pressDialogButton", "()Z").z);
    ASSERT_TRUE(waitUnzipped(1)) << gameHeard();
    EXPECT_EQ(device("dialogs"), "");
    EXPECT_EQ(device("crashes"), "");
}

// An archive of stored (uncompressed, unencrypted) entries, written by hand so a test can name an entry
// anything, as a tampered download could.
uint32_t crc32Of(const std::string& data) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : data) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::string storedZip(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string out, central;
    auto u16 = [](std::string& s, uint32_t v) {
        s += char(v & 0xFF);
        s += char((v >> 8) & 0xFF);
    };
    auto u32 = [&](std::string& s, uint32_t v) {
        u16(s, v & 0xFFFF);
        u16(s, v >> 16);
    };
    for (const auto& [name, data] : entries) {
        const uint32_t offset = uint32_t(out.size()), crc = crc32Of(data), size = uint32_t(data.size());
        u32(out, 0x04034b50);
        u16(out, 20);
        u16(out, 0);
        u16(out, 0);
        u16(out, 0);
        u16(out, 0x21);
        u32(out, crc);
        u32(out, size);
        u32(out, size);
        u16(out, uint32_t(name.size()));
        u16(out, 0);
        out += name + data;
        u32(central, 0x02014b50);
        u16(central, 20);
        u16(central, 20);
        u16(central, 0);
        u16(central, 0);
        u16(central, 0);
        u16(central, 0x21);
        u32(central, crc);
        u32(central, size);
        u32(central, size);
        u16(central, uint32_t(name.size()));
        u16(central, 0);
        u16(central, 0);
        u16(central, 0);
        u16(central, 0);
        u32(central, 0);
        u32(central, offset);
        central += name;
    }
    const uint32_t at = uint32_t(out.size());
    out += central;
    u32(out, 0x06054b50);
    u16(out, 0);
    u16(out, 0);
    u16(out, uint32_t(entries.size()));
    u16(out, uint32_t(entries.size()));
    u32(out, uint32_t(central.size()));
    u32(out, at);
    u16(out, 0);
    return out;
}

TEST_F(AndroidHostUnpack, AnEntryNamedOutsideTheCacheIsRefusedAndNothingLandsThere) {
    // The packaged files, but for an archive that climbs out of the cache folder.
    const fs::path assets = root / "assets";
    fs::create_directories(assets);
    for (const auto& e : fs::directory_iterator(ANDROID_ASSETS_DIR))
        if (e.path().filename() != "resources.zip") fs::create_symlink(e.path(), assets / e.path().filename());
    std::ofstream(assets / "resources.zip", std::ios::binary)
        << storedZip({{"Music/fine.txt", "fine"}, {"../../escaped.txt", "climbed out"}});
    jvalue args[] = {jvm::text(assets.string()), jvm::text(files.string()), jvm::text(cache.string()),
                     jvm::text((root / "gallery").string())};
    jvm::callStatic(kDevice, "install", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
                    args);
    launch();
    unpack();
    ASSERT_TRUE(waitFor(
        [] { return contains(device("dialogs"), "button=Try again") || contains(gameHeard(), "unzipped"); }, 60));
    // The work folder is cache/.unpack-N, so the entry would land in data/.
    for (const fs::path& p : {root / "data" / "escaped.txt", cache / "escaped.txt", root / "escaped.txt"})
        EXPECT_FALSE(fs::exists(p)) << "an entry was written outside the cache folder: " << p;
    EXPECT_TRUE(contains(device("dialogs"), "button=Try again")) << "the player is not told: " << gameHeard();
    EXPECT_FALSE(contains(gameHeard(), "unzipped")) << gameHeard();
    EXPECT_FALSE(fs::exists(cache / "Resources")) << "a set with a refused entry was kept";
    EXPECT_EQ(device("crashes"), "");
}

// ---- The gallery copy ---------------------------------------------------------------------------------

TEST_F(AndroidHost, TheSavedPictureGoesToTheGalleryAsAJpeg) {
    launch();
    // The game has written its snapshot; the host copies it byte for byte into Pictures/Tovanelle.
    const std::string jpeg = std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11) + std::string(70000, '\x5A') +
                             "\xFF\xD9";
    std::ofstream(files / "my_image.jpg", std::ios::binary) << jpeg;
    jvm::callStatic(kActivity, "saveImageToLibrary", "()V");
    ASSERT_TRUE(waitFor([] { return contains(gameHeard(), "imageSaved"); })) << gameHeard();
    EXPECT_TRUE(contains(gameHeard(), "imageSaved true")) << gameHeard();

    const fs::path folder = root / "gallery" / "Pictures" / "Tovanelle";
    std::vector<fs::path> saved;
    for (const auto& e : fs::directory_iterator(folder)) saved.push_back(e.path());
    ASSERT_EQ(saved.size(), 1u);
    const std::string name = saved[0].filename().string();
    EXPECT_EQ(name.rfind("Tovanelle-", 0), 0u) << name;
    EXPECT_EQ(name.substr(name.size() - 4), ".jpg") << name;
    const auto bytes = readFile(saved[0]);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), jpeg);

    // The gallery opens it by the type it was filed under.
    const std::string rows = jvm::callString("android/content/ContentResolver", "standInRows");
    std::string row;
    for (size_t at = 0, end; at < rows.size(); at = end + 1) {
        end = rows.find('\n', at);
        if (end == std::string::npos) end = rows.size();
        if (contains(rows.substr(at, end - at), "_display_name=" + name)) row = rows.substr(at, end - at);
    }
    ASSERT_FALSE(row.empty()) << rows;
    EXPECT_TRUE(contains(row, " mime_type=image/jpeg")) << row;
    EXPECT_TRUE(contains(row, " relative_path=Pictures/Tovanelle")) << row;
}

// ---- The log ------------------------------------------------------------------------------------------

TEST_F(AndroidHost, HostLinesGoOutAtTheirPriorityUnderTheirOwnTag) {
    launch();
    jvalue arg = jvm::text((root / "none.mp3").string());
    jvalue args[] = {arg, jvm::boolean(true)};
    jvm::callStatic(kPlayers, "playMusic", "(Ljava/lang/String;Z)V", args);
    const std::string log = device("takeLog");
    EXPECT_TRUE(contains(log, "W/Tovanelle.Audio: cannot play the music " + (root / "none.mp3").string())) << log;
    EXPECT_FALSE(contains(log, "D/")) << log;
}

} // namespace
