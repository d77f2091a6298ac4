// Cost per frame of posing and drawing a 50-bone skeleton: every bone animated (rotate, translate and
// scale on bezier keys), a region attachment per bone, in microseconds, median of several runs. The
// baseline is the same node with no animation playing (world transforms and quads only).
#include "engine/Engine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

using namespace engine;
using Clock = std::chrono::steady_clock;

namespace {

// Seven runs of 500 frames each yield one average per run, and the median of those seven is what
// gets printed. The animation advances by a fixed 1/60 s a frame instead of measured time, so
// every run poses the same sequence however fast the machine is.
constexpr int kBones = 50;
constexpr int kRuns = 7;
constexpr int kFramesPerRun = 500;
constexpr float kFrame = 1.f / 60.f;

// Only counts the quads handed over, so the draw figure holds the CPU cost of walking the node and
// building quads, with no GPU work in it.
struct CountingRenderer : NullRenderer {
    size_t quads = 0;
    void drawQuads(Texture2D*, const BlendFunc&, const QuadVertices*, size_t count, ShaderKind) override {
        quads += count;
    }
};

// Takes its own copy, so sorting leaves the caller's list in run order. With seven values it
// returns the fourth smallest; an even count would give the upper of the two middle ones, and the
// list must not be empty.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double microsSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

// A branching skeleton: a spine of bones, each with a side branch every few bones.
std::string skeletonJson() {
    std::string bones = "[{\"name\":\"b0\"}", slots = "[", skin = "{", anim = "{";
    for (int i = 1; i < kBones; ++i) {
        // Every fifth bone attaches three back, leaving a short side branch: b5 hangs from b2, so
        // b3 and b4 end there. A parent always has a lower number, so it is listed before its
        // children.
        const int parent = (i % 5 == 0) ? i - 3 : i - 1;
        // The setup rotation stays within -15 to 14 degrees: bone 1 gets 7 - 15 = -8.
        bones += ",{\"name\":\"b" + std::to_string(i) + "\",\"parent\":\"b" + std::to_string(parent) +
                 "\",\"length\":20,\"x\":20,\"rotation\":" + std::to_string((i * 7) % 30 - 15) + "}";
    }
    bones += "]";
    for (int i = 0; i < kBones; ++i) {
        const std::string n = std::to_string(i);
        slots += std::string(i ? "," : "") + "{\"name\":\"s" + n + "\",\"bone\":\"b" + n +
                 "\",\"attachment\":\"piece\"}";
        // The key "piece" has to match both the slot's attachment above and the region name in the
        // atlas text in main.
        skin += std::string(i ? "," : "") + "\"s" + n + "\":{\"piece\":{\"x\":10,\"width\":20,\"height\":8}}";
        anim += std::string(i ? "," : "") + "\"b" + n +
                "\":{\"rotate\":[{\"time\":0,\"angle\":0,\"curve\":[0.25,0,0.75,1]},{\"time\":0.5,\"angle\":20},"
                "{\"time\":1,\"angle\":0}],"
                "\"translate\":[{\"time\":0,\"x\":0,\"y\":0},{\"time\":1,\"x\":3,\"y\":2}],"
                "\"scale\":[{\"time\":0,\"x\":1,\"y\":1,\"curve\":[0.5,0,0.5,1]},{\"time\":1,\"x\":1.2,\"y\":0.9}]}";
    }
    slots += "]";
    skin += "}";
    anim += "}";
    return "{\"bones\":" + bones + ",\"slots\":" + slots + ",\"skins\":{\"default\":" + skin +
           "},\"animations\":{\"wiggle\":{\"bones\":" + anim + "}}}";
}

} // namespace

int main() {
    // The atlas page has to exist as a file: write a small one to a temporary folder.
    char tmpl[] = "/tmp/tovanelle-bench-XXXXXX";
    // mkdtemp fills in the X's inside tmpl itself, so the array must be writable and outlive dir.
    const char* dir = ::mkdtemp(tmpl);
    if (!dir) return 1;
    const std::string folder = std::string(dir) + "/";
    Image page;
    page.width = page.height = 32;
    page.rgba.assign(32 * 32 * 4, 200);
    std::vector<uint8_t> png;
    encodePng(page, true, png);
    FileUtils::writeFileAtomically(folder + "page.png", png.data(), png.size());
    const std::string atlas = "page.png\nsize: 32,32\npiece\n  xy: 0, 0\n  size: 32, 16\n";
    SkeletonData* data = SkeletonData::createFromText(skeletonJson(), atlas, folder, 1.f, "bench");
    if (!data) {
        std::fprintf(stderr, "skeleton did not load\n");
        return 1;
    }
    // Held across the pool drain that ends each run, since the next run builds its skeletons from
    // the same data.
    RefPtr keptData(data);

    std::vector<double> animated, still, drawn;
    size_t quads = 0;
    for (int run = 0; run < kRuns; ++run) {
        SkeletonAnimation* playing = SkeletonAnimation::createWithData(data);
        SkeletonAnimation* idle = SkeletonAnimation::createWithData(data);
        RefPtr keptPlaying(playing);
        RefPtr keptIdle(idle);
        // Looped because 500 frames cover about 8.3 s while the last keys sit at 1 s.
        playing->setAnimation(0, "wiggle", true);
        CountingRenderer renderer;
        double pose = 0.0, draw = 0.0, base = 0.0;
        for (int f = 0; f < kFramesPerRun; ++f) {
            auto t0 = Clock::now();
            playing->update(kFrame);
            pose += microsSince(t0);
            t0 = Clock::now();
            playing->visit(renderer, AffineTransform::IDENTITY);
            draw += microsSince(t0);
            t0 = Clock::now();
            idle->applyTracks();
            base += microsSince(t0);
        }
        quads = renderer.quads / kFramesPerRun;
        animated.push_back(pose / kFramesPerRun);
        drawn.push_back(draw / kFramesPerRun);
        still.push_back(base / kFramesPerRun);
        keptPlaying.reset();
        keptIdle.reset();
        AutoreleasePool::instance().drain();
    }
    keptData.reset();
    AutoreleasePool::instance().drain();
    // The page goes first, as rmdir removes only an empty folder.
    FileUtils::getInstance().removeFile(folder + "page.png");
    ::rmdir(dir);

    // Each median is taken separately, so the printed total may add figures from different runs.
    const double pose = median(animated), draw = median(drawn), base = median(still);
    std::printf("skeleton: %d bones, %zu quads per frame, %d runs x %d frames\n", kBones, quads, kRuns, kFramesPerRun);
    std::printf("  pose (animation + world transforms) median %7.2f us/frame\n", pose);
    std::printf("  draw submission                     median %7.2f us/frame\n", draw);
    std::printf("  total                               median %7.2f us/frame\n", pose + draw);
    std::printf("  baseline (setup pose + world transforms, no animation) %.2f us/frame; pose/baseline %.1fx\n", base,
                pose / base);
    return 0;
}
