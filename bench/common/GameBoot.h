// Boots the game headless for the scene benchmarks: an offscreen GL view of the window size, silent
// audio, a host port that only counts the calls it gets, the repository's Resources/ as the packaged
// root, a temporary writable folder, and GameApp launched the way the platform launches it (so the
// design resolution, the tall-screen layout and the search paths are the game's own).
//
// Also the table of every scene of the game, by name, with its factory: the front scenes and every
// class of the workshop, stubs included, so a benchmark measures a scene as soon as it is built.
#pragma once

#include "bridge/NativeInterface.h"
#include "engine/Engine.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/render/FrameView.h"
#include "front/MainScreen.h"
#include "front/Splash.h"
#include "shell/GameApp.h"
#include "shell/GameState.h"
#include "toolkit/ScenePictures.h"
#include "toolkit/SceneRoutes.h"
#include "workshop/CreamTable.h"
#include "workshop/StickerTable.h"
#include "common/TableSteps.h"
#include "workshop/BatterKitchen.h"
#include "workshop/CakeReady.h"
#include "workshop/CakeSelection.h"
#include "workshop/Oven.h"

#include <GLES2/gl2.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace bench {

class CountingHost : public HostPort {
public:
    std::string cachePath() override { return {}; }
    void unzipResources(const std::string&) override {}
    void saveImageToLibrary() override { ++saves; }
    void openShareActivityWithScore(long long) override { ++shares; }
    void openURL(const std::string&) override {}
    void hideMoreButton() override {}
    std::atomic<int> saves{0};
    std::atomic<int> shares{0};
};

struct SceneEntry {
    const char* name;
    std::function<engine::Scene*()> create;
};

// In the order a player meets them. The cake-ready layer is shown the way the game shows it: over the
// sticker table, as a child of its layer.
inline std::vector<SceneEntry> gameScenes() {
    return {
        {"splash", [] { return Splash::createScene(); }},
        {"main menu", [] { return MainScreen::createScene(); }},
        {"cake selection", [] { return CakeSelection::createScene(); }},
        {"batter kitchen", [] { return BatterKitchen::createScene(); }},
        {"oven", [] { return Oven::createScene(); }},
        {"cream and decoratives", [] { return CreamTable::createScene(); }},
        {"sticker table", [] { return StickerTable::createScene(); }},
        {"cake ready",
         [] {
             engine::Scene* scene = StickerTable::createScene();
             engine::Node* parent = scene->getChildren().empty() ? static_cast<engine::Node*>(scene)
                                                                 : scene->getChildren().front();
             if (CakeReady* ready = CakeReady::create()) parent->addChild(ready, 1000, 5000);
             return scene;
         }},
    };
}

class GameBoot;

// One of the game's switches between scenes, the way the game makes it.
struct GameSwitch {
    const char* name;
    std::function<void()> request; // what the game does to switch (the new scene comes the next frame)
    bool emptiesCache;             // the switch empties the texture cache first
    std::function<void()> setUp;   // what happens before it (the splash's report, a cake's tap), untimed
};

// The switches of one cake in the player's order, from the first scene to home: the splash (its
// picture prepared as the launcher does while its window opens), the splash's move to the main menu
// 0.2 s after the host's report, each button that leaves a scene, the cake-ready layer added over the
// live sticker table as its next button does, and home to the main menu.
inline std::vector<GameSwitch> gameSwitches(GameBoot& boot);

class GameBoot {
public:
    // Quiet: the game's log lines are counted, not printed (BENCH_LOG=1 prints them).
    bool start(int width = 768, int height = 1024) {
        if (!std::getenv("BENCH_LOG")) engine::setLogSink([](const std::string&) {});
        engine::GLView* view = engine::createHeadlessView("bench", width, height, true);
        if (!view) {
            std::fprintf(stderr, "no headless GL context: nothing to measure\n");
            return false;
        }
        engine::Director& director = engine::Director::getInstance();
        director.setOpenGLView(view);
        director.setFixedStep(1.f / 60.f);
        engine::AudioEngine::setBackend(nullptr); // silent
        char tmpl[] = "/tmp/tovanelle-bench-XXXXXX";
        const char* dir = ::mkdtemp(tmpl);
        if (!dir) return false;
        _writable = std::string(dir) + "/";
        engine::FileUtils& files = engine::FileUtils::getInstance();
        files.setDefaultResourceRootPath(std::string(TOVANELLE_SOURCE_DIR) + "/Resources/");
        files.setWritablePath(_writable);
        engine::Settings::getInstance().setFilePath(_writable + "settings.json");
        auto host = std::make_unique<CountingHost>();
        _host = host.get();
        NativeInterface::setHostPort(std::move(host));
        GameApp* app = gameAppMain();
        app->initGLContextAttrs();
        if (!app->applicationDidFinishLaunching()) return false;
        frame();
        return true;
    }

    ~GameBoot() {
        engine::RenderTexture::finishPendingSaves();
        engine::Director& director = engine::Director::getInstance();
        director.reset();
        engine::TextureCache::getInstance().removeAllTextures();
        GameAppOwner::destroy();
        NativeInterface::setHostPort(nullptr);
        director.setOpenGLView(nullptr);
        engine::AutoreleasePool::instance().drain();
        engine::setLogSink(nullptr);
        std::error_code ec;
        if (!_writable.empty()) std::filesystem::remove_all(_writable, ec);
    }

    // One frame of the game, drawn and finished by GL.
    void frame() {
        engine::Director::getInstance().mainLoop(1.f / 60.f);
        glFinish();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // `n` frames at the game's pace (60 a second): time for what runs beside the frames.
    void play(int n) {
        for (int i = 0; i < n; ++i) {
            const auto start = std::chrono::steady_clock::now();
            frame();
            std::this_thread::sleep_until(start + std::chrono::microseconds(16667));
        }
    }

    // What a button that leaves its scene does, then the new scene in place of the old, without a
    // transition. The new scene is drawn in the next frame.
    void switchTo(const SceneEntry& entry) {
        leaveSceneByButton();
        engine::Director::getInstance().replaceScene(entry.create());
    }

    // The scene's layer (its first child), or the scene itself.
    static engine::Node* runningLayer() {
        engine::Scene* scene = engine::Director::getInstance().getRunningScene();
        if (!scene) return nullptr;
        return scene->getChildren().empty() ? static_cast<engine::Node*>(scene) : scene->getChildren().front();
    }

    CountingHost& host() { return *_host; }
    const std::string& writable() const { return _writable; }

private:
    CountingHost* _host = nullptr;
    std::string _writable;
};

inline std::vector<GameSwitch> gameSwitches(GameBoot& boot) {
    auto replaceWith = [](std::function<engine::Scene*()> make) {
        return [make] { engine::Director::getInstance().replaceScene(make()); };
    };
    auto byButton = [](std::function<engine::Scene*()> make) {
        return [make] {
            leaveSceneByButton();
            engine::Director::getInstance().replaceScene(make());
        };
    };
    return {
        {"splash", replaceWith([] { return Splash::createScene(); }), false,
         [] {
             engine::TextureCache& cache = engine::TextureCache::getInstance();
             cache.prepareImages(picturesOfScene(ScenePictures::Splash), true);
             while (cache.getPreparedImagesPending() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
         }},
        {"main menu", replaceWith([] { return MainScreen::createScene(); }), false,
         [&boot] {
             gameState().resourcesUnpacked = 1; // the host's report: the splash sees it in its next frame
             boot.play(12);
         }},
        {"cake selection", byButton([] { return CakeSelection::createScene(); }), true, nullptr},
        {"batter kitchen", byButton([] { return BatterKitchen::createScene(); }), true,
         [&boot] {
             // A tap on a cake: its name is spoken (about a second) while its kitchen is prepared.
             prepareScene(ScenePictures::Kitchen);
             boot.play(60);
         }},
        {"oven", byButton([] { return Oven::createScene(); }), true, nullptr},
        {"cream and decoratives", byButton([] { return CreamTable::createScene(); }), true, nullptr},
        {"sticker table", byButton([] { return StickerTable::createScene(); }), true, nullptr},
        {"cake ready (layer)",
         [] {
             if (auto* table = dynamic_cast<StickerTable*>(GameBoot::runningLayer()))
                 StickerTableSteps::showCakeReady(*table);
         },
         true, nullptr},
        {"home to main menu", replaceWith([] { return MainScreen::createScene(); }), false, nullptr},
    };
}

} // namespace bench
