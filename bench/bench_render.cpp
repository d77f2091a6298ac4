// Frame time of a 300-sprite scene at 768 x 1024 on the headless GL context, against a minimal GLES2
// loop that draws the very same quads with the same textures and blend state in the same run.
//
//   bench_render [runs] [frames-per-run]
//
// Prints the median frame time of each (over runs, each run's own median over its frames), their
// ratio (engine / minimal loop) and the engine's draw calls and quads per frame.
#include "engine/Engine.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/render/FrameView.h"
#include "engine/render/GLRenderer.h"

#include "common/MinimalGLES2.h"
#include "common/Stats.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace engine;

namespace {

constexpr int kWidth = 768;
constexpr int kHeight = 1024;
constexpr int kSprites = 300;
constexpr int kTextures = 12;

using bench::Clock;
using bench::median;
using bench::MinimalLoop;

Texture2D* makeTexture(int index) {
    const int size = 64 + 16 * (index % 8);
    Image img;
    img.width = img.height = size;
    img.rgba.resize(size_t(size) * size * 4, 0);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = (float(x) + 0.5f) / float(size) - 0.5f, dy = (float(y) + 0.5f) / float(size) - 0.5f;
            const float r = std::sqrt(dx * dx + dy * dy) * 2.f;
            uint8_t* p = &img.rgba[(size_t(y) * size + x) * 4];
            p[0] = uint8_t(60 + 15 * index);
            p[1] = uint8_t(255 - 18 * index);
            p[2] = uint8_t((x * 255) / size);
            p[3] = r < 1.f ? 255 : (index % 3 == 0 ? 255 : 0); // some square, some round
        }
    return Texture2D::createWithImage(std::move(img));
}

// The scene: twelve layers of 25 sprites, each layer one texture, placed, turned, scaled and faded
// at random (seeded), the way a busy workshop scene stacks its utensils and decoratives.
Scene* buildScene(std::vector<RefPtr<Texture2D>>& textures) {
    Scene* scene = Scene::create();
    srand(7);
    auto rnd = [](float lo, float hi) { return lo + (hi - lo) * float(std::rand()) / float(RAND_MAX); };
    for (int t = 0; t < kTextures; ++t) {
        Texture2D* texture = makeTexture(t);
        textures.emplace_back(texture);
        Layer* layer = Layer::create();
        scene->addChild(layer);
        for (int i = 0; i < kSprites / kTextures; ++i) {
            Sprite* s = Sprite::createWithTexture(texture);
            s->setPosition(rnd(0, kWidth), rnd(0, kHeight));
            s->setRotation(rnd(0, 360));
            s->setScale(rnd(0.6f, 1.6f));
            if (i % 4 == 0) s->setOpacity(uint8_t(rnd(100, 255)));
            layer->addChild(s);
        }
    }
    return scene;
}

// The quads the scene draws, in drawing order, with the texture runs (what a perfect batcher sends).
void collectQuads(Scene* scene, std::vector<QuadVertices>& quads, std::vector<MinimalLoop::Run>& runs) {
    for (Node* layer : scene->getChildren()) {
        for (Node* child : layer->getChildren()) {
            auto* s = static_cast<Sprite*>(child);
            const AffineTransform world = s->getNodeToWorldTransform();
            const GLuint texture = s->getTexture()->getDeviceName();
            if (runs.empty() || runs.back().texture != texture)
                runs.push_back(MinimalLoop::Run{texture, GLsizei(quads.size()), 0, BlendFunc::ALPHA_PREMULTIPLIED});
            quads.push_back(s->makeQuad(world));
            ++runs.back().count;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const int framesPerRun = argc > 2 ? std::max(5, std::atoi(argv[2])) : 60;

    GLView* view = createHeadlessView("bench", kWidth, kHeight, true);
    if (!view) {
        std::fprintf(stderr, "no headless GL context: nothing to measure\n");
        return 1;
    }
    Director& director = Director::getInstance();
    director.setOpenGLView(view);
    view->setDesignResolutionSize(kWidth, kHeight, ResolutionPolicy::EXACT_FIT);
    director.setFixedStep(1.f / 60.f);

    std::vector<RefPtr<Texture2D>> textures;
    Scene* scene = buildScene(textures);
    director.runWithScene(scene);
    director.mainLoop(1.f / 60.f); // uploads the textures, builds the frame buffer
    glFinish();

    auto* frameView = static_cast<FrameView*>(view);
    std::vector<QuadVertices> quads;
    std::vector<MinimalLoop::Run> quadRuns;
    collectQuads(scene, quads, quadRuns);
    GLint frameFbo = 0;
    {
        // The minimal loop draws into a framebuffer of its own of the same size.
        uint32_t tex = 0;
        frameFbo = GLint(frameView->getGLRenderer()->createRenderTarget(kWidth, kHeight, tex));
        (void)tex;
    }
    MinimalLoop minimal;
    if (!minimal.init(quads, quadRuns, GLuint(frameFbo), kWidth, kHeight, float(kWidth), float(kHeight))) {
        std::fprintf(stderr, "the minimal loop's shaders do not link\n");
        return 1;
    }

    Renderer* renderer = director.getRenderer();
    std::vector<double> engineMedians, minimalMedians, engineSubmit, minimalSubmit;
    unsigned drawCalls = 0, quadsPerFrame = 0;
    for (int warm = 0; warm < 20; ++warm) {
        director.mainLoop(1.f / 60.f);
        minimal.frame();
    }
    glFinish();
    for (int r = 0; r < runs; ++r) {
        std::vector<double> e, m, es, ms;
        auto ms_ = [](Clock::time_point a, Clock::time_point b) {
            return std::chrono::duration<double, std::milli>(b - a).count();
        };
        for (int f = 0; f < framesPerRun; ++f) {
            const Clock::time_point t0 = Clock::now();
            director.mainLoop(1.f / 60.f);
            const Clock::time_point t0s = Clock::now();
            glFinish();
            const Clock::time_point t1 = Clock::now();
            minimal.frame();
            const Clock::time_point t1s = Clock::now();
            glFinish();
            const Clock::time_point t2 = Clock::now();
            e.push_back(ms_(t0, t1));
            m.push_back(ms_(t1, t2));
            es.push_back(ms_(t0, t0s));
            ms.push_back(ms_(t1, t1s));
        }
        engineMedians.push_back(median(e));
        minimalMedians.push_back(median(m));
        engineSubmit.push_back(median(es));
        minimalSubmit.push_back(median(ms));
        drawCalls = renderer->drawCallsLastFrame();
        quadsPerFrame = renderer->quadsLastFrame();
    }
    const double engineMs = median(engineMedians), minimalMs = median(minimalMedians);
    std::printf("scene: %d sprites, %d textures, %dx%d, headless (%s)\n", kSprites, kTextures, kWidth, kHeight,
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    std::printf("runs: %d x %d frames\n", runs, framesPerRun);
    std::printf("engine frame:       median %.3f ms (runs %.3f .. %.3f)\n", engineMs,
                *std::min_element(engineMedians.begin(), engineMedians.end()),
                *std::max_element(engineMedians.begin(), engineMedians.end()));
    std::printf("minimal GLES2 loop: median %.3f ms (runs %.3f .. %.3f)\n", minimalMs,
                *std::min_element(minimalMedians.begin(), minimalMedians.end()),
                *std::max_element(minimalMedians.begin(), minimalMedians.end()));
    std::printf("ratio engine/minimal: %.3f (goal <= 1.25)\n", engineMs / minimalMs);
    std::printf("CPU side until the frame is handed to GL: engine %.3f ms, minimal %.3f ms\n", median(engineSubmit),
                median(minimalSubmit));
    std::printf("draw calls per frame: %u (minimal loop: %zu), quads per frame: %u\n", drawCalls, quadRuns.size(),
                quadsPerFrame);

    frameView->getGLRenderer()->destroyRenderTarget(GLuint(frameFbo));
    director.reset();
    textures.clear();
    director.setOpenGLView(nullptr);
    AutoreleasePool::instance().drain();
    return engineMs / minimalMs <= 1.25 ? 0 : 3;
}
