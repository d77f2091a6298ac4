// The game's own start with the desktop host underneath: start-up asks the host for its cache folder
// (twice) and searches it first, the splash asks for the unpack 1.5 s after it is built, the desktop
// host unpacks on its worker thread and reports, and the main menu follows. A second start finds the
// set already unpacked; an archive that is refused later leaves that set in use, and without any set
// the player is told why while the splash waits.
#include "DesktopHost.h"
#include "ZipFixtures.h"

#include "GameHarness.h"
#include "front/MainScreen.h"
#include "front/Splash.h"
#include "shell/GameState.h"

#include <gtest/gtest.h>

#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>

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

// The archive is replaced by one that is not the game's (a plain zip): the set of the first start
// still starts the game.
TEST_F(GameStart, ARefusedArchiveStartsTheGameWithThePreviousSet) {
    {
        game_test::GameOptions options;
        options.launch = false;
        game_test::GameHarness game(options);
        startGame(game, desktop::UnpackResult::Status::Unpacked);
    }
    ASSERT_TRUE(zipfix::writeAesArchive(root + "resources.zip", {{"only_in_archive.png", "other bytes"}}, ""));
    struct timespec later[2] = {{1800000000, 0}, {1800000000, 0}};
    ::utimensat(AT_FDCWD, (root + "resources.zip").c_str(), later, 0);
    game_test::GameOptions options;
    options.launch = false;
    game_test::GameHarness game(options);
    startGame(game, desktop::UnpackResult::Status::KeptPrevious);
    EXPECT_EQ(zipfix::readFile(root + "cache/Resources/only_in_archive.png"), "png bytes");
}

// No set to fall back on: the splash keeps waiting, and the player reads why in a message box (and on
// standard error).
TEST_F(GameStart, WithoutAnyCompleteSetThePlayerIsToldWhy) {
    ASSERT_TRUE(zipfix::writeFile(root + "resources.zip", zipfix::buildRawZip({})));
    game_test::GameOptions options;
    options.launch = false;
    game_test::GameHarness game(options);
    setLogSink([this](const std::string& line) {
        std::lock_guard<std::mutex> lock(logMutex);
        lines.push_back(line);
    });
    desktop::DesktopHostConfig config;
    config.cacheDir = root + "cache";
    config.archivePath = root + "resources.zip";
    config.writableDir = root + "writable/";
    auto owned = std::make_unique<desktop::DesktopHost>(config);
    desktop::DesktopHost* host = owned.get();
    NativeInterface::setHostPort(std::move(owned));
    ASSERT_TRUE(game.launch());
    testing::internal::CaptureStderr();
    while (game.sinceLaunch() < 1.5 + 1e-6) game.h().step();
    host->waitForUnpack();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "tovanelle: the game cannot start: refused the archive: it holds no files\n");
    for (int i = 0; i < 60; ++i) game.h().step();
    EXPECT_EQ(gameState().resourcesUnpacked.load(), 0);
    EXPECT_NE(game.layer<Splash>(), nullptr);
    EXPECT_EQ(game.layer<MainScreen>(), nullptr);
    setLogSink(nullptr);
    int boxes = 0;
    for (const std::string& line : lines)
        boxes += line ==
                 "Tovanelle: The game's pictures and sounds could not be unpacked, so the game cannot start.\n\n"
                 "refused the archive: it holds no files\n\nReinstalling the game may help.";
    EXPECT_EQ(boxes, 1);
    NativeInterface::setHostPort(nullptr);
}

} // namespace
