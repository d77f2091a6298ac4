// The desktop host: does on a computer the jobs the phone's host activity does. It unpacks the
// resource archive into the per-user cache folder on a worker thread, copies the saved picture into
// the user's pictures folder, "shares" by putting the picture there too and opening it in the desktop's
// picture viewer, and opens the store and web links in the browser. When no opener can do it, a
// message box says where the picture is or which page to open. Analytics and the review prompt keep no
// personal data: screen names go to the local log only.
#pragma once

#include "ResourceUnpacker.h"
#include "bridge/NativeInterface.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace desktop {

struct DesktopHostConfig {
    std::string cacheDir;    // what cachePath reports; empty: userCacheDir()
    std::string archivePath; // the resource archive unzipResources unpacks; empty: none shipped
    std::string writableDir; // where the game writes "my_image.jpg"; empty: the engine's writable path
    std::string picturesDir; // empty: userPicturesDir() at the time of saving
    UnpackLimits limits;
    // Called in the unpack after each file written (tests hold an unpack there).
    std::function<void(size_t filesWritten)> afterUnpackedFile;
    // Starts the desktop opener; empty: spawnDetached, and an opener that fails within seconds counts
    // as none. Tests record the argument vector here.
    std::function<bool(const std::vector<std::string>& argv)> spawn;
    // The desktop opener program.
    std::string opener = "xdg-open";
};

class DesktopHost : public HostPort {
public:
    explicit DesktopHost(DesktopHostConfig config);
    ~DesktopHost() override; // cancels and waits for a running unpack

    std::string cachePath() override;
    // Unpacks on a worker thread, then reports through HostCallbacks::unzipFinished.
    void unzipResources(const std::string& password) override;
    // Starts unpacking at once (the launcher, once the splash is on the screen), at a priority below
    // the game's, and reports nothing: the game's request (the splash's, a second and a half later) is
    // answered by this unpack's outcome, at once when it has ended. A request with another password
    // unpacks again with that one once this unpack has ended.
    void beginUnpacking(const std::string& password);
    void saveImageToLibrary() override;
    void openShareActivityWithScore(long long score) override;
    void openURL(const std::string& url) override;
    void hideMoreButton() override;

    void reviewInit() override;
    void reviewShow(bool immediately) override;
    void analyticsInit() override;
    void analyticsSetUserProperty(const std::string& name, const std::string& value) override;
    void analyticsSetScreen(const std::string& name, const std::string& screenClass) override;

    // Removes what copies into the pictures folder killed half-way left there (".Tovanelle-XXXXXX",
    // older than a minute); the launcher calls it at start-up. Returns how many went.
    int removeLeftOverTemporaries();

    // Waits until a running unpack has reported (tests and the launcher).
    void waitForUnpack();
    // The last unpack's result (after waitForUnpack).
    UnpackResult lastUnpackResult() const;
    // The last picture saveImageToLibrary wrote ("" if none).
    std::string lastSavedPicture() const;

    const DesktopHostConfig& config() const { return _config; }

private:
    std::string writableDir() const;
    std::string picturesDir() const;
    // Copies "my_image.jpg" into the pictures folder; the new file's path, or "" (logged) on failure.
    std::string copyToPictures();
    // Opens `target` with the desktop opener; when there is none, or it fails, the player is told
    // `otherwise` in a message box.
    void open(const std::string& target, const std::string& otherwise);
    void tellThePlayer(const std::string& why);
    UnpackResult unpack(const std::string& password);
    void report(const UnpackResult& result);

    DesktopHostConfig _config;
    std::thread _worker;
    std::atomic<bool> _cancel{false};
    std::atomic<bool> _unpacking{false};
    // The unpack begun before the game asked (under _mutex).
    bool _early = false;      // begun, and no request has claimed it yet
    bool _earlyDone = false;  // it has ended (its outcome is _lastResult)
    bool _earlyAsked = false; // a request came while it ran: report (or unpack again) at its end
    std::string _earlyPassword, _askedPassword;
    mutable std::mutex _mutex;
    UnpackResult _lastResult;
    std::string _lastPicture;
};

} // namespace desktop
