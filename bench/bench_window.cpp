// The CPU a windowed game costs the machine: a whole cake played by the autoplay in the game's window
// at its real pace (the launcher as a player starts it, on the display in $DISPLAY), the process's CPU
// time (every thread: the game, the GL driver's rasterisers, audio) divided by the 60 Hz frames it ran.
//
//   bench_window [runs=3] [cake=1]
//
// In the same run, alternating with it, the same cake with TOVANELLE_DRAW_EVERYTHING=1: every frame
// drawn in full, every picture blended (the renderer before it left work out). The goal is a third of
// that or less (status 3 above it). A floor is measured too, in this process: a window that presents
// one opaque full-screen picture every 60 Hz frame and nothing else.
#include "common/MinimalGLES2.h"
#include "common/Stats.h"

#include <GLES2/gl2.h>
#include <SDL.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using bench::median;

struct CakeRun {
    bool ok = false;
    double cpuMs = 0.0;
    double wallMs = 0.0;
    unsigned long long frames = 0, drawn = 0, inParts = 0, skipped = 0;
    double perFrame() const { return frames ? cpuMs / double(frames) : 0.0; }
};

double ms(const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; }

// One cake in the window; `everything`: the renderer draws every frame in full.
CakeRun playCake(const std::string& dir, int cake, bool everything) {
    namespace fs = std::filesystem;
    const std::string launcher = std::string(TOVANELLE_BINARY_DIR) + "/host/desktop/tovanelle";
    const std::string writable = dir + "/writable";
    std::error_code ec;
    fs::remove_all(writable, ec);
    fs::create_directories(writable, ec);
    std::vector<std::string> args = {launcher,     "--autoplay", std::to_string(cake), "--cache", dir + "/cache",
                                     "--writable", writable};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "TOVANELLE_DRAW_EVERYTHING=", 26) != 0) env.emplace_back(*e);
    if (everything) env.emplace_back("TOVANELLE_DRAW_EVERYTHING=1");
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string out = dir + "/output.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    CakeRun run;
    pid_t pid = 0;
    const auto start = bench::Clock::now();
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) return run;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::ifstream in(out);
        std::fprintf(stderr, "the windowed cake did not finish:\n%s\n",
                     std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()).c_str());
        return run;
    }
    run.wallMs = bench::msBetween(start, bench::Clock::now());
    run.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);)
        if (std::sscanf(line.c_str(), "autoplay: %llu frames: %llu drawn (%llu of them only where they changed), %llu",
                        &run.frames, &run.drawn, &run.inParts, &run.skipped) == 4)
            run.ok = true;
    return run;
}

// The floor: a window presenting one opaque full-screen picture every 60 Hz frame for `seconds`.
// Returns the CPU per frame in ms, or a negative number when no window could be opened.
double oneQuadFloor(double seconds) {
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return -1.0;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 768, 1024,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!window) return -1.0;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) return -1.0;
    SDL_GL_SetSwapInterval(0);
    int w = 768, h = 1024;
    SDL_GL_GetDrawableSize(window, &w, &h);
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i % 4 == 3 ? 255 : (i * 7) / 13);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    const engine::Color4B white(255, 255, 255, 255);
    engine::QuadVertices whole;
    whole.bl = {engine::Vec2(0, 0), white, {0, 1}};
    whole.br = {engine::Vec2(float(w), 0), white, {1, 1}};
    whole.tl = {engine::Vec2(0, float(h)), white, {0, 0}};
    whole.tr = {engine::Vec2(float(w), float(h)), white, {1, 0}};
    double cpu = -1.0;
    long frames = 0;
    {
        bench::MinimalLoop picture;
        if (!picture.init({whole}, {bench::MinimalLoop::Run{texture, 0, 1}}, 0, w, h, float(w), float(h))) return -1.0;
        picture.setBlending(false);
        auto frame = [&] {
            SDL_Event e;
            while (SDL_PollEvent(&e)) {}
            picture.frame();
            SDL_GL_SwapWindow(window);
        };
        for (int i = 0; i < 30; ++i) frame(); // shaders made, the window mapped
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        const auto start = std::chrono::steady_clock::now();
        const auto interval = std::chrono::microseconds(16667);
        for (auto next = start; std::chrono::steady_clock::now() - start < std::chrono::duration<double>(seconds);) {
            frame();
            ++frames;
            next += interval;
            std::this_thread::sleep_until(next);
        }
        getrusage(RUSAGE_SELF, &after);
        cpu = ms(after.ru_utime) + ms(after.ru_stime) - ms(before.ru_utime) - ms(before.ru_stime);
    }
    glDeleteTextures(1, &texture);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return frames ? cpu / double(frames) : -1.0;
}


} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int cake = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, 3) : 1;
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) {
        std::fprintf(stderr, "bench_window needs a display (DISPLAY=:N, e.g. under Xvfb)\n");
        return 1;
    }
    char tmpl[] = "/tmp/tovanelle-bench-window-XXXXXX";
    const char* dir = ::mkdtemp(tmpl);
    if (!dir) return 1;
    // The resources unpacked once, so no run pays for it.
    {
        const std::string launcher = std::string(TOVANELLE_BINARY_DIR) + "/host/desktop/tovanelle";
        const std::string command = launcher + " --unpack-only --cache " + dir + "/cache > /dev/null";
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "the resources could not be unpacked\n");
            return 1;
        }
    }
    std::printf("a whole cake (%d) in the window on %s, %d runs of each, load average %.1f at the start\n", cake,
                std::getenv("DISPLAY"), runs, bench::loadAverage());
    std::printf("%-4s %-22s %9s %9s %8s %8s %9s %12s\n", "run", "renderer", "frames", "drawn", "in parts", "skipped",
                "CPU s", "CPU ms/frame");
    std::vector<double> saving, everything;
    bool failed = false;
    for (int r = 0; r < runs && !failed; ++r)
        for (bool all : {true, false}) {
            const CakeRun run = playCake(dir, cake, all);
            if (!run.ok) {
                failed = true;
                break;
            }
            (all ? everything : saving).push_back(run.perFrame());
            std::printf("%-4d %-22s %9llu %9llu %8llu %8llu %9.1f %12.2f\n", r + 1,
                        all ? "drawing everything" : "leaving work out", run.frames, run.drawn, run.inParts,
                        run.skipped, run.cpuMs / 1e3, run.perFrame());
            std::fflush(stdout);
        }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    if (failed) return 1;
    const double floor = oneQuadFloor(10.0);
    const double s = median(saving), e = median(everything);
    const double ratio = e > 0 ? s / e : 0.0;
    std::printf("\nCPU per 60 Hz frame (medians): %.2f ms leaving work out, %.2f ms drawing everything: ratio %.3f\n",
                s, e, ratio);
    if (floor > 0)
        std::printf("floor, one opaque full-screen picture presented a frame: %.2f ms (the game %.2f times that)\n",
                    floor, s / floor);
    std::printf("load average %.1f at the end; goal: ratio 1/3 or less\n", bench::loadAverage());
    return ratio > 1.0 / 3.0 ? 3 : 0;
}
