// Peak resident memory of a play-through's scenes, headless with GL: one cake's switches in the
// player's order, each made as the game makes it (bench::gameSwitches: a button that leaves a scene
// empties the texture cache, the cake-ready layer comes over the live sticker table), each scene then
// playing for one second at the game's pace (while the next scene's pictures are prepared).
//
//   bench_memory [runs=5]
//
// Each run is a child process of its own (peak memory only grows within a process). It reports the
// peak from getrusage (ru_maxrss) and from /proc/self/status (VmHWM), the resident size after each
// scene, and the baseline: the peak of the same process once the game has started (GL context, engine,
// fonts, the splash built and drawn once) and then shows an empty scene.
#include "common/GameBoot.h"
#include "common/Stats.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

using namespace engine;
using bench::median;

namespace {

// A field of /proc/self/status in kB ("VmHWM", "VmRSS"); -1 when absent.
long statusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':') return std::atol(line.c_str() + n + 1);
    return -1;
}

long maxRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss; // kB on Linux
}

// One play-through; writes "baselineHWM maxrss hwm rss0 rss1 ... " to `out`.
int child(int out) {
    std::ostringstream report;
    {
        bench::GameBoot boot;
        if (!boot.start()) return 1;
        bench::SceneEntry empty{"empty", [] { return Scene::create(); }};
        boot.switchTo(empty);
        boot.frames(5);
        report << statusKb("VmHWM");
        std::vector<long> rss;
        for (const bench::GameSwitch& step : bench::gameSwitches(boot)) {
            if (step.setUp) step.setUp();
            step.request();
            boot.play(60);
            rss.push_back(statusKb("VmRSS"));
        }
        report << ' ' << maxRssKb() << ' ' << statusKb("VmHWM");
        for (long v : rss) report << ' ' << v;
    }
    const std::string text = report.str();
    return ::write(out, text.data(), text.size()) == ssize_t(text.size()) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    bench::GameBoot names; // not started: only the switches' names are read
    const std::vector<bench::GameSwitch> scenes = bench::gameSwitches(names);
    std::vector<double> baseline, maxrss, hwm;
    std::vector<std::vector<double>> rss(scenes.size());
    for (int r = 0; r < runs; ++r) {
        int fds[2];
        if (::pipe(fds) != 0) return 1;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            const int code = child(fds[1]);
            ::close(fds[1]);
            std::fflush(nullptr);
            ::_exit(code);
        }
        ::close(fds[1]);
        std::string text;
        char buf[512];
        ssize_t got;
        while ((got = ::read(fds[0], buf, sizeof buf)) > 0) text.append(buf, size_t(got));
        ::close(fds[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "run %d failed\n", r);
            return 1;
        }
        std::istringstream in(text);
        double b = 0, m = 0, h = 0;
        in >> b >> m >> h;
        baseline.push_back(b / 1024.0);
        maxrss.push_back(m / 1024.0);
        hwm.push_back(h / 1024.0);
        for (auto& column : rss) {
            double v = 0;
            in >> v;
            column.push_back(v / 1024.0);
        }
    }
    std::printf("peak resident memory of a play-through, headless with GL, %d runs (one process each)\n", runs);
    std::printf("  baseline (started, then empty scene), VmHWM: %8.1f MB\n", median(baseline));
    std::printf("  peak, getrusage ru_maxrss:                   %8.1f MB  (ratio %.2f)\n", median(maxrss),
                median(maxrss) / median(baseline));
    std::printf("  peak, /proc/self/status VmHWM:               %8.1f MB  (ratio %.2f)\n", median(hwm),
                median(hwm) / median(baseline));
    std::printf("  resident after each scene's first second (VmRSS):\n");
    for (size_t i = 0; i < scenes.size(); ++i) std::printf("    %-24s %8.1f MB\n", scenes[i].name, median(rss[i]));
    const double ratio = std::max(median(maxrss), median(hwm)) / median(baseline);
    std::printf("goal: peak 1.6 times the baseline or less (%.2f)\n", ratio);
    return ratio > 1.6 ? 3 : 0;
}
