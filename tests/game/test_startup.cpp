// Start-up: the order of the launch steps, the display adaptation per window shape, the first-launch
// settings, the resource search paths, the splash as first scene, and pausing in the background.
#include "GameHarness.h"

#include "front/Splash.h"
#include "shell/GameState.h"
#include "toolkit/DesignUnits.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace engine;
using game_test::GameHarness;
using game_test::GameOptions;

namespace {

GameOptions window(int w, int h) {
    GameOptions o;
    o.width = w;
    o.height = h;
    return o;
}

TEST(Startup, ContextAttributesForEveryView) {
    GameHarness g(window(768, 1024));
    const GLContextAttrs a = GLView::getGLContextAttrs();
    EXPECT_EQ(a.redBits, 8);
    EXPECT_EQ(a.greenBits, 8);
    EXPECT_EQ(a.blueBits, 8);
    EXPECT_EQ(a.alphaBits, 8);
    EXPECT_EQ(a.depthBits, 24);
    EXPECT_EQ(a.stencilBits, 8);
    EXPECT_EQ(a.multisamplingCount, 0);
}

// The design resolution and the tall-screen values follow the window's shape; a square is portrait.
TEST(Startup, DisplayAdaptsToTheWindowShape) {
    struct Row {
        int w, h;
        float designW, designH, i5;
        const char* log;
    };
    const Row rows[] = {
        {768, 1024, 768, 1024, 168, "winSize=768.000000,1024.000000"},
        {600, 1000, 768, 1024, 168, "winSize=600.000000,1000.000000"},
        {800, 800, 768, 1024, 168, "winSize=800.000000,800.000000"},
        {1280, 720, 1024, 768, 0, "winSize=1280.000000,720.000000"},
        {1024, 768, 1024, 768, 0, "winSize=1024.000000,768.000000"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.w << "x" << r.h);
        GameHarness g(window(r.w, r.h));
        GLView* view = Director::getInstance().getOpenGLView();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->getDesignResolutionSize().width, r.designW);
        EXPECT_EQ(view->getDesignResolutionSize().height, r.designH);
        EXPECT_EQ(view->getResolutionPolicy(), ResolutionPolicy::EXACT_FIT);
        EXPECT_EQ(Director::getInstance().getWinSize().width, r.designW);
        EXPECT_EQ(Director::getInstance().getWinSize().height, r.designH);
        EXPECT_EQ(gameState().edgeOffset, r.i5);
        EXPECT_TRUE(gameState().tallLayout);
        EXPECT_TRUE(g.h().logged(r.log));
        EXPECT_FLOAT_EQ(designX(1), 1.f);
        EXPECT_FLOAT_EQ(designY(1), 1.f);
    }
}

TEST(Startup, DirectorSettings) {
    Director::getInstance().setDisplayStats(true);
    GameHarness g;
    EXPECT_FALSE(Director::getInstance().isDisplayStats());
    EXPECT_EQ(Director::getInstance().getAnimationInterval(), 0.016666668f);
}

// Plugins come first, then the host is asked for its cache folder twice, and the splash runs as
// the first scene without a transition.
TEST(Startup, LaunchOrderAndFirstScene) {
    GameHarness g;
    const std::vector<std::string> expected = {"reviewInit", "analyticsInit", "analyticsSetUserProperty", "getCashPath",
                                               "getCashPath"};
    EXPECT_EQ(g.host().names(), expected);
    EXPECT_EQ(g.host().calls()[2].arg, "Tovanelle=");
    EXPECT_NE(g.layer<Splash>(), nullptr);
    EXPECT_EQ(dynamic_cast<TransitionScene*>(g.h().runningScene()), nullptr);
    EXPECT_EQ(Application::getInstance(), g.app());
}

TEST(Startup, ViewCreatedWithTheGameTitleWhenTheDirectorHasNone) {
    GameOptions o;
    o.launch = false;
    GameHarness g(o);
    Director::getInstance().setOpenGLView(nullptr);
    ASSERT_TRUE(g.launch());
    GLView* view = Director::getInstance().getOpenGLView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getTitle(), "Tovanelle");
    EXPECT_EQ(view->getDesignResolutionSize().width, 768.f);
    EXPECT_NE(g.layer<Splash>(), nullptr);
}

// A second launch keeps the coins; the scale ratio is reset every launch.
TEST(Startup, FirstLaunchSettingsAreWrittenOnce) {
    GameOptions o;
    o.launch = false;
    GameHarness g(o);
    Settings& settings = Settings::getInstance();
    EXPECT_FALSE(settings.getBoolForKey("IasAppLoadeFirstTime", false));
    ASSERT_TRUE(g.launch());
    // Read back from the file, as the next process would.
    settings.setFilePath(settings.getFilePath());
    EXPECT_TRUE(settings.getBoolForKey("IasAppLoadeFirstTime", false));
    EXPECT_EQ(settings.getIntegerForKey("TotaleCoins", -1), 0);
    EXPECT_FLOAT_EQ(settings.getFloatForKey("ScaleRatio", -1.f), 1.f);

    settings.setIntegerForKey("TotaleCoins", 42);
    settings.setFloatForKey("ScaleRatio", 0.8f);
    ASSERT_TRUE(settings.flush());
    settings.setFilePath(settings.getFilePath());
    Director::getInstance().reset();
    ASSERT_TRUE(g.launch());
    settings.setFilePath(settings.getFilePath());
    EXPECT_EQ(settings.getIntegerForKey("TotaleCoins", -1), 42);
    EXPECT_FLOAT_EQ(settings.getFloatForKey("ScaleRatio", -1.f), 1.f);
    EXPECT_TRUE(settings.getBoolForKey("IasAppLoadeFirstTime", false));
}

// A settings file that a damaged disk or another program left behind never stops the start: the
// splash runs, the coins the player had stay, and the file written back is at most 64 KB. The crowded
// file (0.8 MB) puts 50,000 keys before the game's own, in its order and in the store's (digits first).
TEST(Startup, DamagedSettingsFilesNeitherStopTheStartNorLoseTheCoins) {
    std::string deep = "{\"IasAppLoadeFirstTime\": true, \"TotaleCoins\": 42, \"deep\": ";
    for (int i = 0; i < 80000; ++i) deep += "{\"a\":";
    deep += "1" + std::string(80000, '}') + "}";
    std::string crowded = "{";
    for (int i = 0; i < 50000; ++i) crowded += "\"0" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
    crowded += "\"MoreGamesLink\": \"market://details?id=cake\", \"IasAppLoadeFirstTime\": true, \"TotaleCoins\": 42}";
    std::string nested = "{\"IasAppLoadeFirstTime\": true, \"TotaleCoins\": 42, \"tree\": ";
    for (int i = 0; i < 10000; ++i) nested += "[";
    nested += std::string(10000, ']') + "}";
    for (const std::string* text : {&deep, &crowded, &nested}) {
        SCOPED_TRACE(text->substr(0, 40));
        GameOptions o;
        o.launch = false;
        GameHarness g(o);
        Settings& settings = Settings::getInstance();
        const std::string path = settings.getFilePath();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << *text;
        settings.setFilePath(path);
        ASSERT_TRUE(g.launch());
        EXPECT_NE(g.layer<Splash>(), nullptr);
        ASSERT_LE(std::filesystem::file_size(path), 64u << 10);
        settings.setFilePath(path); // as the next start reads it
        EXPECT_EQ(settings.getIntegerForKey("TotaleCoins", -1), 42);
        EXPECT_TRUE(settings.getBoolForKey("IasAppLoadeFirstTime", false));
        EXPECT_FLOAT_EQ(settings.getFloatForKey("ScaleRatio", -1.f), 1.f);
        if (text == &crowded) {
            EXPECT_EQ(settings.getStringForKey("MoreGamesLink"), "market://details?id=cake");
        }
    }
}

// Saves killed half-way leave temporaries in the writable folder: start-up removes the game's own
// ones that are older than a minute, and nothing else.
TEST(Startup, RemovesLeftOverTemporariesOfTheGamesOwnFiles) {
    GameOptions o;
    o.launch = false;
    GameHarness g(o);
    const std::string dir = g.h().writableDir();
    struct Row {
        std::string name;
        bool old;     // last changed ten minutes ago (else now)
        bool removed; // by the start
    };
    const Row rows[] = {
        {"my_image.jpg.tmp-Ab3dE9", true, true},
        {"my_cake.png.tmp-000000", true, true},
        {"my_cakemacker.png.tmp-zZ9aQ1", true, true},
        {"settings.json.tmp-k2LmN8", true, true},
        {"settings.json.unreadable-20250101-120000.tmp-Q1w2E3", true, true},
        {"my_image.jpg.tmp-Ab3dE9x", true, false}, // not mkstemp's six
        {"my_image.jpg.tmp-Ab3d", true, false},
        {"my_image.jpg.tmp-Ab3d.9", true, false},
        {"notes.txt.tmp-Ab3dE9", true, false},    // not the game's file
        {"my_image.jpg", true, false},            // the file itself
        {"my_cake.png.tmp-Fresh1", false, false}, // a save that may still run
        {"settings.json.unreadable-20250101-120000", true, false},
    };
    for (const Row& r : rows) {
        std::ofstream(dir + r.name) << "bytes";
        if (r.old) {
            struct timespec t[2] = {{time(nullptr) - 600, 0}, {time(nullptr) - 600, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, (dir + r.name).c_str(), t, AT_SYMLINK_NOFOLLOW), 0);
        }
    }
    // A folder and a link by a game temporary's name are not files of the game's.
    std::filesystem::create_directories(dir + "my_cake.png.tmp-Folder/inside");
    ASSERT_EQ(::symlink((dir + "notes.txt.tmp-Ab3dE9").c_str(), (dir + "my_image.jpg.tmp-Link01").c_str()), 0);
    struct timespec t[2] = {{time(nullptr) - 600, 0}, {time(nullptr) - 600, 0}};
    ::utimensat(AT_FDCWD, (dir + "my_image.jpg.tmp-Link01").c_str(), t, AT_SYMLINK_NOFOLLOW);
    ::utimensat(AT_FDCWD, (dir + "my_cake.png.tmp-Folder").c_str(), t, 0);

    ASSERT_TRUE(g.launch());
    for (const Row& r : rows) EXPECT_EQ(std::filesystem::exists(dir + r.name), !r.removed) << r.name;
    EXPECT_TRUE(std::filesystem::exists(dir + "my_cake.png.tmp-Folder/inside"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir + "my_image.jpg.tmp-Link01"));
    EXPECT_TRUE(g.h().logged("removed the left-over temporary file " + dir.substr(0, dir.size() - 1) +
                             "/my_image.jpg.tmp-Ab3dE9"));
}

// The host's cache first (as given, then its Resources/ folder), then the writable Resources/, then
// the packaged root; a missing cache method gives the empty entry, which is the packaged root.
TEST(Startup, SearchPaths) {
    struct Row {
        std::string cash;
        std::vector<std::string> first;
    };
    const Row rows[] = {
        {"/data/cache", {"/data/cache/", "/data/cache/Resources/"}},
        {"/data/cache/", {"/data/cache/", "/data/cache//Resources/"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.cash);
        GameOptions o;
        o.cachePath = r.cash;
        GameHarness g(o);
        const std::string root = FileUtils::getInstance().getDefaultResourceRootPath();
        const std::vector<std::string> expected = {r.first[0], r.first[1], g.h().writableDir() + "Resources/", root};
        EXPECT_EQ(FileUtils::getInstance().getSearchPaths(), expected);
    }
    GameHarness g; // no cache folder
    const std::string root = FileUtils::getInstance().getDefaultResourceRootPath();
    const std::vector<std::string> expected = {root, "/Resources/", g.h().writableDir() + "Resources/"};
    EXPECT_EQ(FileUtils::getInstance().getSearchPaths(), expected);
    EXPECT_NE(g.layer<Splash>(), nullptr);
}

// Files unpacked into the host's cache win over the packaged ones.
TEST(Startup, CacheFolderIsSearchedFirst) {
    harness::TempDir packaged, cache;
    ASSERT_TRUE(game_test::writeFixturePng(packaged.path() + "pic.png", 4, 4));
    ASSERT_TRUE(FileUtils::getInstance().createDirectories(cache.path() + "Resources"));
    ASSERT_TRUE(game_test::writeFixturePng(cache.path() + "Resources/pic.png", 8, 8));
    GameOptions o;
    o.resources = packaged.path();
    o.cachePath = cache.path().substr(0, cache.path().size() - 1); // no trailing separator
    GameHarness g(o);
    EXPECT_EQ(FileUtils::getInstance().fullPathForFilename("pic.png"), cache.path() + "Resources/pic.png");
    ASSERT_TRUE(game_test::writeFixturePng(cache.path() + "pic.png", 2, 2));
    FileUtils::getInstance().purgeCachedEntries();
    EXPECT_EQ(FileUtils::getInstance().fullPathForFilename("pic.png"), cache.path() + "pic.png");
}

// In the background no frame runs, so the splash's timer does not advance; music is left alone.
TEST(Startup, BackgroundStopsFramesAndForegroundResumes) {
    GameHarness g;
    g.h().step(30); // 0.5 s of splash
    g.app()->applicationDidEnterBackground();
    EXPECT_FALSE(Director::getInstance().isAnimating());
    const size_t audioEvents = g.audio().events().size();
    g.h().step(120);
    EXPECT_EQ(g.host().count("unzipResources"), 0u);
    g.app()->applicationWillEnterForeground();
    EXPECT_TRUE(Director::getInstance().isAnimating());
    EXPECT_EQ(g.audio().events().size(), audioEvents);
    int frames = 0;
    while (g.host().count("unzipResources") == 0 && frames < 200) {
        g.h().step();
        ++frames;
    }
    // 1.5 s in all, of which about 0.5 s ran before the pause (launch frame included).
    EXPECT_NEAR(frames, 59, 1);
}

TEST(Startup, OwnerKeepsOneApp) {
    GameHarness g;
    GameApp* first = GameAppOwner::get();
    ASSERT_EQ(first, g.app());
    GameApp* second = GameAppOwner::create();
    EXPECT_EQ(GameAppOwner::get(), second);
    EXPECT_EQ(Application::getInstance(), second);
    GameAppOwner::destroy();
    EXPECT_EQ(GameAppOwner::get(), nullptr);
    EXPECT_EQ(Application::getInstance(), nullptr);
}

} // namespace
