// The desktop host behind NativeInterface: the cache folder, the unpack on a worker thread reported
// through the unzip callback, pictures copied into the pictures folder, links and shares through the
// desktop opener (an argument vector, never a shell) and a message box when there is no opener, and
// the launcher's --unpack-only.
#include "DesktopHost.h"
#include "DesktopSystem.h"
#include "ZipFixtures.h"

#include "bridge/NativeInterface.h"
#include "shell/GameState.h"

#include "Harness.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;
using desktop::DesktopHost;
using desktop::DesktopHostConfig;
using namespace engine;

// Encrypts the archives built here and is later searched for in the log, so it must be text that
// no ordinary log line could contain.
const std::string kPassword = "0123456789abcdefghijklmnopqrstuvwxyz01";

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    // The name is kept as a pointer, not copied, so it must outlive the object; the tests pass
    // literals.
    ScopedEnv(const char* name, const std::string& value) : _name(name) {
        // The old value is copied before setenv runs, which may overwrite what getenv returned.
        // `_had` tells a variable that was unset from one that was set to nothing, so the
        // destructor can put back either state.
        if (const char* old = std::getenv(name)) _old = old, _had = true;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (_had) ::setenv(_name, _old.c_str(), 1);
        else ::unsetenv(_name);
    }

private:
    const char* _name;
    std::string _old;
    bool _had = false;
};

// Makes an executable script. Placed in the test's bin folder with PATH pointing there, it is
// found in place of the system's program of the same name.
void writeScript(const std::string& path, const std::string& body) {
    zipfix::writeFile(path, "#!/bin/sh\n" + body);
    ::chmod(path.c_str(), 0755);
}

// Gives each test its own temporary tree, a fresh game state and a captured log. Tests either hold
// a host directly or hand it to NativeInterface, which then owns it.
class DesktopHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetGameState();
        root = tmp.path();
        fs::create_directories(root + "writable");
        fs::create_directories(root + "bin");
        // A host's worker thread can log while the test thread reads, so `lines` is touched under
        // the lock.
        setLogSink([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(logMutex);
            lines.push_back(line);
        });
    }
    void TearDown() override {
        NativeInterface::setHostPort(nullptr);
        // The sink captures this fixture, so it must be gone before the fixture's members are
        // destroyed.
        setLogSink(nullptr);
    }
    // Keeps every path below the test's root and replaces the opener by a recorder that reports
    // success, so no program is started. Tests that need the real opener set `spawn` to nullptr.
    // The cache and pictures folders are not created in advance.
    DesktopHostConfig config() {
        DesktopHostConfig c;
        c.cacheDir = root + "cache";
        c.archivePath = root + "resources.zip";
        c.writableDir = root + "writable/";
        c.picturesDir = root + "Pictures";
        c.spawn = [this](const std::vector<std::string>& argv) {
            spawned.push_back(argv);
            return true;
        };
        return c;
    }
    // Returns a copy, so a caller can loop over it without holding the lock while other threads
    // log.
    std::vector<std::string> logLines() {
        std::lock_guard<std::mutex> lock(logMutex);
        return lines;
    }
    // Compares whole lines: a message with anything added before or after it does not count.
    bool logged(const std::string& line) {
        const auto all = logLines();
        return std::find(all.begin(), all.end(), line) != all.end();
    }

    harness::Harness h;
    harness::TempDir tmp;
    // Ends with a slash, since names are appended to it directly.
    std::string root;
    std::vector<std::vector<std::string>> spawned;
    std::mutex logMutex;
    std::vector<std::string> lines;
};

TEST_F(DesktopHostTest, CacheFolderFollowsXdgCacheHome) {
    {
        // The value ends with a slash on purpose: the result must still have a single slash before
        // the folder's name.
        ScopedEnv xdg("XDG_CACHE_HOME", root + "xdg/");
        EXPECT_EQ(desktop::userCacheDir(), root + "xdg/tovanelle");
    }
    {
        ScopedEnv xdg("XDG_CACHE_HOME", "relative/cache"); // not absolute: ignored
        ScopedEnv home("HOME", root + "home");
        EXPECT_EQ(desktop::userCacheDir(), root + "home/.cache/tovanelle");
        // An empty configuration makes the host work out the folder itself, so it must be built
        // while both variables are still set.
        DesktopHost host{DesktopHostConfig()};
        EXPECT_EQ(host.cachePath(), root + "home/.cache/tovanelle");
    }
}

TEST_F(DesktopHostTest, UnpacksOnAWorkerThreadAndReportsThroughTheCallback) {
    ASSERT_TRUE(zipfix::writeAesArchive(root + "resources.zip", {{"btn.png", "png"}, {"sub/a.mp3", "mp3"}}, kPassword));
    auto owned = std::make_unique<DesktopHost>(config());
    // NativeInterface takes ownership below. This pointer is for waiting and reading results, and
    // holds until the port is replaced.
    DesktopHost* host = owned.get();
    NativeInterface::setHostPort(std::move(owned));

    const std::string cache = NativeInterface::cachePath();
    EXPECT_EQ(cache, root + "cache");
    // The search paths start-up builds from the cache folder find the unpacked files.
    FileUtils::getInstance().setSearchPaths({cache, cache + "/Resources/"});
    // This miss is remembered by the file lookup, which is why the same name needs an engine step
    // later before it can be found.
    EXPECT_EQ(FileUtils::getInstance().fullPathForFilename("btn.png"), "");

    NativeInterface::unzipResources(kPassword.c_str());
    // The unpack runs on another thread, so reading the flag without this wait would race with it.
    host->waitForUnpack();
    EXPECT_EQ(gameState().resourcesUnpacked.load(), 1);
    EXPECT_EQ(host->lastUnpackResult().status, desktop::UnpackResult::Status::Unpacked);
    h.step(); // forgets the lookups made before the files existed
    EXPECT_EQ(FileUtils::getInstance().fullPathForFilename("btn.png"), cache + "/Resources/btn.png");
    EXPECT_EQ(FileUtils::getInstance().fullPathForFilename("sub/a.mp3"), cache + "/Resources/sub/a.mp3");

    // The next start: reported at once.
    gameState().resourcesUnpacked = 0;
    // The flag was cleared by hand, so a 1 after this call can come from the second request alone.
    NativeInterface::unzipResources(kPassword.c_str());
    host->waitForUnpack();
    EXPECT_EQ(gameState().resourcesUnpacked.load(), 1);
    EXPECT_EQ(host->lastUnpackResult().status, desktop::UnpackResult::Status::AlreadyUnpacked);
    // Covers both runs: the password must not turn up in the log on a full unpack or on a repeated
    // one.
    for (const std::string& line : logLines()) EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
}

// The launcher begins the unpack as the process starts; the splash's request (a second and a half
// later) gets its outcome: at once when it has ended, at its end when it still runs, and a request
// with another password is unpacked again with that one.
TEST_F(DesktopHostTest, AnUnpackBegunAtTheStartAnswersTheSplashsRequest) {
    ASSERT_TRUE(zipfix::writeAesArchive(root + "resources.zip", {{"btn.png", "png"}, {"a.mp3", "mp3"}}, kPassword));
    for (const char* when : {"after it ended", "while it runs", "with another password"}) {
        SCOPED_TRACE(when);
        // Without an empty cache the second round would find the first round's files and have
        // nothing to unpack.
        fs::remove_all(root + "cache");
        gameState().resourcesUnpacked = 0;
        // In the third round the early unpack cannot succeed, so a flag of 1 at the end shows that
        // the request's own password was used.
        const std::string early = std::string(when) == "with another password" ? "not the password" : kPassword;
        DesktopHostConfig c = config();
        std::promise<void> letGo;
        // The future is shared so that the hook can be copied and can wait again after the second
        // file.
        std::shared_future<void> gate = letGo.get_future().share();
        const bool held = std::string(when) == "while it runs";
        // The worker stops after its first file until the promise is set, which makes "still
        // running" certain instead of a matter of timing.
        if (held) c.afterUnpackedFile = [gate](size_t) { gate.wait(); }; // until the request is made
        else letGo.set_value();
        auto owned = std::make_unique<DesktopHost>(c);
        DesktopHost* host = owned.get();
        NativeInterface::setHostPort(std::move(owned));
        host->beginUnpacking(early);
        if (std::string(when) == "after it ended") {
            // Polls the result because waiting through the host is what a request would need. A
            // failed unpack leaves a message, so the loop ends on failure too and the checks below
            // report it.
            while (!host->lastUnpackResult().ok() && host->lastUnpackResult().message.empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            EXPECT_EQ(gameState().resourcesUnpacked.load(), 0); // nothing reported before the game asks
        }
        NativeInterface::unzipResources(kPassword.c_str());
        if (held) {
            EXPECT_EQ(gameState().resourcesUnpacked.load(), 0);
            // Must come before the wait below: the held worker cannot finish without it, and the
            // test would hang.
            letGo.set_value();
        }
        host->waitForUnpack();
        EXPECT_EQ(gameState().resourcesUnpacked.load(), 1);
        EXPECT_TRUE(host->lastUnpackResult().ok()) << host->lastUnpackResult().message;
        EXPECT_EQ(zipfix::readFile(root + "cache/Resources/btn.png"), "png");
        // Drops this round's host before the next round deletes the cache folder it works in.
        NativeInterface::setHostPort(nullptr);
    }
}

TEST_F(DesktopHostTest, FailedUnpackLeavesTheFlagAlone) {
    // This entry is also unencrypted and the password is wrong, yet the expected log line speaks
    // of the path. The path check therefore has to be the one that refuses it.
    zipfix::RawEntry evil{"../evil.png", "x"};
    ASSERT_TRUE(zipfix::writeFile(root + "resources.zip", zipfix::buildRawZip({evil})));
    auto owned = std::make_unique<DesktopHost>(config());
    DesktopHost* host = owned.get();
    NativeInterface::setHostPort(std::move(owned));
    NativeInterface::unzipResources("wrong");
    host->waitForUnpack();
    h.step();
    EXPECT_EQ(gameState().resourcesUnpacked.load(), 0);
    // The place the entry would reach if its path were followed from the cache folder.
    EXPECT_FALSE(fs::exists(root + "evil.png"));
    EXPECT_TRUE(logged("Resources: refused entry \"../evil.png\": a \"..\" part in its path"));
}

TEST_F(DesktopHostTest, SavedPicturesGetNewDatedNamesAndNeverOverwrite) {
    zipfix::writeFile(root + "writable/my_image.jpg", "first jpeg");
    DesktopHost host(config());
    const std::time_t when = 1766455200; // a fixed moment; the name uses local time
    struct tm local;
    ::localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    // Built with the same local time conversion as the code under test, so the expected name fits
    // whatever time zone the machine uses.
    const std::string base = root + "Pictures/Tovanelle-" + stamp;

    EXPECT_EQ(desktop::copyPictureInto(root + "writable/my_image.jpg", root + "Pictures", when), base + ".jpg");
    zipfix::writeFile(root + "writable/my_image.jpg", "second jpeg");
    // The same moment gives the same base name, so the second copy takes "-2" before its extension
    // and the first keeps its contents.
    EXPECT_EQ(desktop::copyPictureInto(root + "writable/my_image.jpg", root + "Pictures", when), base + "-2.jpg");
    EXPECT_EQ(zipfix::readFile(base + ".jpg"), "first jpeg");
    EXPECT_EQ(zipfix::readFile(base + "-2.jpg"), "second jpeg");
    EXPECT_EQ(desktop::copyPictureInto(root + "writable/missing.jpg", root + "Pictures", when), "");
    // Two files for three calls: the copy of the missing picture has left nothing either.
    EXPECT_EQ(zipfix::listTree(root + "Pictures").size(), 2u); // no temporary left behind

    // Through the bridge: the snapshot the game wrote lands in the pictures folder.
    host.saveImageToLibrary();
    const std::string saved = host.lastSavedPicture();
    ASSERT_FALSE(saved.empty());
    // The bridge stamps the name with the current time, so the test can compare just its
    // beginning.
    EXPECT_EQ(saved.rfind(root + "Pictures/Tovanelle-", 0), 0u);
    EXPECT_EQ(zipfix::readFile(saved), "second jpeg");

    // A picture that cannot be copied is reported with the game's message box.
    fs::remove(root + "writable/my_image.jpg");
    host.saveImageToLibrary();
    h.step();
    EXPECT_TRUE(logged(": There is some problem in downloading the Image. Please try after some time."));
}

// A copy into the pictures folder killed half-way leaves ".Tovanelle-XXXXXX": the launcher's start
// removes those older than a minute, and nothing else of the folder.
TEST_F(DesktopHostTest, StartRemovesLeftOverCopiesFromThePicturesFolder) {
    const std::string pictures = root + "Pictures/";
    fs::create_directories(pictures);
    struct Row {
        std::string name;
        bool old;
        bool removed;
    };
    // Each kept row misses one condition: five or seven characters after the prefix instead of
    // six, too recent, no leading dot, another prefix, or an unrelated name. The two removed rows
    // meet them all.
    const Row rows[] = {
        {".Tovanelle-a1B2c3", true, true},   {".Tovanelle-ZZZZZZ", true, true},
        {".Tovanelle-a1B2c", true, false},   {".Tovanelle-a1B2c3d", true, false},
        {".Tovanelle-fresh1", false, false}, {"Tovanelle-20250101-120000.jpg", true, false},
        {".Other-a1B2c3", true, false},      {"holiday.jpg", true, false},
    };
    for (const Row& r : rows) {
        zipfix::writeFile(pictures + r.name, "jpeg");
        if (r.old) {
            // Sets access and modification time 120 seconds back, twice the minute that is
            // allowed, so a slow machine cannot change the outcome. The fresh row keeps its
            // present time.
            struct timespec t[2] = {{time(nullptr) - 120, 0}, {time(nullptr) - 120, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, (pictures + r.name).c_str(), t, 0), 0);
        }
    }
    DesktopHost host(config());
    EXPECT_EQ(host.removeLeftOverTemporaries(), 2);
    for (const Row& r : rows) EXPECT_EQ(fs::exists(pictures + r.name), !r.removed) << r.name;
}

TEST_F(DesktopHostTest, PicturesFolderComesFromXdgUserDir) {
    ScopedEnv home("HOME", root + "home");
    ScopedEnv path("PATH", root + "bin");
    writeScript(root + "bin/xdg-user-dir", "echo '" + root + "home/Bilder'\n");
    // The script's echo ends with a line break, which must not end up in the path.
    EXPECT_EQ(desktop::userPicturesDir(), root + "home/Bilder");
    // An unset pictures folder is reported as the home folder: ~/Pictures then.
    writeScript(root + "bin/xdg-user-dir", "echo '" + root + "home'\n");
    EXPECT_EQ(desktop::userPicturesDir(), root + "home/Pictures");
    // PATH holds the test's bin folder alone, so after this there is no such program to find, even
    // on a machine that has one installed.
    fs::remove(root + "bin/xdg-user-dir");
    EXPECT_EQ(desktop::userPicturesDir(), root + "home/Pictures");
}

TEST_F(DesktopHostTest, OnlyTheGamesLinksAreOpened) {
    struct Case {
        std::string link;
        std::string opened; // "" when refused
    };
    // A store link is turned into the matching web page, and an https link passes unchanged. The
    // refused rows cover plain http, other schemes, a space or line break inside the link, text
    // that the opener would read as an option, a missing host, an unknown store action and an
    // empty link.
    const Case cases[] = {
        {"market://search?q=pub:Quorvane", "https://play.google.com/store/search?q=pub:Quorvane&c=apps"},
        {"market://details?id=com.quorvane.tovanelle",
         "https://play.google.com/store/apps/details?id=com.quorvane.tovanelle"},
        {"https://www.quorvane.com/games", "https://www.quorvane.com/games"},
        {"http://www.quorvane.com/", ""},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"market://search?q=pub:Quor vane", ""},
        {"https://example.com/\nsecond", ""},
        {"--help", ""},
        {"https:///no-host", ""},
        {"market://launch?id=x", ""},
        {"", ""},
    };
    DesktopHost host(config());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        // The recorder is shared by the whole loop, so it is emptied for the count below to belong
        // to this link.
        spawned.clear();
        host.openURL(c.link);
        if (c.opened.empty()) {
            EXPECT_TRUE(spawned.empty());
        } else {
            ASSERT_EQ(spawned.size(), 1u);
            EXPECT_EQ(spawned[0], (std::vector<std::string>{"xdg-open", c.opened}));
        }
    }
}

// Share puts the picture in the pictures folder, as a saved one, and opens that file: never the game's
// own folder with its settings. Without a picture to put there, the player is told.
TEST_F(DesktopHostTest, ShareOpensThePictureFromThePicturesFolder) {
    DesktopHost host(config());
    host.openShareActivityWithScore(0);
    h.step();
    EXPECT_TRUE(spawned.empty()); // nothing written yet
    EXPECT_TRUE(logged("Tovanelle: The picture could not be put in your pictures folder (" + root + "Pictures)."));
    zipfix::writeFile(root + "writable/my_image.jpg", "jpeg");
    // The same host is asked again: the earlier refusal must not stop a later share once the
    // picture exists.
    host.openShareActivityWithScore(0);
    ASSERT_EQ(spawned.size(), 1u);
    const std::string shared = host.lastSavedPicture();
    EXPECT_EQ(shared.rfind(root + "Pictures/Tovanelle-", 0), 0u) << shared;
    EXPECT_EQ(zipfix::readFile(shared), "jpeg");
    // The opener is given the copy's path, so the copy has to be complete before the opener
    // starts.
    EXPECT_EQ(spawned[0], (std::vector<std::string>{"xdg-open", shared}));
    host.hideMoreButton(); // nothing to hide, nothing started
    EXPECT_EQ(spawned.size(), 1u);
}

// With no desktop opener, or one that fails, share and more say in a message box where the picture
// is or which page to open.
TEST_F(DesktopHostTest, WithoutAnOpenerShareAndMoreSayWhereToLook) {
    ScopedEnv path("PATH", root + "bin");
    zipfix::writeFile(root + "writable/my_image.jpg", "jpeg");
    DesktopHostConfig c = config();
    // Without a recorder the host looks for a real opener through PATH, which here leads to the
    // test's bin folder alone.
    c.spawn = nullptr;
    struct Case {
        const char* opener; // "" for none at all
        const char* body;
    };
    // The round without an opener has to come first, because the script written for the second one
    // stays in the folder. Both must end in the same messages.
    for (const Case& k : {Case{"", nullptr}, Case{"xdg-open", "exit 3\n"}}) {
        SCOPED_TRACE(k.opener);
        if (k.body) writeScript(root + "bin/xdg-open", k.body);
        {
            std::lock_guard<std::mutex> lock(logMutex);
            // The web page message is the same in both rounds, so a line left from the first would
            // satisfy the second.
            lines.clear();
        }
        DesktopHost host(c);
        host.openShareActivityWithScore(0);
        const std::string shared = host.lastSavedPicture();
        ASSERT_FALSE(shared.empty());
        const std::string told = "Tovanelle: Your picture is in your pictures folder:\n" + shared;
        // A failing opener is noticed after it has run, so the message may come late. The loop
        // waits up to 300 times 10 ms, about 3 seconds, and steps the engine so that the box can
        // appear.
        for (int i = 0; i < 300 && !logged(told); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            h.step();
        }
        EXPECT_TRUE(logged(told));
        host.openURL("market://search?q=pub:Quorvane");
        const std::string page = "Tovanelle: To see more games, open this page in your web browser:\n"
                                 "https://play.google.com/store/search?q=pub:Quorvane&c=apps";
        // The same wait again, since opening a page has the same delay before its failure is
        // known.
        for (int i = 0; i < 300 && !logged(page); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            h.step();
        }
        EXPECT_TRUE(logged(page));
    }
}

// The real opener is started with an argument vector: shell syntax in a link stays text.
TEST_F(DesktopHostTest, OpenerGetsTheLinkAsOneArgumentWithoutAShell) {
    // The system folders stay in PATH because the script needs mv; the test's folder comes first,
    // so its opener wins.
    ScopedEnv path("PATH", root + "bin:/usr/bin:/bin");
    const std::string record = root + "opened.txt";
    // Records the number of arguments and then each argument, with a bar after every item. The
    // text is written under another name and moved into place, so once the record exists it is
    // complete.
    writeScript(root + "bin/xdg-open",
                "printf '%s|' \"$#\" \"$@\" > '" + record + ".tmp' && mv '" + record + ".tmp' '" + record + "'\n");
    DesktopHostConfig c = config();
    c.spawn = nullptr;
    DesktopHost host(c);
    // A shell would run the command in the parentheses and create the file "pwned". ${IFS} does
    // the work of a space there, because a link with a real space is refused before the opener is
    // reached.
    const std::string link = "https://example.com/?q=$(touch${IFS}" + root + "pwned)&x=`id`;echo";
    host.openURL(link);
    for (int i = 0; i < 500 && !fs::exists(record); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The leading 1 is the argument count: the link arrived whole, with nothing split off or
    // expanded.
    EXPECT_EQ(zipfix::readFile(record), "1|" + link + "|");
    EXPECT_FALSE(fs::exists(root + "pwned"));
}

TEST_F(DesktopHostTest, AnalyticsKeepOnlyALocalScreenLine) {
    auto owned = std::make_unique<DesktopHost>(config());
    NativeInterface::setHostPort(std::move(owned));
    // None of these three calls may start a program; the screen name in the log is the one trace
    // checked for.
    NativeInterface::PluginsInit();
    NativeInterface::GASetScreen("Tovanelle : MainScreen");
    NativeInterface::ShowReviewPrompt();
    EXPECT_TRUE(logged("Screen: Tovanelle : MainScreen"));
    EXPECT_TRUE(spawned.empty());
}

// The launcher, as a person would run it.
int runLauncher(const std::string& args, const std::string& output, std::string& text) {
    // Both output streams go into one file, so error messages are part of `text`. Callers quote
    // the paths inside `args` themselves, since the command goes through a shell.
    const std::string command = std::string("'") + TOVANELLE_LAUNCHER + "' " + args + " > '" + output + "' 2>&1";
    const int status = std::system(command.c_str());
    text = zipfix::readFile(output);
    // A launcher ended by a signal gives -1, which no test expects, so a crash cannot pass for an
    // ordinary failure code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(DesktopHostTest, LauncherUnpackOnly) {
    const std::string shipped = TOVANELLE_SHIPPED_ARCHIVE;
    const std::string args = "--unpack-only --cache '" + root + "cache' --archive '" + shipped + "' --writable '" +
                             root + "writable'";
    std::string out;
    EXPECT_EQ(runLauncher(args, root + "out.txt", out), 0) << out;
    const size_t files = desktop::shippedResourceFiles().size();
    // Guards the loop below, which would pass without checking anything if the list were empty.
    ASSERT_GT(files, 100u);
    EXPECT_EQ(out.rfind("unpacked " + std::to_string(files) + " files (", 0), 0u) << out;
    for (const std::string& name : desktop::shippedResourceFiles())
        EXPECT_TRUE(fs::is_regular_file(root + "cache/Resources/" + name)) << name;
    // The same arguments again: the files from the first run are found, and the message is
    // compared in full.
    EXPECT_EQ(runLauncher(args, root + "out.txt", out), 0) << out;
    EXPECT_EQ(out, "already unpacked into " + root + "cache/Resources/\n");

    // A refused archive: a clear message and a failing exit code.
    zipfix::writeFile(root + "evil.zip", zipfix::buildRawZip({zipfix::RawEntry{"../escape", "x"}}));
    // Each refused archive here gets a cache folder of its own. Over an existing set the message
    // would go on to mention that set, and the exact comparison would fail.
    EXPECT_EQ(runLauncher("--unpack-only --cache '" + root + "cache2' --archive '" + root + "evil.zip'",
                          root + "out.txt", out),
              1);
    EXPECT_EQ(out, "tovanelle: unpacking failed: refused entry \"../escape\": a \"..\" part in its path\n");
    EXPECT_FALSE(fs::exists(root + "escape"));
    // The wrong password.
    {
        // The launcher inherits this variable, which takes the place of the password it would
        // otherwise use.
        ScopedEnv wrong("TOVANELLE_ARCHIVE_PASSWORD", "not-it");
        EXPECT_EQ(runLauncher("--unpack-only --cache '" + root + "cache3' --archive '" + shipped + "'",
                              root + "out.txt", out),
                  1);
        EXPECT_NE(out.find("Wrong password"), std::string::npos) << out;
        // The rejected password must not be repeated in the message.
        EXPECT_EQ(out.find("not-it"), std::string::npos);
    }
    // A missing archive: the system's reason, and no cache folder made for it.
    EXPECT_EQ(runLauncher("--unpack-only --cache '" + root + "cache4' --archive '" + root + "none.zip'",
                          root + "out.txt", out),
              1);
    EXPECT_EQ(out, "tovanelle: unpacking failed: cannot read the resource archive " + root +
                       "none.zip: No such file or directory\n");
    EXPECT_FALSE(fs::exists(root + "cache4"));

    // Exit code 2 stands for a command line that cannot be used, here an unknown option and an
    // option without its value. A failed unpack gives 1, and asking for help gives 0.
    EXPECT_EQ(runLauncher("--bogus", root + "out.txt", out), 2);
    EXPECT_NE(out.find("Usage: tovanelle"), std::string::npos);
    EXPECT_EQ(runLauncher("--cache", root + "out.txt", out), 2);
    EXPECT_EQ(runLauncher("--help", root + "out.txt", out), 0);
}

// Archives that are not the game's own: refused with the reason, on a first start and over
// the shipped set, which then stays in use with its marker.
TEST_F(DesktopHostTest, LauncherRefusesArchivesThatAreNotTheGames) {
    // A small folder packed under the game's password: a real AES archive, but not the game's files.
    fs::create_directories(root + "res/sub");
    zipfix::writeFile(root + "res/btn.png", std::string(5000, 'b'));
    zipfix::writeFile(root + "res/sub/x.plist", "<plist/>");
    zipfix::writeFile(root + "password.txt", TOVANELLE_ARCHIVE_PASSWORD);
    const std::string pack = std::string("'") + TOVANELLE_PACK_TOOL + "' --password-file '" + root +
                             "password.txt' --dir '" + root + "res' --out '" + root + "small.zip' > /dev/null";
    ASSERT_EQ(std::system(pack.c_str()), 0);
    // Opening a FIFO for reading waits until someone writes to it. The launcher has to look at the
    // file's type first, or this case would hang.
    ASSERT_EQ(::mkfifo((root + "fifo.zip").c_str(), 0600), 0);
    zipfix::writeFile(root + "empty.zip", zipfix::buildRawZip({}));
    ASSERT_TRUE(zipfix::writeAesArchive(root + "plain.zip", {{"btn.png", "b"}}, ""));
    // The files are a sorted map, so bg.png is stored before btn.png and c.png. The plain entry is
    // therefore met first, and its name is the one in the expected message.
    ASSERT_TRUE(zipfix::writeAesArchive(root + "mixed.zip", {{"btn.png", "b"}, {"bg.png", "g"}, {"c.png", "c"}},
                                        TOVANELLE_ARCHIVE_PASSWORD,
                                        {{"bg.png", ZIP_EM_NONE}, {"c.png", ZIP_EM_TRAD_PKWARE}}));
    struct Case {
        const char* archive;
        std::string why;
    };
    const std::vector<std::string>& shipped = desktop::shippedResourceFiles();
    // The small archive holds btn.png and a file in a subfolder. If btn.png is among N shipped
    // names the message must say N - 1 are lacking, otherwise N; the count is worked out here so
    // that it follows the shipped list.
    const Case cases[] = {
        {"fifo.zip", "cannot read the resource archive " + root + "fifo.zip: it is a FIFO, not a regular file"},
        {"empty.zip", "refused the archive: it holds no files"},
        {"plain.zip", "refused the archive: entry \"btn.png\" is not encrypted (not the game's archive)"},
        {"mixed.zip", "refused the archive: entry \"bg.png\" is not encrypted (not the game's archive)"},
        {"small.zip", "refused the archive: it lacks " +
                          std::to_string(shipped.size() - std::count(shipped.begin(), shipped.end(), "btn.png")) +
                          " of the game's " + std::to_string(shipped.size()) + " files"},
    };
    std::string out;
    const std::string set = root + "cache/Resources/";
    // Installs the real set first, so that the later rounds have something to leave untouched.
    ASSERT_EQ(runLauncher("--unpack-only --cache '" + root + "cache' --archive '" + TOVANELLE_SHIPPED_ARCHIVE + "'",
                          root + "out.txt", out),
              0)
        << out;
    // Kept as it is now, to show that a refused archive does not rewrite it.
    const std::string marker = zipfix::readFile(root + "cache/.unpacked");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        for (const bool overTheShippedSet : {false, true}) {
            const std::string cache = overTheShippedSet ? root + "cache" : root + "fresh";
            EXPECT_EQ(runLauncher("--unpack-only --cache '" + cache + "' --archive '" + root + c.archive + "'",
                                  root + "out.txt", out),
                      1);
            // Compares the beginning only, because over an existing set the message continues with
            // where the previous files are.
            EXPECT_EQ(out.rfind("tovanelle: unpacking failed: " + c.why, 0), 0u) << out;
            if (overTheShippedSet) {
                EXPECT_NE(out.find("; the previous set in " + set + " stays in use\n"), std::string::npos) << out;
                EXPECT_EQ(zipfix::readFile(root + "cache/.unpacked"), marker);
                EXPECT_TRUE(fs::is_regular_file(set + "btn_play.png"));
            }
        }
        // Removes what the refused run may have left, so the next archive meets a first start
        // again.
        fs::remove_all(root + "fresh");
    }
    size_t files = 0;
    // Folders end with a slash and add 0, files add 1. Stray files would be counted too, so an
    // equal total after all the refusals speaks against both losses and leftovers.
    for (const auto& [name, data] : zipfix::listTree(set)) files += name.back() != '/';
    EXPECT_EQ(files, desktop::shippedResourceFiles().size()) << "the set is whole";
}

} // namespace
