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

using Clock = std::chrono::steady_clock;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

Texture2D* makeTexture(int index) {
    const int size = 64 + 16 * (index % 8);
    Image img;
    img.width = img.height = size;
    img.rgba.resize(size_t(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = (x + 0.5f) / size - 0.5f, dy = (y + 0.5f) / size - 0.5f;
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
Scene* buildScene(std::vector<Texture2D*>& textures) {
    Scene* scene = Scene::create();
    srand(7);
    auto rnd = [](float lo, float hi) { return lo + (hi - lo) * float(std::rand()) / float(RAND_MAX); };
    for (int t = 0; t < kTextures; ++t) {
        Texture2D* texture = makeTexture(t);
        textures.push_back(texture);
        texture->retain();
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

// The same draws with nothing in between: one vertex upload and one draw call per texture run.
class MinimalLoop {
public:
    struct Run {
        GLuint texture;
        GLsizei first;
        GLsizei count;
    };

    bool init(const std::vector<QuadVertices>& quads, const std::vector<Run>& runs, GLuint framebuffer) {
        _quads = quads;
        _runs = runs;
        _framebuffer = framebuffer;
        const char* vs = "attribute vec2 a_position; attribute vec4 a_color; attribute vec2 a_texCoord;"
                         "uniform vec4 u_projection; varying vec4 v_color; varying vec2 v_texCoord;"
                         "void main() { gl_Position = vec4(a_position * u_projection.xy + u_projection.zw, 0.0, 1.0);"
                         " v_color = a_color; v_texCoord = a_texCoord; }";
        const char* fs = "precision highp float; uniform sampler2D u_texture; varying vec4 v_color;"
                         "varying vec2 v_texCoord; void main() { gl_FragColor = texture2D(u_texture, v_texCoord) * v_color; }";
        GLuint v = glCreateShader(GL_VERTEX_SHADER), f = glCreateShader(GL_FRAGMENT_SHADER);
        glShaderSource(v, 1, &vs, nullptr);
        glShaderSource(f, 1, &fs, nullptr);
        glCompileShader(v);
        glCompileShader(f);
        _program = glCreateProgram();
        glAttachShader(_program, v);
        glAttachShader(_program, f);
        glBindAttribLocation(_program, 0, "a_position");
        glBindAttribLocation(_program, 1, "a_color");
        glBindAttribLocation(_program, 2, "a_texCoord");
        glLinkProgram(_program);
        glDeleteShader(v);
        glDeleteShader(f);
        GLint ok = 0;
        glGetProgramiv(_program, GL_LINK_STATUS, &ok);
        if (!ok) return false;
        _proj = glGetUniformLocation(_program, "u_projection");
        glGenBuffers(1, &_vbo);
        glGenBuffers(1, &_ibo);
        std::vector<GLushort> indices(_quads.size() * 6);
        for (size_t i = 0; i < _quads.size(); ++i) {
            const GLushort b = GLushort(i * 4);
            const GLushort q[6] = {b, GLushort(b + 1), GLushort(b + 2), GLushort(b + 1), GLushort(b + 3), GLushort(b + 2)};
            std::copy(q, q + 6, &indices[i * 6]);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(GLushort)), indices.data(), GL_STATIC_DRAW);
        return true;
    }

    void frame() {
        glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
        glViewport(0, 0, kWidth, kHeight);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(_program);
        const float proj[4] = {2.f / kWidth, 2.f / kHeight, -1.f, -1.f};
        glUniform4fv(_proj, 1, proj);
        glBindBuffer(GL_ARRAY_BUFFER, _vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(_quads.size() * sizeof(QuadVertices)), _quads.data(), GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
        const GLsizei stride = sizeof(V2F_C4B_T2F);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(V2F_C4B_T2F, position)));
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(V2F_C4B_T2F, color)));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(V2F_C4B_T2F, texCoords)));
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glActiveTexture(GL_TEXTURE0);
        for (const Run& r : _runs) {
            glBindTexture(GL_TEXTURE_2D, r.texture);
            glDrawElements(GL_TRIANGLES, r.count * 6, GL_UNSIGNED_SHORT,
                           reinterpret_cast<void*>(uintptr_t(r.first) * 6 * sizeof(GLushort)));
        }
    }

    ~MinimalLoop() {
        if (_program) glDeleteProgram(_program);
        if (_vbo) glDeleteBuffers(1, &_vbo);
        if (_ibo) glDeleteBuffers(1, &_ibo);
    }

private:
    std::vector<QuadVertices> _quads;
    std::vector<Run> _runs;
    GLuint _framebuffer = 0;
    GLuint _program = 0, _vbo = 0, _ibo = 0;
    GLint _proj = -1;
};

// The quads the scene draws, in drawing order, with the texture runs (what a perfect batcher sends).
void collectQuads(Scene* scene, std::vector<QuadVertices>& quads, std::vector<MinimalLoop::Run>& runs) {
    for (Node* layer : scene->getChildren()) {
        for (Node* child : layer->getChildren()) {
            auto* s = static_cast<Sprite*>(child);
            const AffineTransform world = s->getNodeToWorldTransform();
            const GLuint texture = s->getTexture()->getDeviceName();
            if (runs.empty() || runs.back().texture != texture)
                runs.push_back(MinimalLoop::Run{texture, GLsizei(quads.size()), 0});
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

    std::vector<Texture2D*> textures;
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
    if (!minimal.init(quads, quadRuns, GLuint(frameFbo))) {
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
    for (Texture2D* t : textures) t->release();
    director.setOpenGLView(nullptr);
    AutoreleasePool::instance().drain();
    return engineMs / minimalMs <= 1.25 ? 0 : 3;
}
