// The game's own start with the desktop host underneath: start-up asks the host for its cache folder
// (twice) and searches it first, the splash asks for the unpack 1.5 s after it is built, the desktop
// host unpacks on its worker thread and reports, and the main menu follows. A second start finds the
// set already unpacked.
#include "DesktopHost.h"
#include "ZipFixtures.h"

#include "GameHarness.h"
#include "front/MainScreen.h"
#include "front/Splash.h"
#include "shell/GameState.h"

#include <gtest/gtest.h>

#include <mutex>

namespace {

using namespace engine;

class GameStart : public ::testing::Test {
protected:
    void SetUp() override {
        root = tmp.path();
        // Only the archive holds this picture; the splash's own picture ships in the packaged root.
        ASSERT_TRUE(zipfix::writeAesArchive(root + "resources.zip", {{"only_in_archive.png", "png bytes"}},
                                            Splash::archivePassword()));
    }

    // Boots the game with a desktop host and steps until the main menu runs (or time runs out).
    void startGame(game_test::GameHarness& game, desktop::UnpackResult::Status expected) {
        setLogSink([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(logMutex);
            lines.push_back(line);
        });
        desktop::DesktopHostConfig config;
        config.cacheDir = root + "cache";
        config.archivePath = root + "resources.zip";
        config.writableDir = root + "writable/";
        config.spawn = [](const std::vector<std::string>&) { return true; };
        auto owned = std::make_unique<desktop::DesktopHost>(config);
        desktop::DesktopHost* host = owned.get();
        NativeInterface::setHostPort(std::move(owned));
        ASSERT_TRUE(game.launch());

        const auto& paths = FileUtils::getInstance().getSearchPaths();
        ASSERT_GE(paths.size(), 2u);
        EXPECT_EQ(paths[0], root + "cache/");
        EXPECT_EQ(paths[1], root + "cache/Resources/");

        // Up to the unpack request at 1.5 s; then the worker's report.
        while (game.sinceLaunch() < 1.5 + 1e-6) game.h().step();
        host->waitForUnpack();
        EXPECT_EQ(host->lastUnpackResult().status, expected) << host->lastUnpackResult().message;
        EXPECT_EQ(gameState().resourcesUnpacked.load(), 1);
        for (int i = 0; i < 30 && !game.layer<MainScreen>(); ++i) game.h().step();
        EXPECT_NE(game.layer<MainScreen>(), nullptr);
        EXPECT_EQ(FileUtils::getInstance().fullPathForFilename("only_in_archive.png"),
                  root + "cache/Resources/only_in_archive.png");
        setLogSink(nullptr);
    }

    harness::TempDir tmp;
    std::string root;
    std::mutex logMutex;
    std::vector<std::string> lines;
};

TEST_F(GameStart, FirstStartUnpacksThenTheSecondFindsTheSet) {
    {
        game_test::GameOptions options;
        options.launch = false;
        game_test::GameHarness game(options);
        startGame(game, desktop::UnpackResult::Status::Unpacked);
    }
    {
        game_test::GameOptions options;
        options.launch = false;
        game_test::GameHarness game(options);
        startGame(game, desktop::UnpackResult::Status::AlreadyUnpacked);
    }
    for (const std::string& line : lines) EXPECT_EQ(line.find(Splash::archivePassword()), std::string::npos) << line;
}

} // namespace
