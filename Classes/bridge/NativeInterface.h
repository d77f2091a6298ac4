// The game's only way out: calls into the host (the activity's static methods on Android, the desktop
// host on a computer) and the analytics and review-prompt plugins. The host reaches back through three
// native callbacks (see HostCallbacks below). Every call is made on the main thread.
#pragma once

#include <memory>
#include <string>

// What the host offers. The JNI port looks each method up at every call and skips a missing one; the
// desktop host does the jobs itself.
class HostPort {
public:
    virtual ~HostPort() = default;
    // The host's cache folder, UTF-8; empty when the host has no such method.
    virtual std::string cachePath() = 0;
    virtual void unzipResources(const std::string& password) = 0;
    virtual void saveImageToLibrary() = 0;
    virtual void openShareActivityWithScore(long long score) = 0;
    virtual void openURL(const std::string& url) = 0;
    virtual void hideMoreButton() = 0;
    // Plugins.
    virtual void reviewInit() {}
    virtual void reviewShow(bool /*immediately*/) {}
    virtual void analyticsInit() {}
    virtual void analyticsSetUserProperty(const std::string& /*name*/, const std::string& /*value*/) {}
    virtual void analyticsSetScreen(const std::string& /*name*/, const std::string& /*screenClass*/) {}
};

class NativeInterface {
public:
    // Installs the host port (the bridge owns it). Without one, every call does nothing. Call it on
    // the game's main thread: callbacks arriving on that thread act at once, others are handed over.
    static void setHostPort(std::unique_ptr<HostPort> port);
    static HostPort* getHostPort();

    static std::string cachePath();
    static void unzipResources(const char* password);
    static void SaveImageToGallery();
    static void OpenShareActivityWithScore(float score);
    static void OpenURL(const char* url);
    static void hideMoreButton();
    static void GASetScreen(const char* name);
    static void PluginsInit();
    static void ShowReviewPrompt();
    // Scales the running scene vertically to the last reported view-scale ratio (main thread).
    static void ScaleView();
};

// The host's callbacks into the game; safe from any thread.
namespace HostCallbacks {
void unzipFinished(bool succeeded);   // nativeUnzipCallBack
void imageDownloaded(bool succeeded); // nativeImageDownloaded
void scaleRatioChanged(float ratio);  // getScaleRatio
} // namespace HostCallbacks
