// The launcher playing itself headless, run as a separate process the way a developer or CI runs it:
// every cake from the splash to the saved cake and home (the dressed cake's "my_cake.png" and a
// storyboard picture of every stage, all decoded), cakes in a row with the memory check, the monkey's
// random touches over every scene ending in a finished cake, and a run that cannot finish naming the
// stage and what it waited for.
#include "Harness.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/render/Image.h"
#include "cakes/Cakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int code = -1; // the exit code (-1: did not exit normally)
    std::string out;
};

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class TempFolder {
public:
    TempFolder() {
        char tmpl[] = "/tmp/tovanelle-autoplay-XXXXXX";
        const char* made = ::mkdtemp(tmpl);
        path = made ? made : "/tmp";
    }
    ~TempFolder() {
        std::error_code ec;
        if (!std::getenv("AUTOPLAY_KEEP")) fs::remove_all(path, ec);
    }
    fs::path path;
};

// Runs the launcher with `args` (plus a cache and a writable folder inside `dir`), output to a file.
Outcome launch(const fs::path& dir, std::vector<std::string> args) {
    args.insert(args.begin(),
                {TOVANELLE_LAUNCHER, "--cache", (dir / "cache").string(), "--writable", (dir / "writable").string()});
    const fs::path log = dir / "output.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    Outcome run;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.code = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = readAll(log);
    return run;
}

// Runs the launcher like launch(), with the process's file size limit at 0: every write to a file fails
// (output goes through a pipe, which the limit does not cover). `signal` is the signal that ended it, 0
// when it exited.
Outcome launchWithoutFileSpace(const fs::path& dir, std::vector<std::string> args, int& signal) {
    args.insert(args.begin(),
                {TOVANELLE_LAUNCHER, "--cache", (dir / "cache").string(), "--writable", (dir / "writable").string()});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    Outcome run;
    signal = 0;
    int fds[2];
    if (::pipe(fds) != 0) return run;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::dup2(fds[1], 2);
        ::close(fds[0]);
        ::close(fds[1]);
        struct rlimit none {};
        ::getrlimit(RLIMIT_FSIZE, &none);
        none.rlim_cur = 0;
        ::setrlimit(RLIMIT_FSIZE, &none);
        ::signal(SIGXFSZ, SIG_DFL); // as a shell would start it
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) run.out.append(buf, size_t(n));
    ::close(fds[0]);
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid) {
        if (WIFEXITED(status)) run.code = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) signal = WTERMSIG(status);
    }
    return run;
}

bool decodes(const fs::path& file, int& width, int& height) {
    const std::string bytes = readAll(file);
    engine::Image image;
    if (bytes.empty() || !engine::decodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), image))
        return false;
    width = image.width;
    height = image.height;
    return true;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

} // namespace

// The launcher plays with the machine's headless GL context: without one, there is no game to play.
#define REQUIRE_HEADLESS_GL() REQUIRE_PREREQUISITE(engine::headlessRenderer() != nullptr, harness::kGLContext)

class AutoplayCake : public ::testing::TestWithParam<int> {};

TEST_P(AutoplayCake, PlaysFromTheSplashToTheSavedCakeWithAStoryboard) {
    REQUIRE_HEADLESS_GL();
    const int cake = GetParam();
    TempFolder dir;
    const Outcome run = launch(
        dir.path, {"--autoplay", std::to_string(cake), "--headless", "--storyboard", (dir.path / "story").string()});
    ASSERT_EQ(run.code, 0) << run.out;

    // The storyboard: numbered in order, one picture of the whole window per moment, each decoding.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path / "story")) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = {"01-splash.png",
                                         "02-main-menu.png",
                                         "03-cake-selection.png",
                                         "04-kitchen.png",
                                         "05-kitchen-batter-poured.png",
                                         "06-oven.png",
                                         "07-oven-baked.png",
                                         "08-decorating.png",
                                         "09-decorating-done.png",
                                         "10-sticker-table.png",
                                         "11-sticker-table-dressed.png",
                                         "12-cake-ready.png",
                                         "13-cake-ready-saved.png",
                                         "14-main-menu-home.png"};
    EXPECT_EQ(names, expected);
    for (const std::string& name : names) {
        int w = 0, h = 0;
        EXPECT_TRUE(decodes(dir.path / "story" / name, w, h)) << name;
        EXPECT_EQ(w, 768) << name;
        EXPECT_EQ(h, 1024) << name;
    }

    // What the cake leaves in the writable folder.
    int w = 0, h = 0;
    EXPECT_TRUE(decodes(dir.path / "writable" / "my_cakemacker.png", w, h));
    EXPECT_TRUE(decodes(dir.path / "writable" / "my_cake.png", w, h)) << run.out;
    EXPECT_TRUE(decodes(dir.path / "writable" / "my_image.jpg", w, h)) << run.out;
    EXPECT_TRUE(contains(run.out, "autoplay: cake finished, saved and home")) << run.out;
    // The save reached the "gallery" (a folder of the writable one).
    ASSERT_TRUE(fs::exists(dir.path / "writable" / "Pictures"));
    EXPECT_FALSE(fs::is_empty(dir.path / "writable" / "Pictures"));
}

INSTANTIATE_TEST_SUITE_P(EachCake, AutoplayCake, ::testing::ValuesIn(cakeNumbers()));

TEST(AutoplaySoak, CakesInARowKeepMemoryFlat) {
    REQUIRE_HEADLESS_GL();
    TempFolder dir;
    const int cakes = AUTOPLAY_SOAK_CAKES;
    const Outcome run = launch(dir.path, {"--autoplay-soak", std::to_string(cakes), "--headless"});
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_TRUE(contains(run.out, "soak: " + std::to_string(cakes) + " cakes; resident")) << run.out;
    for (int i = 1; i <= cakes; ++i)
        EXPECT_TRUE(contains(
            run.out, "soak: cake " + std::to_string(i) + " of " + std::to_string(cakes) + " (kind " +
                         std::to_string(cakeNumbers()[static_cast<size_t>(i - 1) % cakeNumbers().size()]) + ")"))
            << run.out;
    EXPECT_TRUE(contains(run.out, "confetti parsed 1 time(s)")) << run.out;
}

TEST(AutoplayMonkey, RandomTouchesEverywhereThenAWholeCake) {
    REQUIRE_HEADLESS_GL();
    TempFolder dir;
    const int events = AUTOPLAY_MONKEY_EVENTS;
    const Outcome run = launch(dir.path,
                               {"--monkey", "20261223", "--monkey-events", std::to_string(events), "--headless"});
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_TRUE(contains(run.out, "monkey: " + std::to_string(events) + " random taps and drags")) << run.out;
    EXPECT_TRUE(contains(run.out, " finished\n")) << run.out;
    // The random fingers reached the later scenes too, not only the menus.
    EXPECT_TRUE(contains(run.out, "over 8 of the 8 stages")) << run.out;
    // Nothing was opened on the desktop, whatever the random fingers pressed.
    EXPECT_FALSE(contains(run.out, "Could not start")) << run.out;
}

// A disk that takes no more bytes (the file size limit at 0) after the first start unpacked the set:
// the game starts and plays, every picture and settings write fails as on a full disk, with a log
// line, and nothing is left half-written.
TEST(AutoplayFullDisk, NoWriteKillsTheGameOrLeavesATemporary) {
    REQUIRE_HEADLESS_GL();
    TempFolder dir;
    ASSERT_EQ(launch(dir.path, {"--unpack-only"}).code, 0);
    int signal = 0;
    const Outcome run = launchWithoutFileSpace(dir.path, {"--autoplay", "1", "--headless"}, signal);
    EXPECT_EQ(signal, 0) << "killed by signal " << signal << "\n" << run.out;
    EXPECT_NE(run.code, -1) << run.out;
    EXPECT_TRUE(contains(run.out, "cannot write")) << run.out;
    for (const auto& entry : fs::recursive_directory_iterator(dir.path / "writable"))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
}

TEST(AutoplayStuck, NamesTheStageAndWhatItWaitedFor) {
    REQUIRE_HEADLESS_GL();
    TempFolder dir;
    // The splash asks for the resources 1.5 s after it shows: a limit of half a second cannot be met.
    const Outcome run = launch(dir.path, {"--autoplay", "2", "--headless", "--stage-limit", "0.5"});
    EXPECT_EQ(run.code, 1) << run.out;
    EXPECT_TRUE(contains(run.out, "tovanelle: autoplay stuck at the splash: waited 0.5 s (game time) for the host to "
                                  "report the resources unpacked"))
        << run.out;
}

TEST(AutoplayOptions, RejectsACakeThatDoesNotExist) {
    TempFolder dir;
    const std::string last = std::to_string(cakeNumbers().back());
    for (const std::string& bad :
         {std::string("0"), std::to_string(cakeNumbers().back() + 1), std::string("two"), std::string("1.5")}) {
        const Outcome run = launch(dir.path, {"--autoplay", bad, "--headless"});
        EXPECT_EQ(run.code, 2) << bad << ": " << run.out;
        EXPECT_TRUE(contains(run.out, "--autoplay takes the cake, 1 to " + last)) << run.out;
    }
}
