#include "WebHost.h"

#include "ResourceBundle.h"
#include "StoreLinks.h"
#include "WaitingScene.h"

#include "toolkit/SceneRoutes.h"

#include "engine/base/Log.h"

#include <emscripten.h>

#include <utility>

namespace web {
namespace {

WebHost* g_host = nullptr;

// JavaScript, not C++: clang-format would break it (=== into == =, object literals).
// clang-format off
EM_JS(void, pageDownloadBundle, (const char* url), { Module.tovanelleHost.downloadBundle(UTF8ToString(url)); });
EM_JS(void, pageRestDone, (int ok, const char* message, int last), {
    Module.tovanelleHost.restDone(!!ok, UTF8ToString(message), !!last);
});
EM_JS(void, pageBundleDone, (int ok, const char* message), { Module.tovanelleHost.bundleDone(!!ok, UTF8ToString(message)); });
EM_JS(void, pageOfferPicture, (const char* path, int share), {
    Module.tovanelleHost.offerPicture(UTF8ToString(path), share ? "share" : "save");
});
EM_JS(void, pageOpenLink, (const char* url), { Module.tovanelleHost.openLink(UTF8ToString(url)); });
EM_JS(void, pageScreenShown, (const char* name), { Module.tovanelleHost.screenShown(UTF8ToString(name)); });
// clang-format on

} // namespace

WebHost::WebHost(WebHostConfig config) : _config(std::move(config)) { g_host = this; }

std::string WebHost::cachePath() { return _config.cacheDir; }

void WebHost::unzipResources(const std::string& /*password*/) {
    // The bundle is not encrypted: a password handed to a page would be no secret.
    engine::log("web: downloading the resources (%s)", _config.bundleUrl.c_str());
    pageDownloadBundle(_config.bundleUrl.c_str());
}

void WebHost::saveImageToLibrary() { pageOfferPicture((_config.writableDir + "my_image.jpg").c_str(), 0); }

void WebHost::openShareActivityWithScore(long long /*score*/) {
    pageOfferPicture((_config.writableDir + "my_image.jpg").c_str(), 1);
}

void WebHost::openURL(const std::string& url) {
    const std::string link = browserLinkFor(url);
    if (link.empty()) {
        engine::log("Link not opened: not a store or https link");
        return;
    }
    if (!_config.openLinks) {
        engine::log("autoplay: not opening %s", link.c_str());
        return;
    }
    pageOpenLink(link.c_str());
}

void WebHost::hideMoreButton() {} // the page shows no more button of its own

void WebHost::reviewShow(bool /*immediately*/) { engine::log("Review prompt: thank you for playing Tovanelle"); }

void WebHost::analyticsSetScreen(const std::string& name, const std::string& /*screenClass*/) {
    // Nothing about the player leaves the page.
    engine::log("Screen: %s", name.c_str());
    pageScreenShown(name.c_str());
}

extern "C" EMSCRIPTEN_KEEPALIVE void tovanelleBundleArrived(const uint8_t* data, size_t size) {
    if (!g_host) return;
    const BundleResult result = unpackBundle(data, size, g_host->config().cacheDir);
    engine::log("web: %s", result.message.c_str());
    // The menu's files are here; the rest follows in the background, and the way past the menu
    // waits for it if the player is quicker.
    if (result.ok) setCakeSelectionSceneFactory(cakeSelectionWhenReady);
    pageBundleDone(result.ok, result.message.c_str());
    HostCallbacks::unzipFinished(result.ok);
}

extern "C" EMSCRIPTEN_KEEPALIVE void tovanelleRestArrived(const uint8_t* data, size_t size, int last) {
    if (!g_host) return;
    const BundleResult result = unpackBundle(data, size, g_host->config().cacheDir);
    engine::log("web: %s: %s", last ? "the rest of the game" : "the menu's music", result.message.c_str());
    if (result.ok && last) setRestOfFilesReady();
    pageRestDone(result.ok, result.message.c_str(), last);
}

extern "C" EMSCRIPTEN_KEEPALIVE void tovanelleBundleFailed(const char* why) {
    engine::log("web: the resources could not be downloaded: %s", why ? why : "");
    HostCallbacks::unzipFinished(false);
}

} // namespace web
