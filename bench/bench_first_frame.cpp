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
#include "common/Spawn.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>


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
    auto timed = [](std::vector<std::string> args, const char* marker) {
        const bench::SpawnResult run = bench::spawnAndTime(std::move(args), marker);
        return run.status == 0 ? run.ms : -1.0;
    };
    auto game = [&] {
        return timed({launcher, "--exit-after-first-frame", "--cache", dir + "/cache", "--writable", dir + "/writable"},
                     "tovanelle: first frame shown");
    };
    auto minimal = [&] { return timed({peer, picture}, "first frame shown"); };
    // Warm: the page cache holds both programs and their libraries.
    game();
    minimal();
    std::printf("start to the first frame on %s, %d runs each, load average %.1f\n", std::getenv("DISPLAY"), runs,
                bench::loadAverage());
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
                g, m, ratio, bench::loadAverage());
    return ratio > 1.2 ? 3 : 0;
}
