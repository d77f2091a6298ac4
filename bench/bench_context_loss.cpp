// The graphics made again after the GL context is lost, in every scene of the game: the time from the
// loss (the old context destroyed, a new one made current, the director told) to the first frame in
// the new context drawn and finished by GL, on the main thread's clock (the stall the player sees)
// and in the main thread's CPU time. Each scene plays for a second at the game's pace first.
//
//   bench_context_loss [runs=5]
//
// Goal: at most 100 ms in every scene, on the clock and in CPU time (status 3 otherwise). Run it on
// all cores and under `taskset -c 0,1`.
#include "common/GameBoot.h"
#include "common/Stats.h"

#include <ctime>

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

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    bench::GameBoot boot;
    if (!boot.start()) return 1;
    std::printf("graphics made again after a lost GL context: %zu cores, load %.1f, %d runs a scene\n",
                bench::usableCores(), bench::loadAverage(), runs);
    std::printf("%-24s %12s %12s %12s %10s\n", "scene", "clock ms", "cpu ms", "worst clock", "frame");
    bool met = true, drawn = true;
    double worstClock = 0.0, worstCpu = 0.0;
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
        met = met && mClock <= kGoalMs && mCpu <= kGoalMs;
    }
    std::printf("worst scene: %.1f ms on the clock, %.1f ms of CPU (goal %.0f ms): %s\n", worstClock, worstCpu, kGoalMs,
                met && drawn ? "met" : "MISSED");
    if (!drawn) return 1;
    return met ? 0 : 3;
}
