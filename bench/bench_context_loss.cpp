// The graphics made again after the GL context is lost, in every scene of the game: the time from the
// loss (the old context destroyed, a new one made current, the director told) to the first frame in
// the new context drawn and finished by GL, on the main thread's clock (the stall the player sees)
// and in the main thread's CPU time.
//
//   bench_context_loss [runs=5]
//
// As the player runs the game: the launcher in its window with sound (on the display in $DISPLAY),
// a whole cake played by the autoplay at its real pace, the context lost at each of its moments
// (`--lose-context`), `runs` cakes. Then, in this process, headless: each scene of the table built,
// played for a second at the game's pace, and lost `runs` times.
//
// Goal: at most 100 ms of the main thread's time (its CPU time) in every scene, the median of the runs
// (status 3 otherwise); the clock is printed beside it (it also counts the waits for the decode
// threads and the GL driver's rasterisers, which a loaded machine stretches). A frame left dark after
// a loss fails the run (status 1). Run it on all cores and under `taskset -c 0,1`.
#include "common/GameBoot.h"
#include "common/Stats.h"

#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>

using namespace engine;
using bench::Clock;
using bench::median;
using bench::msBetween;

namespace {

constexpr double kGoalMs = 100.0;

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

// Mean brightness of the frame just drawn (a black frame after the loss is a failure, not a figure).
double frameBrightness() {
    auto* view = dynamic_cast<FrameView*>(Director::getInstance().getOpenGLView());
    Image image;
    if (!view || !view->readFrame(image) || image.rgba.empty()) return 0.0;
    double sum = 0.0;
    for (size_t i = 0; i < image.rgba.size(); i += 4)
        sum += (image.rgba[i] + image.rgba[i + 1] + image.rgba[i + 2]) / 3.0;
    return sum / double(image.rgba.size() / 4);
}

struct Windowed {
    std::vector<std::string> moments; // in the order of the first run
    std::map<std::string, std::vector<double>> clock, cpu;
    bool failed = false;
};

// `runs` cakes played by the launcher in its window, the context lost at every moment.
bool playWindowed(int runs, Windowed& out) {
    char tmpl[] = "/tmp/tovanelle-bench-loss-XXXXXX";
    const char* dir = ::mkdtemp(tmpl);
    if (!dir) return false;
    const std::string launcher = std::string(TOVANELLE_BINARY_DIR) + "/host/desktop/tovanelle";
    for (int r = 0; r < runs; ++r) {
        const std::string writable = std::string(dir) + "/writable" + std::to_string(r);
        const std::string command = launcher + " --autoplay 1 --lose-context --cache " + dir + "/cache --writable " +
                                    writable + " 2>/dev/null";
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) return false;
        char line[512];
        int seen = 0;
        while (std::fgets(line, sizeof line, pipe)) {
            char moment[128], state[16];
            double clock = 0.0, cpu = 0.0, brightness = 0.0;
            if (std::sscanf(line, "context-loss: %127s %15s clock %lf ms cpu %lf ms brightness %lf", moment, state,
                            &clock, &cpu, &brightness) != 5)
                continue;
            ++seen;
            if (r == 0) out.moments.push_back(moment);
            out.clock[moment].push_back(clock);
            out.cpu[moment].push_back(cpu);
            if (std::strcmp(state, "remade") != 0 || brightness < 20.0) {
                std::fprintf(stderr, "windowed: %s %s, brightness %.1f after the loss\n", moment, state, brightness);
                out.failed = true;
            }
        }
        const int status = ::pclose(pipe);
        if (status != 0 || seen == 0) {
            std::fprintf(stderr, "windowed: the launcher's cake ended with status %d after %d losses\n", status, seen);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    bool met = true, drawn = true;
    double worstClock = 0.0, worstCpu = 0.0;

    const char* display = std::getenv("DISPLAY");
    if (display && *display) {
        Windowed windowed;
        std::printf("windowed, with sound (display %s): %zu cores, load %.1f, %d cakes\n", display,
                    bench::usableCores(), bench::loadAverage(), runs);
        if (!playWindowed(runs, windowed)) return 1;
        std::printf("%-24s %12s %12s %12s\n", "moment", "clock ms", "cpu ms", "worst clock");
        for (const std::string& moment : windowed.moments) {
            const double mClock = median(windowed.clock[moment]), mCpu = median(windowed.cpu[moment]);
            worstClock = std::max(worstClock, mClock);
            worstCpu = std::max(worstCpu, mCpu);
            met = met && mCpu <= kGoalMs;
            std::printf("%-24s %12.1f %12.1f %12.1f\n", moment.c_str(), mClock, mCpu,
                        bench::maxOf(windowed.clock[moment]));
        }
        drawn = drawn && !windowed.failed;
        std::printf("windowed worst moment: %.1f ms on the clock, %.1f ms of CPU\n\n", worstClock, worstCpu);
    } else {
        std::printf("windowed part left out: no display (DISPLAY=:N, e.g. under Xvfb)\n\n");
    }

    bench::GameBoot boot;
    if (!boot.start()) return 1;
    std::printf("headless: %zu cores, load %.1f, %d runs a scene\n", bench::usableCores(), bench::loadAverage(), runs);
    std::printf("%-24s %12s %12s %12s %10s\n", "scene", "clock ms", "cpu ms", "worst clock", "frame");
    for (const bench::SceneEntry& entry : bench::gameScenes()) {
        boot.switchTo(entry);
        boot.play(60);
        std::vector<double> clock, cpu;
        double before = frameBrightness(), after = 0.0;
        for (int r = 0; r < runs; ++r) {
            const auto t0 = Clock::now();
            const double c0 = threadCpuMs();
            const bool remade = loseHeadlessContext();
            boot.frame();
            const double c1 = threadCpuMs();
            const auto t1 = Clock::now();
            if (!remade) {
                std::fprintf(stderr, "%s: no new context\n", entry.name);
                return 1;
            }
            clock.push_back(msBetween(t0, t1));
            cpu.push_back(c1 - c0);
            after = frameBrightness();
            boot.play(30);
        }
        const double mClock = median(clock), mCpu = median(cpu);
        worstClock = std::max(worstClock, mClock);
        worstCpu = std::max(worstCpu, mCpu);
        const bool dark = before > 20.0 && after < before * 0.5;
        drawn = drawn && !dark;
        std::printf("%-24s %12.1f %12.1f %12.1f %10s\n", entry.name, mClock, mCpu, bench::maxOf(clock),
                    dark ? "BLACK" : "drawn");
        met = met && mCpu <= kGoalMs;
    }
    std::printf("worst of all: %.1f ms of the main thread's CPU (goal %.0f ms): %s; %.1f ms on the clock\n", worstCpu,
                kGoalMs, met && drawn ? "met" : "MISSED", worstClock);
    if (!drawn) return 1;
    return met ? 0 : 3;
}
