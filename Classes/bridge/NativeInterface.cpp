/*
 * Forwards the game's outgoing requests to the one installed host port and brings the host's
 * reports back in. Each forwarder checks the port first, so without one it does nothing, and
 * cachePath gives an empty string. Null C strings become empty ones before they reach the port.
 * Reports come back two ways: a successful unpack is left in GameState as a flag for the splash to
 * poll, while scene and message-box work goes to the main thread through the scheduler unless it
 * may run at once.
 */
#include "bridge/NativeInterface.h"

#include "engine/Engine.h"
#include "shell/GameState.h"

#include <atomic>
#include <thread>

namespace {
// A function-local static is built on first use, so a call made during static initialisation still
// finds a valid, empty pointer.
std::unique_ptr<HostPort>& port() {
    static std::unique_ptr<HostPort> p;
    return p;
}

// The game's main thread: the one that installs the host port and starts the plugins.
std::atomic<std::thread::id> g_mainThread{std::this_thread::get_id()};

bool onMainThread() { return std::this_thread::get_id() == g_mainThread.load(); }
} // namespace

void NativeInterface::setHostPort(std::unique_ptr<HostPort> p) {
    g_mainThread = std::this_thread::get_id();
    port() = std::move(p);
}
HostPort* NativeInterface::getHostPort() { return port().get(); }

std::string NativeInterface::cachePath() { return port() ? port()->cachePath() : std::string(); }

void NativeInterface::unzipResources(const char* password) {
    if (port()) port()->unzipResources(password ? password : "");
}

void NativeInterface::SaveImageToGallery() {
    if (port()) port()->saveImageToLibrary();
}

void NativeInterface::OpenShareActivityWithScore(float score) {
    // Truncated toward zero: 2.9 gives 2, -2.9 gives -2.
    if (port()) port()->openShareActivityWithScore(static_cast<long long>(score));
}

void NativeInterface::OpenURL(const char* url) {
    engine::log("%s, str : %s", "OpenURL", url ? url : "");
    if (port()) port()->openURL(url ? url : "");
}

void NativeInterface::hideMoreButton() {
    if (port()) port()->hideMoreButton();
}

void NativeInterface::GASetScreen(const char* name) {
    if (port()) port()->analyticsSetScreen(name ? name : "", name ? name : "");
}

void NativeInterface::PluginsInit() {
    // Recorded before the port check, so the thread is noted even when no port is installed.
    g_mainThread = std::this_thread::get_id();
    if (!port()) return;
    port()->reviewInit();
    port()->analyticsInit();
    port()->analyticsSetUserProperty("Tovanelle", "");
}

void NativeInterface::ShowReviewPrompt() {
    if (port()) port()->reviewShow(true);
}

void NativeInterface::ScaleView() {
    engine::Director& director = engine::Director::getInstance();
    engine::Scene* scene = director.getRunningScene();
    if (!scene) return;
    const float ratio = gameState().scaleRatio.load();
    // Compares with the scale in force: a scene already at 0.75 that is told 0.75 again neither
    // animates nor writes the setting.
    if (scene->getScaleY() == ratio) return;
    scene->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
    // The animation starts from full height, whatever the old scale was: for a ratio of 0.75, y
    // runs from 1 to 0.75 in half a second while x goes to 1.
    scene->setScaleY(1.0f);
    scene->runAction(engine::ScaleTo::create(0.5f, 1.0f, ratio));
    engine::Settings::getInstance().setFloatForKey("ScaleRatio", ratio);
    engine::Settings::getInstance().flush();
}

namespace HostCallbacks {

void unzipFinished(bool succeeded) {
    if (succeeded) gameState().resourcesUnpacked = 1;
}

void imageDownloaded(bool succeeded) {
    if (succeeded) return;
    engine::Director::getInstance().getScheduler().performFunctionInMainThread([] {
        // The view is looked up when the queued function runs, not when the report arrives, and
        // may be null by then.
        if (engine::GLView* view = engine::Director::getInstance().getOpenGLView())
            view->showMessageBox("", "There is some problem in downloading the Image. Please try after some time.");
    });
}

void scaleRatioChanged(float ratio) {
    gameState().scaleRatio = ratio;
    engine::log("%f View Scale", ratio);
    // The scene belongs to the main thread: a report from a host thread is handed over to it and
    // done during the next frame.
    if (onMainThread()) NativeInterface::ScaleView();
    else
        engine::Director::getInstance().getScheduler().performFunctionInMainThread([] { NativeInterface::ScaleView(); });
}

} // namespace HostCallbacks
