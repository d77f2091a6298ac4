// The JNI port and the exported native methods, in an embedded JVM. Java classes stand in for the
// host activity (exact names and signatures) and record every call; the host's real NativeJNI class
// declares getScaleRatio. The natives are found by the JVM by their exported names, as on a phone.
#include "bridge/NativeInterface.h"
#include "bridge/jni/JniHostPort.h"
#include "shell/GameState.h"

#include "EmbeddedJvm.h"
#include "Harness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

using namespace engine;

// The process's JVM with the bridge's stand-ins, interpreted only: no compiler threads, whose
// hand-over of compiled code through the JVM's own lock-free structures ThreadSanitizer cannot follow.
JNIEnv* bridgeJvm() {
    // A JNIEnv belongs to the thread that asked for it, so callers fetch it here when they need it
    // and the fixture doesn't store one.
    jvm::Options options;
    options.classPath = BRIDGE_CLASSES_DIR;
    options.libraryPath = BRIDGE_GLUE_DIR;
    options.extra = {"-Xint", "-Xmx64m"};
    return jvm::start(options);
}

using jvm::callStatic;

const char* kActivity = "com/quorvane/tovanelle/AppActivity";

// Hands back the calls recorded on the Java side as one text, a line per call in call order, with
// no newline at the end. The tests compare the whole text, so an extra, missing or reordered call
// fails them. The local reference is deleted by hand because this thread has no Java caller whose
// return would free it.
std::string takeCalls() {
    JNIEnv* env = bridgeJvm();
    jobject text = callStatic(kActivity, "takeCalls", "()Ljava/lang/String;").l;
    std::string out = fromJavaString(env, static_cast<jstring>(text));
    env->DeleteLocalRef(text);
    return out;
}

// The single by-value argument doubles as a one-element jvalue array, so this suits static methods
// with exactly one parameter. The member set in arg must match the signature; JNI reads the union
// as the signature says, without checking.
void callNative(const char* cls, const char* name, const char* signature, jvalue arg) {
    callStatic(cls, name, signature, &arg);
}

using jvm::boolean;
using jvm::real;

// A scene that notes when it is scaled off the main thread.
class ProbeScene : public Scene {
public:
    // The scene comes back autoreleased, so the caller must not delete it; the tests pass it to
    // runScene before stepping a frame.
    static ProbeScene* create() {
        auto* scene = new ProbeScene();
        scene->init();
        scene->autorelease();
        return scene;
    }
    // The flag is raised and never lowered, so one call from a wrong thread stays visible however
    // many correct ones follow. The call still goes on to Scene, so getScaleY shows real values.
    void setScaleY(float scaleY) override {
        if (std::this_thread::get_id() != mainThread) touchedOffMainThread = true;
        Scene::setScaleY(scaleY);
    }
    // Taken at construction, so the scene has to be created on the thread that steps the frames.
    std::thread::id mainThread = std::this_thread::get_id();
    // Atomic because a host thread may write it while the test thread reads it.
    std::atomic<bool> touchedOffMainThread{false};
};

// A view that keeps the message boxes it was asked to show.
class RecordingView : public GLView {
public:
    RecordingView() { setFrameSize(768, 1024); }
    // Title and text are joined with a bar, so a box without a title is kept as "|text".
    void showMessageBox(const std::string& title, const std::string& text) override {
        boxes.push_back(title + "|" + text);
    }
    std::vector<std::string> boxes;
};

// The JVM and the static state of its Java classes outlive a single test, while the game state,
// the host port and the log sink are set up anew for each one. A test that changes Java statics
// therefore has to put them back.
class JniBridge : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(bridgeJvm(), nullptr) << "the JVM did not start";
        resetGameState();
        // Host threads log too: the lines are collected under a lock.
        setLogSink([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(logMutex);
            lines.push_back(line);
        });
        NativeInterface::setHostPort(std::make_unique<JniHostPort>(jvm::vm()));
        // The text is thrown away: it may hold calls of an earlier test, which would spoil the
        // exact comparisons.
        takeCalls(); // also loads the activity class, and with it the game's library
    }
    void TearDown() override {
        // The port goes first, so the exception check also covers its removal. The sink captures
        // this fixture and must be gone before the fixture is destroyed.
        NativeInterface::setHostPort(nullptr);
        EXPECT_FALSE(bridgeJvm()->ExceptionCheck()) << "a Java exception was left pending";
        setLogSink(nullptr);
    }
    // Matches a complete line, not a part of one.
    bool logged(const std::string& line) {
        std::lock_guard<std::mutex> lock(logMutex);
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // Declared before the log members and so destroyed after them; by then TearDown has already
    // detached the sink that writes to them.
    harness::Harness h;
    std::mutex logMutex;
    std::vector<std::string> lines;
};

TEST_F(JniBridge, EveryHostMethodIsCalledWithItsArguments) {
    EXPECT_EQ(NativeInterface::cachePath(), "/data/user/0/com.quorvane.tovanelle/cache");
    NativeInterface::unzipResources("96e9gghk9r6bvct6ce5768csvelq1t6bg5e3ab");
    NativeInterface::SaveImageToGallery();
    NativeInterface::OpenShareActivityWithScore(0.0f);
    NativeInterface::OpenURL("market://search?q=pub:Quorvane");
    NativeInterface::hideMoreButton();
    // The Java names differ from the C++ ones in places: cachePath arrives as getCashPath and
    // SaveImageToGallery as saveImageToLibrary.
    EXPECT_EQ(takeCalls(), "getCashPath\n"
                           "unzipResources 96e9gghk9r6bvct6ce5768csvelq1t6bg5e3ab\n"
                           "saveImageToLibrary\n"
                           "OpenShareActivityWithScore 0\n"
                           "OpenURL market://search?q=pub:Quorvane\n"
                           "hideMoreButton");
    EXPECT_TRUE(logged("OpenURL, str : market://search?q=pub:Quorvane"));
}

TEST_F(JniBridge, ScoreIsTruncatedTowardZero) {
    // Rounding down would turn -2.9 into -3 and -0.99 into -1; truncation gives -2 and 0. Floats
    // near 123456789 are 8 apart, so that literal is already 123456792 before the call.
    for (float score : {2.9f, -2.9f, 0.99f, -0.99f, 123456789.0f}) NativeInterface::OpenShareActivityWithScore(score);
    EXPECT_EQ(takeCalls(), "OpenShareActivityWithScore 2\n"
                           "OpenShareActivityWithScore -2\n"
                           "OpenShareActivityWithScore 0\n"
                           "OpenShareActivityWithScore 0\n"
                           "OpenShareActivityWithScore 123456792");
}

TEST_F(JniBridge, PluginsAreStartedInOrderAndScreensReported) {
    // This one call yields the first three lines below, in that order. GASetScreen then sends the
    // screen name in both of its arguments.
    NativeInterface::PluginsInit();
    NativeInterface::GASetScreen("Tovanelle : MainScreen");
    NativeInterface::ShowReviewPrompt();
    EXPECT_EQ(takeCalls(), "reviewInit\n"
                           "analyticsInit\n"
                           "analyticsSetUserProperty Tovanelle=\n"
                           "analyticsSetScreen Tovanelle : MainScreen|Tovanelle : MainScreen\n"
                           "reviewShow true");
}

TEST_F(JniBridge, TextCrossesAsUtf8BothWays) {
    JNIEnv* env = bridgeJvm();
    // The emoji is the hard case. JNI's own "UTF" functions use modified UTF-8, which writes it as
    // two surrogates of three bytes each instead of these four bytes; the é is the same in both
    // forms.
    const std::string path = "/data/caf\xC3\xA9/\xF0\x9F\x8E\x82"; // "café", a birthday cake emoji
    jclass c = env->FindClass(kActivity);
    jfieldID field = env->GetStaticFieldID(c, "cashPath", "Ljava/lang/String;");
    jstring value = newJavaString(env, path);
    env->SetStaticObjectField(c, field, value);
    // The static field now keeps the string alive, so the local reference can go.
    env->DeleteLocalRef(value);
    EXPECT_EQ(NativeInterface::cachePath(), path);
    NativeInterface::OpenURL("https://example.com/\xF0\x9F\x8E\x82");
    EXPECT_EQ(takeCalls(), "getCashPath\nOpenURL https://example.com/\xF0\x9F\x8E\x82");
    // The field is static and would carry the odd path into later tests, one of which expects this
    // default.
    value = newJavaString(env, "/data/user/0/com.quorvane.tovanelle/cache");
    env->SetStaticObjectField(c, field, value);
    env->DeleteLocalRef(value);
    env->DeleteLocalRef(c);
}

// The main thread never returns to Java, so a local reference the port forgets stays alive for
// good: the strings handed over or returned must become collectable after each call.
TEST_F(JniBridge, LocalReferencesAreReleased) {
    NativeInterface::OpenURL("https://example.com/a");
    EXPECT_TRUE(callStatic(kActivity, "lastTextCollected", "()Z").z) << "OpenURL kept its argument";
    NativeInterface::unzipResources("secret");
    EXPECT_TRUE(callStatic(kActivity, "lastTextCollected", "()Z").z) << "unzipResources kept its argument";
    // Checked first, because an empty result could mean that no Java string was handed over, and
    // the next check would prove nothing.
    EXPECT_FALSE(NativeInterface::cachePath().empty());
    EXPECT_TRUE(callStatic(kActivity, "lastTextCollected", "()Z").z) << "getCashPath kept the result";
    takeCalls();
}

TEST_F(JniBridge, WrongSignaturesAndMissingMethodsAreSkipped) {
    NativeInterface::setHostPort(std::make_unique<JniHostPort>(jvm::vm(), "com/quorvane/tovanelle/WrongActivity",
                                                               "com/quorvane/tovanelle/NoPlugins"));
    // A failed method lookup leaves a Java error pending, and most JNI calls are not allowed while
    // one is. The port has to clear it and answer with an empty path.
    EXPECT_EQ(NativeInterface::cachePath(), "");
    EXPECT_FALSE(bridgeJvm()->ExceptionCheck());
    NativeInterface::unzipResources("pw");
    NativeInterface::SaveImageToGallery();
    NativeInterface::OpenShareActivityWithScore(1.0f);
    NativeInterface::hideMoreButton();
    NativeInterface::OpenURL("https://example.com/");
    NativeInterface::PluginsInit();
    NativeInterface::GASetScreen("Tovanelle : CakeReady");
    // takeCalls goes to kActivity directly and not through the port, so it still works with the
    // wrong classes installed.
    EXPECT_FALSE(bridgeJvm()->ExceptionCheck());
    // Only the method with the right signature ran (and its exception was cleared).
    EXPECT_EQ(takeCalls(), "throwing OpenURL");
    EXPECT_TRUE(logged("JNI: com/quorvane/tovanelle/WrongActivity.getCashPath()Ljava/lang/String; not found, skipped"));
    EXPECT_TRUE(logged("JNI: com/quorvane/tovanelle/WrongActivity.hideMoreButton()V not found, skipped"));
    EXPECT_TRUE(logged("JNI: com/quorvane/tovanelle/WrongActivity.OpenURL threw an exception"));
}

TEST_F(JniBridge, MissingActivityClassIsSkipped) {
    NativeInterface::setHostPort(std::make_unique<JniHostPort>(jvm::vm(), "com/quorvane/tovanelle/NoSuchActivity"));
    EXPECT_EQ(NativeInterface::cachePath(), "");
    NativeInterface::unzipResources("pw");
    NativeInterface::OpenURL("https://example.com/");
    EXPECT_FALSE(bridgeJvm()->ExceptionCheck());
    EXPECT_EQ(takeCalls(), "");
    // The message names the method that was wanted, here the one behind the first call above.
    EXPECT_TRUE(logged("JNI: class com/quorvane/tovanelle/NoSuchActivity not found, getCashPath skipped"));
}

TEST_F(JniBridge, UnzipCallbackSetsTheFlagOnlyOnSuccess) {
    const char* sig = "(Z)V";
    gameState().resourcesUnpacked = 0;
    callNative(kActivity, "nativeUnzipCallBack", sig, boolean(false));
    EXPECT_EQ(gameState().resourcesUnpacked.load(), 0);
    callNative(kActivity, "nativeUnzipCallBack", sig, boolean(true));
    EXPECT_EQ(gameState().resourcesUnpacked.load(), 1);
    callNative(kActivity, "nativeUnzipCallBack", sig, boolean(true)); // already 1: stays 1
    EXPECT_EQ(gameState().resourcesUnpacked.load(), 1);
    callNative(kActivity, "nativeUnzipCallBack", sig, boolean(false)); // false changes nothing
    EXPECT_EQ(gameState().resourcesUnpacked.load(), 1);
    gameState().resourcesUnpacked = 0; // the splash took the report
    // The same report from a Java thread. The flag is read right after the call, so the helper
    // must return only when its thread has reported.
    callNative(kActivity, "unzipFinishedOnHostThread", sig, boolean(false));
    EXPECT_EQ(gameState().resourcesUnpacked.load(), 0);
    callNative(kActivity, "unzipFinishedOnHostThread", sig, boolean(true));
    EXPECT_EQ(gameState().resourcesUnpacked.load(), 1);
}

TEST_F(JniBridge, FailedDownloadShowsTheMessageBoxOnTheMainThread) {
    auto* view = new RecordingView();
    view->autorelease();
    const RefPtr<RecordingView> keptView(view); // for the whole test, whatever the director holds
    // Replaces the harness's view so that boxes land in the recording one; the last line of the
    // test puts the harness's view back while keptView still holds this one.
    Director::getInstance().setOpenGLView(view);
    // Success shows nothing, whether reported on this thread or on a host thread.
    callNative(kActivity, "nativeImageDownloaded", "(Z)V", boolean(true));
    callNative(kActivity, "imageDownloadedOnHostThread", "(Z)V", boolean(true));
    h.step();
    EXPECT_TRUE(view->boxes.empty());
    callNative(kActivity, "imageDownloadedOnHostThread", "(Z)V", boolean(false));
    EXPECT_TRUE(view->boxes.empty()); // handed to the main thread, shown during the next frame
    h.step();
    ASSERT_EQ(view->boxes.size(), 1u);
    EXPECT_EQ(view->boxes[0], "|There is some problem in downloading the Image. Please try after some time.");
    Director::getInstance().setOpenGLView(&h.view());
}

TEST_F(JniBridge, ScaleRatioFromAHostThreadScalesTheSceneOnTheMainThread) {
    ProbeScene* scene = ProbeScene::create();
    h.runScene(scene);
    callNative(kActivity, "scaleRatioOnHostThread", "(F)V", real(0.8f));
    // Storing the ratio and logging it happen at once on the host thread; only the work on the
    // scene and the settings waits for a frame.
    EXPECT_FLOAT_EQ(gameState().scaleRatio.load(), 0.8f);
    EXPECT_TRUE(logged("0.800000 View Scale"));
    // Nothing of the scene was touched on the host thread.
    EXPECT_FALSE(scene->touchedOffMainThread);
    EXPECT_FLOAT_EQ(scene->getScaleY(), 1.0f);
    EXPECT_EQ(scene->getNumberOfRunningActions(), 0u);
    // -1 is the fallback passed in, so getting it back means that the key has not been written.
    EXPECT_FLOAT_EQ(Settings::getInstance().getFloatForKey("ScaleRatio", -1.f), -1.f);

    // This frame runs the handed-over work: the anchor moves, one scaling action starts and the
    // ratio is saved. The scale itself reaches 0.8 as the action plays, and only in Y.
    h.step();
    EXPECT_EQ(scene->getAnchorPoint(), Vec2(0.5f, 1.0f));
    EXPECT_EQ(scene->getNumberOfRunningActions(), 1u);
    EXPECT_FLOAT_EQ(Settings::getInstance().getFloatForKey("ScaleRatio", -1.f), 0.8f);
    h.advance(0.5);
    EXPECT_FLOAT_EQ(scene->getScaleY(), 0.8f);
    EXPECT_FLOAT_EQ(scene->getScaleX(), 1.0f);
    EXPECT_FALSE(scene->touchedOffMainThread);
}

// Reports arrive while the main thread keeps drawing frames (a ThreadSanitizer run sees any scene
// work done on the reporting thread).
TEST_F(JniBridge, ScaleReportsDuringFramesAreAllHandedOver) {
    ProbeScene* scene = ProbeScene::create();
    h.runScene(scene);
    JNIEnv* env = bridgeJvm();
    // The last ratio, 0.75, is the one that must remain in the state, the scene and the settings.
    const float ratios[] = {0.9f, 0.8f, 0.7f, 0.85f, 0.6f, 0.95f, 0.5f, 0.75f};
    jfloatArray array = env->NewFloatArray(8);
    env->SetFloatArrayRegion(array, 0, 8, ratios);
    jvalue arg;
    arg.l = array;
    callStatic(kActivity, "startScaleReports", "([F)V", &arg);
    env->DeleteLocalRef(array);
    // Frames are drawn for as long as reports come in; the cap keeps a stuck reporting thread from
    // looping here forever.
    for (int frame = 0; frame < 100000 && !callStatic(kActivity, "scaleReportsDone", "()Z").z; ++frame) h.step();
    callStatic(kActivity, "joinScaleReports", "()V");
    // Runs whatever was handed over after the last frame above and lets the final scaling action
    // finish.
    h.advance(0.6);
    EXPECT_FALSE(scene->touchedOffMainThread);
    EXPECT_FLOAT_EQ(gameState().scaleRatio.load(), 0.75f);
    EXPECT_FLOAT_EQ(scene->getScaleY(), 0.75f);
    EXPECT_FLOAT_EQ(Settings::getInstance().getFloatForKey("ScaleRatio", -1.f), 0.75f);
}

TEST_F(JniBridge, ScaleRatioTheSceneAlreadyHasChangesNothing) {
    ProbeScene* scene = ProbeScene::create();
    h.runScene(scene);
    // On the main thread (the JVM's own thread here): acted on at once.
    callNative("com/jni/NativeJNI/NativeJNI", "getScaleRatio", "(F)V", real(1.0f));
    // A new scene has scale 1.0, so a ratio of 1.0 leaves the action count, the anchor and the
    // settings as they were.
    h.step();
    EXPECT_EQ(scene->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(scene->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_FLOAT_EQ(Settings::getInstance().getFloatForKey("ScaleRatio", -1.f), -1.f);

    callNative("com/jni/NativeJNI/NativeJNI", "getScaleRatio", "(F)V", real(0.75f));
    // No frame is stepped in between: on the main thread the action starts within the call.
    EXPECT_EQ(scene->getNumberOfRunningActions(), 1u);
    EXPECT_FLOAT_EQ(Settings::getInstance().getFloatForKey("ScaleRatio", -1.f), 0.75f);
    h.advance(0.6);
    // A marker value: had the repeated 0.75 been saved again, it would have replaced the 5.
    Settings::getInstance().setFloatForKey("ScaleRatio", 5.f);
    callNative("com/jni/NativeJNI/NativeJNI", "getScaleRatio", "(F)V", real(0.75f));
    EXPECT_EQ(scene->getNumberOfRunningActions(), 0u);
    EXPECT_FLOAT_EQ(Settings::getInstance().getFloatForKey("ScaleRatio", -1.f), 5.f);
}

TEST_F(JniBridge, ScaleRatioBeforeAnySceneOnlyStoresIt) {
    // One report on the main thread and one from a host thread, whose handed-over part runs in the
    // step below with no scene to scale. The later ratio, 0.7, stays in the state and nothing is
    // saved.
    callNative("com/jni/NativeJNI/NativeJNI", "getScaleRatio", "(F)V", real(0.9f));
    callNative(kActivity, "scaleRatioOnHostThread", "(F)V", real(0.7f));
    h.step();
    EXPECT_FLOAT_EQ(gameState().scaleRatio.load(), 0.7f);
    EXPECT_FLOAT_EQ(Settings::getInstance().getFloatForKey("ScaleRatio", -1.f), -1.f);
    EXPECT_TRUE(logged("0.900000 View Scale"));
}

} // namespace
