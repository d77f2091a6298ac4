// Frame time of each scene of the game at steady state, drawn headless at 768 x 1024, against a
// minimal GLES2 loop that draws the same quads with the same textures and blend functions (what the
// scene's visit submits, recorded once after the scene has settled), interleaved frame by frame.
//
//   bench_frames [runs=7] [frames-per-run=30]
//
// An engine frame is a whole Director::mainLoop (actions, particles, the visit, batching, drawing) up
// to glFinish; the minimal loop's frame is one vertex upload and one draw call per texture run.
#include "common/GameBoot.h"
#include "common/MinimalGLES2.h"
#include "common/Stats.h"

using namespace engine;
using bench::Clock;
using bench::median;
using bench::msBetween;

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const int framesPerRun = argc > 2 ? std::max(5, std::atoi(argv[2])) : 30;
    bench::GameBoot boot;
    if (!boot.start()) return 1;
    auto* view = static_cast<FrameView*>(Director::getInstance().getOpenGLView());
    GLRenderer* gl = view->getGLRenderer();
    const Size design = Director::getInstance().getWinSize();
    const int width = int(view->getFrameSize().width), height = int(view->getFrameSize().height);

    std::printf("steady-state frames at %dx%d (design %.0fx%.0f), headless %s, %d runs x %d frames\n", width, height,
                design.width, design.height, reinterpret_cast<const char*>(glGetString(GL_RENDERER)), runs,
                framesPerRun);
    std::printf("%-22s %6s %6s %6s %10s %11s %6s\n", "scene", "quads", "calls", "runs", "engine ms", "minimal ms",
                "ratio");
    bool overGoal = false;
    for (const bench::SceneEntry& entry : bench::gameScenes()) {
        boot.switchTo(entry);
        boot.frames(60); // one second: entry animations run, particles fill up
        bench::RecordingRenderer recorder;
        Director::getInstance().getRunningScene()->visit(recorder, AffineTransform::IDENTITY);
        uint32_t texture = 0;
        const GLuint fbo = gl->createRenderTarget(width, height, texture);
        bench::MinimalLoop minimal;
        if (!minimal.init(recorder.quads, recorder.runs, fbo, width, height, design.width, design.height)) {
            std::fprintf(stderr, "the minimal loop's shaders do not link\n");
            return 1;
        }
        std::vector<double> engineRuns, minimalRuns;
        unsigned calls = 0;
        for (int r = 0; r < runs; ++r) {
            std::vector<double> e, m;
            for (int f = 0; f < framesPerRun; ++f) {
                const Clock::time_point t0 = Clock::now();
                boot.frame();
                const Clock::time_point t1 = Clock::now();
                minimal.frame();
                glFinish();
                const Clock::time_point t2 = Clock::now();
                e.push_back(msBetween(t0, t1));
                m.push_back(msBetween(t1, t2));
            }
            engineRuns.push_back(median(e));
            minimalRuns.push_back(median(m));
            calls = Director::getInstance().getRenderer()->drawCallsLastFrame();
        }
        gl->destroyRenderTarget(fbo);
        const double e = median(engineRuns), m = median(minimalRuns);
        const double ratio = m > 0 ? e / m : 0.0;
        if (ratio > 1.25) overGoal = true;
        std::printf("%-22s %6zu %6u %6zu %10.3f %11.3f %6.2f\n", entry.name, recorder.quads.size(), calls,
                    recorder.runs.size(), e, m, ratio);
    }
    std::printf("\nquads: what one visit submits; calls: the engine's draw calls in its last frame; runs: the\n"
                "minimal loop's draw calls (texture and blend runs, the least possible). Scissor rectangles are\n"
                "not replayed by the minimal loop.\n");
    return overGoal ? 3 : 0;
}
