#include "DesktopHost.h"

#include "DesktopSystem.h"

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/TempFiles.h"
#include "engine/core/Director.h"
#include "engine/platform/GLView.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

namespace desktop {

DesktopHost::DesktopHost(DesktopHostConfig config) : _config(std::move(config)) {
    if (_config.cacheDir.empty()) _config.cacheDir = userCacheDir();
    while (_config.cacheDir.size() > 1 && _config.cacheDir.back() == '/') _config.cacheDir.pop_back();
}

DesktopHost::~DesktopHost() {
    _cancel = true;
    if (_worker.joinable()) _worker.join();
}

std::string DesktopHost::cachePath() { return _config.cacheDir; }

UnpackResult DesktopHost::unpack(const std::string& password) {
    UnpackHooks hooks;
    hooks.cancel = &_cancel;
    hooks.afterFile = _config.afterUnpackedFile;
    if (_config.archivePath.empty()) {
        // A build without an archive (played from a source tree): every file is already in the
        // packaged resources, so there is nothing to unpack.
        UnpackResult result;
        result.status = UnpackResult::Status::AlreadyUnpacked;
        result.message = "no resource archive; the packaged resources are used as they are";
        return result;
    }
    return unpackResources(_config.archivePath, _config.cacheDir, password, _config.limits, hooks);
}

void DesktopHost::report(const UnpackResult& result) {
    engine::log("Resources: %s", result.message.c_str());
    const bool ok = result.ok();
    if (!ok && !_cancel) tellThePlayer(result.message);
    // Lookups made before the files existed are forgotten on the main thread, before the splash
    // acts on the report (it moves on a few frames later).
    if (ok)
        engine::Director::getInstance().getScheduler().performFunctionInMainThread(
            [] { engine::FileUtils::getInstance().purgeCachedEntries(); });
    HostCallbacks::unzipFinished(ok);
}

void DesktopHost::beginUnpacking(const std::string& password) {
    if (_unpacking || _worker.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _early = true;
        _earlyDone = false;
        _earlyAsked = false;
        _earlyPassword = password;
        _lastResult = UnpackResult();
    }
    _unpacking = true;
    _cancel = false;
    _worker = std::thread([this, password] {
#if defined(__linux__)
        // Below the game's threads (the threads it starts inherit this): the splash's frames come
        // first; the unpack has its second and a half.
        setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
#endif
        UnpackResult result = unpack(password);
        std::string again;
        bool answer = false;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _lastResult = result;
            _earlyDone = true;
            if (_earlyAsked) {
                answer = true;
                if (_askedPassword != password) again = _askedPassword;
            }
        }
        if (answer && !again.empty() && !_cancel) {
            result = unpack(again);
            std::lock_guard<std::mutex> lock(_mutex);
            _lastResult = result;
        }
        _unpacking = false;
        if (answer) report(result);
    });
}

void DesktopHost::unzipResources(const std::string& password) {
    {
        std::unique_lock<std::mutex> lock(_mutex);
        if (_early) {
            // The unpack begun at the start answers this request.
            _early = false;
            if (!_earlyDone) {
                _earlyAsked = true;
                _askedPassword = password;
                return;
            }
            if (password == _earlyPassword) {
                const UnpackResult result = _lastResult;
                lock.unlock();
                report(result);
                return;
            }
            // Another password: unpacked again with it, the ordinary way.
        }
    }
    // One unpack at a time: a second request while one runs is answered by the first one's report.
    if (_unpacking) {
        engine::log("Unpacking is already running");
        return;
    }
    if (_worker.joinable()) _worker.join();
    _unpacking = true;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _lastResult = UnpackResult();
    }
    _cancel = false;
    _worker = std::thread([this, password] {
        UnpackResult result = unpack(password);
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _lastResult = result;
        }
        _unpacking = false;
        report(result);
    });
}

// Without a complete set the game cannot start: the splash keeps waiting, so the player is told why
// here, in a message box over it and on standard error.
void DesktopHost::tellThePlayer(const std::string& why) {
    const std::string text = "The game's pictures and sounds could not be unpacked, so the game cannot start.\n\n" +
                             why + "\n\nReinstalling the game may help.";
    std::fprintf(stderr, "tovanelle: the game cannot start: %s\n", why.c_str());
    engine::Director::getInstance().getScheduler().performFunctionInMainThread([text] {
        if (engine::GLView* view = engine::Director::getInstance().getOpenGLView())
            view->showMessageBox("Tovanelle", text);
    });
}

void DesktopHost::waitForUnpack() {
    if (_worker.joinable()) _worker.join();
}

UnpackResult DesktopHost::lastUnpackResult() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _lastResult;
}

std::string DesktopHost::lastSavedPicture() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _lastPicture;
}

int DesktopHost::removeLeftOverTemporaries() {
    const std::string folder = _config.picturesDir.empty() ? userPicturesDir() : _config.picturesDir;
    if (folder.empty()) return 0;
    return engine::removeStaleTempFiles(
        folder, [](const std::string& name) { return engine::isTempName(name, ".Tovanelle-"); });
}

std::string DesktopHost::writableDir() const {
    std::string dir = _config.writableDir.empty() ? engine::FileUtils::getInstance().getWritablePath()
                                                  : _config.writableDir;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

std::string DesktopHost::picturesDir() const {
    return _config.picturesDir.empty() ? userPicturesDir() : _config.picturesDir;
}

namespace {
// A message box over the game, shown from the main loop (the opener's failure is heard on its own
// thread).
void tellPlayer(const std::string& text) {
    engine::Director::getInstance().getScheduler().performFunctionInMainThread([text] {
        if (engine::GLView* view = engine::Director::getInstance().getOpenGLView())
            view->showMessageBox("Tovanelle", text);
    });
}
} // namespace

void DesktopHost::open(const std::string& target, const std::string& otherwise) {
    const std::vector<std::string> argv = {_config.opener, target};
    // An opener that gives up at once found nothing to open the file or page with. One that ends in
    // failure later was a viewer or browser the player has looked at and closed: nothing to say then.
    const auto asked = std::chrono::steady_clock::now();
    auto failed = [otherwise, asked](int) {
        if (std::chrono::steady_clock::now() - asked < std::chrono::seconds(10)) tellPlayer(otherwise);
    };
    const bool started = _config.spawn ? _config.spawn(argv) : spawnDetached(argv, failed);
    if (started) return;
    engine::log("Could not start %s", _config.opener.c_str());
    tellPlayer(otherwise);
}

std::string DesktopHost::copyToPictures() {
    const std::string folder = picturesDir();
    const std::string saved = copyPictureInto(writableDir() + "my_image.jpg", folder, std::time(nullptr));
    if (saved.empty()) {
        engine::log("Could not save the picture to %s", folder.c_str());
        return {};
    }
    engine::log("Picture saved as %s", saved.c_str());
    std::lock_guard<std::mutex> lock(_mutex);
    _lastPicture = saved;
    return saved;
}

void DesktopHost::saveImageToLibrary() {
    // As on the phone, the player hears of a picture that did not reach the pictures folder.
    if (copyToPictures().empty()) HostCallbacks::imageDownloaded(false);
}

void DesktopHost::openShareActivityWithScore(long long /*score*/) {
    // A computer has no share sheet: the picture goes into the pictures folder, as a saved one does,
    // and opens there in the picture viewer, from where it can be sent on. The game's own folder, with
    // its settings, is never shown.
    const std::string saved = copyToPictures();
    if (saved.empty()) {
        tellPlayer("The picture could not be put in your pictures folder (" + picturesDir() + ").");
        return;
    }
    open(saved, "Your picture is in your pictures folder:\n" + saved);
}

void DesktopHost::openURL(const std::string& url) {
    const std::string link = desktopLinkFor(url);
    if (link.empty()) {
        engine::log("Link not opened: not a store or https link");
        return;
    }
    open(link, "To see more games, open this page in your web browser:\n" + link);
}

void DesktopHost::hideMoreButton() {} // the desktop shows no more button of its own

void DesktopHost::reviewInit() {}

void DesktopHost::reviewShow(bool /*immediately*/) { engine::log("Review prompt: thank you for playing Tovanelle"); }

void DesktopHost::analyticsInit() {}

void DesktopHost::analyticsSetUserProperty(const std::string& /*name*/, const std::string& /*value*/) {
    // Nothing about the user is kept on a computer.
}

void DesktopHost::analyticsSetScreen(const std::string& name, const std::string& /*screenClass*/) {
    engine::log("Screen: %s", name.c_str());
}

} // namespace desktop
