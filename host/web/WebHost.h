// The browser host: does in a web page the jobs the phone's host activity does. Its cache folder is a
// folder of the game's in-memory file system; the splash's unpack request unpacks the menu's bundle
// (which the page fetched meanwhile, with a progress bar) there, and the page then brings the menu's
// music and the rest of the game in the background (the way to the cake selection waits for them:
// WaitingScene.h); saving offers the picture as a download; sharing uses the browser's share sheet
// where there is one and a download where there is none; links open in a new tab. The archive
// password the game passes is never handed to the page: the bundles have none. The page's side of
// each job is Module.tovanelleHost (host.js).
#pragma once

#include "bridge/NativeInterface.h"

#include <string>

namespace web {

struct WebHostConfig {
    std::string cacheDir = "/cache";        // where the bundle is unpacked
    std::string writableDir = "/writable/"; // where the game writes "my_image.jpg"
    std::string bundleUrl = "menu.tar";     // the menu's files; the page fetches the rest after them
    bool openLinks = true;                  // false during autoplay: links are logged, not opened
};

class WebHost : public HostPort {
public:
    explicit WebHost(WebHostConfig config);

    std::string cachePath() override;
    void unzipResources(const std::string& password) override;
    void saveImageToLibrary() override;
    void openShareActivityWithScore(long long score) override;
    void openURL(const std::string& url) override;
    void hideMoreButton() override;

    void reviewShow(bool immediately) override;
    void analyticsSetScreen(const std::string& name, const std::string& screenClass) override;

    const WebHostConfig& config() const { return _config; }

private:
    WebHostConfig _config;
};

// The page calls these (exported) when the bundle's download ends.
extern "C" void tovanelleBundleArrived(const uint8_t* data, size_t size);
extern "C" void tovanelleBundleFailed(const char* why);
// The rest of the game's files, downloaded in the background once the menu's are unpacked: the menu's
// music, then everything else (`last`).
extern "C" void tovanelleRestArrived(const uint8_t* data, size_t size, int last);

} // namespace web
