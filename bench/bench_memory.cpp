// Resident memory of the game as the player runs it: the desktop launcher in its window (on the
// display in $DISPLAY), with sound through SDL_mixer, playing a whole cake by the autoplay at the
// game's real pace, against the least program that shows the splash and plays the menu music
// (bench/peers/memory_peer: SDL2, GLES2, libpng, SDL_mixer). Then the soak: cakes in a row in one
// process (headless, fixed frames), with the heap settings of normal play and nothing handed back
// before reading.
//
//   bench_memory [runs=3] [soak cakes=20]
//
// Sound: SDL's audio driver is the one in $SDL_AUDIODRIVER, or else `disk` (it mixes every buffer in
// real time, as a sound card does, into SDL_DISKAUDIOFILE, /dev/null unless set).
//
// Goals (status 3 on a miss): the game's peak resident size (ru_maxrss of the process) at most 1.3
// times the peer's; after each scene switch (each scene shown and settled, the scene it replaced let
// go: the frame after the one that brought it), the resident size within 10 MB of the main menu's; over the soak, the resident size after the last cake within 5 MB of the
// size after the first.
#include "common/Stats.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace {

using bench::median;

struct Run {
    bool ok = false;
    double peakMb = 0.0; // ru_maxrss
    std::string output;  // standard output and errors
};

// Runs `args` to its end with its output in `dir`/output.txt; the peak from wait4.
Run run(const std::string& dir, std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    if (!std::getenv("SDL_AUDIODRIVER")) env.emplace_back("SDL_AUDIODRIVER=disk");
    if (!std::getenv("SDL_DISKAUDIOFILE")) env.emplace_back("SDL_DISKAUDIOFILE=/dev/null");
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string out = dir + "/output.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    Run result;
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return result;
    int status = 0;
    rusage usage{};
    const bool exited = wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status);
    std::ifstream in(out);
    result.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    result.ok = exited && WEXITSTATUS(status) == 0;
    result.peakMb = double(usage.ru_maxrss) / 1024.0;
    return result;
}

// "memory: <moment> resident <MB> MB" lines, by moment; with `beforeLetGo`, the lines "memory: <moment>
// with-the-old-scene resident <MB> MB" (read in the frame that brought a new scene, before the scene it
// replaced was let go at the start of the next).
std::map<std::string, double> moments(const std::string& output, bool beforeLetGo = false) {
    std::map<std::string, double> found;
    size_t at = 0;
    const char* format = beforeLetGo ? "memory: %63s with-the-old-scene resident %lf MB"
                                     : "memory: %63s resident %lf MB";
    while ((at = output.find("memory: ", at)) != std::string::npos) {
        char name[64] = {0};
        double mb = 0;
        if (std::sscanf(output.c_str() + at, format, name, &mb) == 2) found[name] = mb;
        at += 8;
    }
    return found;
}

// "memory: <moment> where: <breakdown>" lines, by moment.
std::map<std::string, std::string> breakdowns(const std::string& output) {
    std::map<std::string, std::string> found;
    size_t at = 0;
    while ((at = output.find("memory: ", at)) != std::string::npos) {
        const size_t end = output.find('\n', at);
        const std::string line = output.substr(at + 8, end == std::string::npos ? std::string::npos : end - at - 8);
        const size_t where = line.find(" where: ");
        if (where != std::string::npos) found[line.substr(0, where)] = line.substr(where + 8);
        at += 8;
    }
    return found;
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int soakCakes = argc > 2 ? std::max(0, std::atoi(argv[2])) : 20;
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) {
        std::fprintf(stderr, "bench_memory needs a display (DISPLAY=:N, e.g. under Xvfb)\n");
        return 1;
    }
    namespace fs = std::filesystem;
    char tmpl[] = "/tmp/tovanelle-bench-memory-XXXXXX";
    const char* made = ::mkdtemp(tmpl);
    if (!made) return 1;
    const std::string dir = made;
    const std::string bin = TOVANELLE_BINARY_DIR;
    const std::string launcher = bin + "/host/desktop/tovanelle";
    // The resources unpacked once, so no run pays for it.
    if (std::system((launcher + " --unpack-only --cache " + dir + "/cache > /dev/null").c_str()) != 0) {
        std::fprintf(stderr, "the resources could not be unpacked\n");
        return 1;
    }
    const std::string picture = bin + "/package/splash_screen_android.png";
    const std::string music = dir + "/cache/Resources/Music_HBD.mp3";
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    std::printf("resident memory of a windowed cake with sound (audio driver %s) on %s, %d runs, load average %.1f\n",
                driver ? driver : "disk", std::getenv("DISPLAY"), runs, bench::loadAverage());

    // The scenes in the player's order, each read once shown and settled; the first main menu is the
    // reference.
    const std::vector<std::string> scenes = {"splash",         "main-menu",      "cake-selection", "kitchen",
                                             "oven",           "decorating",     "sticker-table",  "cake-ready",
                                             "main-menu-home", "main-menu-later"};
    std::vector<double> peerPeak, gamePeak;
    std::map<std::string, std::vector<double>> resident, withOldScene;
    std::map<std::string, std::string> lastBreakdown;
    for (int r = 0; r < runs; ++r) {
        const Run peer = run(dir, {bin + "/bench/memory_peer", picture, music, "5"});
        long peakKb = 0;
        const size_t at = peer.output.find("peak ");
        if (!peer.ok || at == std::string::npos || std::sscanf(peer.output.c_str() + at, "peak %ld kB", &peakKb) != 1) {
            std::fprintf(stderr, "the peer did not run:\n%s\n", peer.output.c_str());
            return 1;
        }
        peerPeak.push_back(double(peakKb) / 1024.0);
        const std::string writable = dir + "/writable";
        std::error_code ec;
        fs::remove_all(writable, ec);
        fs::create_directories(writable, ec);
        const Run game = run(
            dir, {launcher, "--autoplay", "1", "--memory-report", "--cache", dir + "/cache", "--writable", writable});
        const std::map<std::string, double> seen = moments(game.output);
        if (!game.ok || !seen.count("main-menu-home")) {
            std::fprintf(stderr, "the windowed cake did not finish:\n%s\n", game.output.c_str());
            return 1;
        }
        gamePeak.push_back(game.peakMb);
        lastBreakdown = breakdowns(game.output);
        std::printf("run %d: peer peak %.1f MB; game peak %.1f MB;", r + 1, peerPeak.back(), gamePeak.back());
        const std::map<std::string, double> before = moments(game.output, true);
        for (const std::string& scene : scenes)
            if (auto it = seen.find(scene); it != seen.end()) {
                resident[scene].push_back(it->second);
                std::printf(" %s %.1f", scene.c_str(), it->second);
                if (auto b = before.find(scene); b != before.end()) withOldScene[scene].push_back(b->second);
            }
        std::printf("\n");
        std::fflush(stdout);
    }

    std::printf("where the memory is at each scene (the last run):\n");
    for (const std::string& scene : scenes)
        if (auto it = lastBreakdown.find(scene); it != lastBreakdown.end())
            std::printf("  %-16s %s\n", scene.c_str(), it->second.c_str());

    bool missed = false;
    const double ratio = median(gamePeak) / median(peerPeak);
    std::printf("peak: game %.1f MB, peer %.1f MB (medians): ratio %.2f (goal 1.3 or less)%s\n", median(gamePeak),
                median(peerPeak), ratio, ratio > 1.3 ? "  MISSED" : "");
    missed |= ratio > 1.3;
    const double menu = median(resident["main-menu"]);
    std::printf("resident once each scene is shown (medians), against the main menu's %.1f MB (goal +10 MB or less):\n",
                menu);
    for (const std::string& scene : scenes) {
        if (resident[scene].empty()) {
            std::printf("  %-16s not reached\n", scene.c_str());
            missed = true;
            continue;
        }
        const double mb = median(resident[scene]);
        const bool afterSwitch = scene != "splash" && scene != "main-menu";
        const bool miss = afterSwitch && mb - menu > 10.0;
        std::printf("  %-16s %7.1f MB  %+6.1f%s", scene.c_str(), mb, mb - menu, miss ? "  MISSED" : "");
        if (!withOldScene[scene].empty())
            std::printf("  (%.1f MB in the frame that brought it, the old scene not yet let go)",
                        median(withOldScene[scene]));
        std::printf("\n");
        missed |= miss;
    }

    if (soakCakes > 0) {
        const std::string writable = dir + "/writable";
        std::error_code ec;
        fs::remove_all(writable, ec);
        fs::create_directories(writable, ec);
        const Run soak = run(dir, {launcher, "--autoplay-soak", std::to_string(soakCakes), "--headless", "--cache",
                                   dir + "/cache", "--writable", writable});
        double first = 0, last = 0, growth = 0;
        const size_t at = soak.output.find("soak: " + std::to_string(soakCakes) + " cakes; resident");
        if (at == std::string::npos ||
            std::sscanf(soak.output.c_str() + at,
                        "soak: %*d cakes; resident %lf MB after the first, %lf MB after the last (%lf", &first, &last,
                        &growth) != 3) {
            std::fprintf(stderr, "the soak did not finish:\n%s\n", soak.output.c_str());
            return 1;
        }
        const bool miss = last - first > 5.0;
        std::printf("soak of %d cakes in one process (headless, the heap as in play, nothing handed back before "
                    "reading): %.1f MB after the first, %.1f MB after the last: %+.1f MB (goal +5 MB or less)%s\n",
                    soakCakes, first, last, last - first, miss ? "  MISSED" : "");
        missed |= miss;
    }
    fs::remove_all(dir);
    return missed ? 3 : 0;
}
