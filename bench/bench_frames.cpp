// Frame time of each scene of the game at steady state, drawn headless at 768 x 1024, against a
// minimal GLES2 loop that draws the same quads with the same textures and blend functions (what the
// scene's visit submits, recorded once after the scene has settled), interleaved frame by frame.
//
//   bench_frames [runs=7] [frames-per-run=30]
//
// An engine frame is a whole Director::mainLoop (actions, particles, the visit, batching, drawing) up
// to glFinish; the minimal loop's frame is one vertex upload and one draw call per texture run. A third
// loop, interleaved too, draws one opaque picture over the whole frame and nothing else: the least a
// frame that shows something can cost, so that the engine's frames show what work they still do (a
// frame like the one before is not drawn again, one that changed in a corner is drawn there only).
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
    // One opaque picture the frame's size, over the whole design.
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = i % 4 == 3 ? 255 : uint8_t((i * 7) / 13);
    const uint32_t picture = gl->createTexture(width, height, pixels.data(), false);
    engine::QuadVertices whole;
    const Color4B white(255, 255, 255, 255);
    whole.bl = {Vec2(0, 0), white, {0, 1}};
    whole.br = {Vec2(design.width, 0), white, {1, 1}};
    whole.tl = {Vec2(0, design.height), white, {0, 0}};
    whole.tr = {Vec2(design.width, design.height), white, {1, 0}};
    std::printf("%-22s %6s %6s %6s %10s %11s %6s %11s %6s\n", "scene", "quads", "calls", "runs", "engine ms",
                "minimal ms", "ratio", "one quad ms", "ratio");
    bool overGoal = false;
    for (const bench::SceneEntry& entry : bench::gameScenes()) {
        boot.switchTo(entry);
        boot.frames(60); // one second: entry animations run, particles fill up
        bench::RecordingRenderer recorder;
        Director::getInstance().getRunningScene()->visit(recorder, AffineTransform::IDENTITY);
        uint32_t texture = 0;
        const GLuint fbo = gl->createRenderTarget(width, height, texture);
        bench::MinimalLoop minimal, oneQuad;
        if (!minimal.init(recorder.quads, recorder.runs, fbo, width, height, design.width, design.height) ||
            !oneQuad.init({whole}, {bench::MinimalLoop::Run{picture, 0, 1}}, fbo, width, height, design.width,
                          design.height)) {
            std::fprintf(stderr, "the minimal loop's shaders do not link\n");
            return 1;
        }
        oneQuad.setBlending(false);
        std::vector<double> engineRuns, minimalRuns, oneQuadRuns;
        unsigned calls = 0;
        for (int r = 0; r < runs; ++r) {
            std::vector<double> e, m, o;
            for (int f = 0; f < framesPerRun; ++f) {
                const Clock::time_point t0 = Clock::now();
                boot.frame();
                const Clock::time_point t1 = Clock::now();
                minimal.frame();
                glFinish();
                const Clock::time_point t2 = Clock::now();
                oneQuad.frame();
                glFinish();
                const Clock::time_point t3 = Clock::now();
                e.push_back(msBetween(t0, t1));
                m.push_back(msBetween(t1, t2));
                o.push_back(msBetween(t2, t3));
            }
            engineRuns.push_back(median(e));
            minimalRuns.push_back(median(m));
            oneQuadRuns.push_back(median(o));
            calls = Director::getInstance().getRenderer()->drawCallsLastFrame();
        }
        gl->destroyRenderTarget(fbo);
        const double e = median(engineRuns), m = median(minimalRuns), o = median(oneQuadRuns);
        const double ratio = m > 0 ? e / m : 0.0;
        if (ratio > 1.25) overGoal = true;
        std::printf("%-22s %6zu %6u %6zu %10.3f %11.3f %6.2f %11.3f %6.2f\n", entry.name, recorder.quads.size(), calls,
                    recorder.runs.size(), e, m, ratio, o, o > 0 ? e / o : 0.0);
    }
    gl->destroyTexture(picture);
    std::printf("\nquads: what one visit submits; calls: the engine's draw calls in its last frame (as drawn in\n"
                "full); runs: the minimal loop's draw calls (texture and blend runs, the least possible), which\n"
                "draws every frame in full and does not replay scissor rectangles; one quad: one opaque picture\n"
                "over the frame. Goal: engine / minimal 1.25 or less.\n");
    return overGoal ? 3 : 0;
}
