// Cost per frame of a particle emitter holding 2,000 live particles: the simulation step (update) and
// the draw submission (building the world-space quads and handing them to the renderer), in
// microseconds, median of several runs. The baseline is the bare cost of writing 2,000 quads into a
// buffer, measured in the same run, so the ratio says how much the simulation adds on top of that.
#include "engine/Engine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace engine;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRuns = 7;
constexpr int kFramesPerRun = 300;
constexpr float kFrame = 1.f / 60.f;

struct CountingRenderer : NullRenderer {
    size_t quads = 0;
    void drawQuads(Texture2D*, const BlendFunc&, const QuadVertices* q, size_t count, ShaderKind) override {
        quads += count;
        if (count) sink = q[count - 1].tr.position.x; // keep the work observable
    }
    float sink = 0.f;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double microsSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

} // namespace

int main() {
    seedRandom(7);
    // A busy fountain: 1,200 a second living 2 s each keeps the pool full, with every per-particle term
    // (gravity, radial and tangential acceleration, size, spin, colour) in play. Each frame some 20 die
    // after the new ones are emitted, so a pool of 2,020 shows about 2,000 when drawn.
    ParticleConfig c;
    c.maxParticles = 2020;
    c.duration = -1.f;
    c.emissionRate = 1200.f;
    c.life = 2.f;
    c.lifeVar = 0.f;
    c.angle = 90.f;
    c.angleVar = 40.f;
    c.speed = 200.f;
    c.speedVar = 50.f;
    c.gravity = Vec2(0.f, -100.f);
    c.radialAccel = 10.f;
    c.tangentialAccel = 5.f;
    c.startSize = 20.f;
    c.startSizeVar = 5.f;
    c.endSize = 4.f;
    c.startSpinVar = 90.f;
    c.endSpinVar = 90.f;
    c.posVar = Vec2(10.f, 10.f);
    c.startColor = Color4F(1.f, 0.9f, 0.6f, 1.f);
    c.endColor = Color4F(1.f, 0.5f, 0.2f, 0.f);

    std::vector<double> simulate, submit, baseline;
    size_t live = 0;
    for (int run = 0; run < kRuns; ++run) {
        ParticleSystemQuad* ps = ParticleSystemQuad::createWithConfig(c, nullptr);
        RefPtr keptPs(ps);
        ps->setPosition(Vec2(384.f, 300.f));
        for (int i = 0; i < 150; ++i) ps->update(kFrame); // fill the pool
        CountingRenderer renderer;
        double sim = 0.0, draw = 0.0;
        for (int f = 0; f < kFramesPerRun; ++f) {
            auto t0 = Clock::now();
            ps->update(kFrame);
            sim += microsSince(t0);
            t0 = Clock::now();
            ps->visit(renderer, AffineTransform::IDENTITY);
            draw += microsSince(t0);
        }
        live = size_t(ps->getParticleCount());
        simulate.push_back(sim / kFramesPerRun);
        submit.push_back(draw / kFramesPerRun);

        // Baseline: write the same number of quads with fixed values.
        std::vector<QuadVertices> buffer;
        double base = 0.0;
        for (int f = 0; f < kFramesPerRun; ++f) {
            auto t0 = Clock::now();
            buffer.clear();
            for (size_t i = 0; i < live; ++i) {
                QuadVertices q;
                const float x = float(i);
                q.bl.position = Vec2(x, 0.f);
                q.br.position = Vec2(x + 1.f, 0.f);
                q.tl.position = Vec2(x, 1.f);
                q.tr.position = Vec2(x + 1.f, 1.f);
                buffer.push_back(q);
            }
            renderer.drawQuads(nullptr, BlendFunc::ALPHA_PREMULTIPLIED, buffer.data(), buffer.size(),
                               ShaderKind::TextureColor);
            base += microsSince(t0);
        }
        baseline.push_back(base / kFramesPerRun);
        keptPs.reset();
        AutoreleasePool::instance().drain();
    }
    const double sim = median(simulate), draw = median(submit), base = median(baseline);
    std::printf("particles: %zu live, %d runs x %d frames\n", live, kRuns, kFramesPerRun);
    std::printf("  simulate        median %8.1f us/frame\n", sim);
    std::printf("  draw submission median %8.1f us/frame\n", draw);
    std::printf("  total           median %8.1f us/frame (%.1f%% of a 16.7 ms frame)\n", sim + draw,
                (sim + draw) / 166.67);
    std::printf("  baseline (write %zu quads) %.1f us/frame; total/baseline %.1fx\n", live, base, (sim + draw) / base);
    return 0;
}
