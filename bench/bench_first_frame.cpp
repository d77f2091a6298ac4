// Start-up: from the desktop launcher's start to the splash's first frame on the screen, against the
// least a program does to show that picture (bench/peers/first_frame_peer: SDL2 window, GLES2 context,
// the picture decoded with libpng, uploaded, drawn once, buffers swapped), runs alternating.
//
//   bench_first_frame [runs=9]
//
// Each is timed from just before it is spawned to the line it prints once its frame is shown
// ("tovanelle: first frame shown" with --exit-after-first-frame), on the display in $DISPLAY. The
// launcher starts as a second start does (the resources unpacked already) with a writable folder of its
// own. Goal: 1.2 times the peer or less (status 3 above it).
#include "common/Stats.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Spawns `args`, returns the ms until a line containing `marker` arrives on its standard output (-1 on
// failure), then lets it finish.
double timeToMarker(std::vector<std::string> args, const char* marker) {
    int out[2];
    if (::pipe(out) != 0) return -1.0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const bench::Clock::time_point start = bench::Clock::now();
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return -1.0;
    }
    double ms = -1.0;
    std::string seen;
    char buffer[512];
    for (;;) {
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, 30000) <= 0) break;
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        seen.append(buffer, size_t(n));
        if (seen.find(marker) != std::string::npos) {
            ms = bench::msBetween(start, bench::Clock::now());
            break;
        }
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1.0;
    return ms;
}

double loadAverage() {
    double load[1] = {0.0};
    return getloadavg(load, 1) == 1 ? load[0] : -1.0;
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) {
        std::fprintf(stderr, "bench_first_frame needs a display (DISPLAY=:N, e.g. under Xvfb)\n");
        return 1;
    }
    const std::string bin = TOVANELLE_BINARY_DIR;
    const std::string launcher = bin + "/host/desktop/tovanelle";
    const std::string peer = bin + "/bench/first_frame_peer";
    const std::string picture = bin + "/package/splash_screen_android.png";
    char tmpl[] = "/tmp/tovanelle-bench-start-XXXXXX";
    const char* made = ::mkdtemp(tmpl);
    if (!made) return 1;
    const std::string dir = made;
    if (std::system((launcher + " --unpack-only --cache " + dir + "/cache > /dev/null").c_str()) != 0) {
        std::fprintf(stderr, "the resources could not be unpacked\n");
        return 1;
    }
    auto game = [&] {
        return timeToMarker({launcher, "--exit-after-first-frame", "--cache", dir + "/cache", "--writable",
                             dir + "/writable"},
                            "tovanelle: first frame shown");
    };
    auto minimal = [&] { return timeToMarker({peer, picture}, "first frame shown"); };
    // Warm: the page cache holds both programs and their libraries.
    game();
    minimal();
    std::printf("start to the first frame on %s, %d runs each, load average %.1f\n", std::getenv("DISPLAY"), runs,
                loadAverage());
    std::vector<double> gameMs, minimalMs;
    for (int r = 0; r < runs; ++r) {
        const double g = game(), m = minimal();
        if (g < 0 || m < 0) {
            std::fprintf(stderr, "a start did not show its frame (run %d: game %.1f, peer %.1f)\n", r + 1, g, m);
            return 1;
        }
        gameMs.push_back(g);
        minimalMs.push_back(m);
        std::printf("run %2d: game %7.1f ms, minimal program %7.1f ms\n", r + 1, g, m);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    const double g = bench::median(gameMs), m = bench::median(minimalMs);
    const double ratio = g / m;
    std::printf("\nmedians: game %.1f ms, minimal program %.1f ms, ratio %.2f (goal 1.2 or less); load average %.1f\n",
                g, m, ratio, loadAverage());
    return ratio > 1.2 ? 3 : 0;
}
