// The share shot on the cake selection, renderDecorPicture and renderCakePicture on both decorating tables, and a render-target read-back.
//
//   bench_snapshot [runs=9]
//
// Share shot (CakeSelection::onSharePressed -> takeSnapshot): the main thread's time inside the
// call, the main thread's time of the next frame (the frame that reads the picture back), and the time
// from the call until "my_image.jpg" is written and the host is asked to share it (frames are stepped
// back to back meanwhile; the JPEG encode and write run on the save thread). Baseline: the median
// steady frame of the same scene, measured just before each shot.
//
// renderDecorPicture and renderCakePicture (the decorated cake's picture that each decorating table writes at its next button), on
// both tables: the same three figures, against the steady frame of that table.
//
// Read-back: RenderTexture::readPixels of a 768 x 1024 target holding the scene, against a bare
// glReadPixels of the same framebuffer.
//
// Goal: every picture ("my_image.jpg", "my_cakemacker.png", "my_cake.png") written at most 25 ms after
// the call (status 3 otherwise).
#include "common/GameBoot.h"
#include "common/Stats.h"

#include "toolkit/Snapshot.h"
#include "workshop/CreamTable.h"
#include "workshop/StickerTable.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace engine;
using bench::Clock;
using bench::median;
using bench::msBetween;

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    bench::GameBoot boot;
    if (!boot.start()) return 1;
    const std::vector<bench::SceneEntry> scenes = bench::gameScenes();
    boot.switchTo(scenes[2]); // the cake selection
    boot.frames(60);
    auto* selection = dynamic_cast<CakeSelection*>(bench::GameBoot::runningLayer());
    if (!selection) {
        std::fprintf(stderr, "the cake selection did not start\n");
        return 1;
    }
    const std::string picture = boot.writable() + kSnapshotFile;

    std::vector<double> callMs, nextFrameMs, writtenMs, steadyMs;
    int missed = 0;
    for (int r = 0; r < runs + 1; ++r) {
        std::vector<double> steady;
        for (int f = 0; f < 15; ++f) {
            const Clock::time_point a = Clock::now();
            boot.frame();
            steady.push_back(msBetween(a, Clock::now()));
        }
        ::unlink(picture.c_str());
        const int sharesBefore = boot.host().shares.load();
        const Clock::time_point t0 = Clock::now();
        selection->onSharePressed(nullptr);
        const Clock::time_point t1 = Clock::now();
        boot.frame();
        const Clock::time_point t2 = Clock::now();
        // Frames back to back until the host is asked, for 5 s at most (a frame that repeats the one
        // before costs next to nothing: a count of frames is no time limit).
        while (boot.host().shares.load() == sharesBefore && msBetween(t0, Clock::now()) < 5000.0) boot.frame();
        const Clock::time_point t3 = Clock::now();
        struct stat st {};
        const bool written = ::stat(picture.c_str(), &st) == 0 && st.st_size > 0;
        if (!written || boot.host().shares.load() == sharesBefore) ++missed;
        boot.frames(90);      // the flash and the button's pulse end before the next shot
        if (r == 0) continue; // warm-up
        callMs.push_back(msBetween(t0, t1));
        nextFrameMs.push_back(msBetween(t1, t2));
        writtenMs.push_back(msBetween(t0, t3));
        steadyMs.push_back(median(steady));
    }

    // Read-back of a render target holding the scene.
    const Size win = Director::getInstance().getWinSize();
    RenderTexture* target = RenderTexture::create(int(win.width), int(win.height));
    RefPtr keptTarget(target);
    target->beginWithClear(0, 0, 0, 0);
    target->drawNode(Director::getInstance().getRunningScene());
    target->end();
    auto* view = static_cast<FrameView*>(Director::getInstance().getOpenGLView());
    std::vector<double> readMs, rawMs;
    std::vector<uint8_t> raw(size_t(win.width) * size_t(win.height) * 4);
    for (int r = 0; r < runs * 3; ++r) {
        glFinish();
        Image image;
        const Clock::time_point a = Clock::now();
        target->readPixels(image);
        const Clock::time_point b = Clock::now();
        view->bindDefaultFramebuffer();
        glFinish();
        const Clock::time_point c = Clock::now();
        glReadPixels(0, 0, GLsizei(win.width), GLsizei(win.height), GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
        const Clock::time_point d = Clock::now();
        readMs.push_back(msBetween(a, b));
        rawMs.push_back(msBetween(c, d));
    }
    keptTarget.reset();

    // renderDecorPicture and renderCakePicture: the decorated cake's picture at the next button of each decorating table. Main thread
    // in the call (the offscreen renders, the mask, the save handed to the save thread), the next frame,
    // and the call until the file is in place (it is renamed into place once complete).
    struct TreeResult {
        const char* scene;
        std::vector<double> callMs, nextFrameMs, writtenMs, steadyMs;
        int missed = 0;
    };
    std::vector<TreeResult> trees;
    for (size_t entry : {size_t(5), size_t(6)}) {
        boot.switchTo(scenes[entry]);
        boot.frames(60);
        Node* layer = bench::GameBoot::runningLayer();
        auto* cream = dynamic_cast<CreamTable*>(layer);
        auto* sticker = dynamic_cast<StickerTable*>(layer);
        if (!cream && !sticker) {
            std::fprintf(stderr, "%s did not start\n", scenes[entry].name);
            return 1;
        }
        if (cream) {
            // Three decoratives on the cake, as a player leaves them.
            for (int item : {3, 11, 24}) cream->applyItem(CreamTable::kDecorTag, item);
            boot.frames(60);
        } else {
            sticker->applyItem(StickerTable::kStickerTag, 2);
            boot.frames(60);
        }
        const std::string file = boot.writable() + (cream ? CreamTable::kTreeFile : "my_cake.png");
        TreeResult result;
        result.scene = scenes[entry].name;
        for (int r = 0; r < runs + 1; ++r) {
            std::vector<double> steady;
            for (int f = 0; f < 15; ++f) {
                const Clock::time_point a = Clock::now();
                boot.frame();
                steady.push_back(msBetween(a, Clock::now()));
            }
            ::unlink(file.c_str());
            const Clock::time_point t0 = Clock::now();
            if (cream) cream->renderDecorPicture();
            else sticker->renderCakePicture();
            const Clock::time_point t1 = Clock::now();
            boot.frame();
            const Clock::time_point t2 = Clock::now();
            struct stat st {};
            while (::stat(file.c_str(), &st) != 0 && msBetween(t0, Clock::now()) < 5000.0) boot.frame();
            const Clock::time_point t3 = Clock::now();
            if (::stat(file.c_str(), &st) != 0 || st.st_size == 0) ++result.missed;
            if (r == 0) continue; // warm-up
            result.callMs.push_back(msBetween(t0, t1));
            result.nextFrameMs.push_back(msBetween(t1, t2));
            result.writtenMs.push_back(msBetween(t0, t3));
            result.steadyMs.push_back(median(steady));
        }
        trees.push_back(std::move(result));
    }

    const double steady = median(steadyMs);
    std::printf("share shot on the cake selection (%d runs, headless %s)\n", runs,
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    std::printf("  steady frame (baseline):          %8.3f ms\n", steady);
    // Frames at 60 Hz: a steady frame now often draws nothing (the same as the one before).
    constexpr double kFrameMs = 1000.0 / 60.0;
    std::printf("  main thread in the call:          %8.3f ms  (%.2f of a 60 Hz frame)\n", median(callMs),
                median(callMs) / kFrameMs);
    std::printf("  main thread, the next frame:      %8.3f ms  (%.2f of a 60 Hz frame)\n", median(nextFrameMs),
                median(nextFrameMs) / kFrameMs);
    std::printf("  call until my_image.jpg written:  %8.3f ms  (runs %.2f .. %.2f)\n", median(writtenMs),
                bench::minOf(writtenMs), bench::maxOf(writtenMs));
    if (missed) std::printf("  (%d shots did not reach the host)\n", missed);
    std::printf("render-target read-back, %.0fx%.0f (%d runs)\n", win.width, win.height, runs * 3);
    std::printf("  RenderTexture::readPixels:        %8.3f ms\n", median(readMs));
    std::printf("  bare glReadPixels (baseline):     %8.3f ms\n", median(rawMs));
    std::printf("  ratio:                            %8.2f\n", median(readMs) / median(rawMs));
    int treeMissed = 0;
    for (const TreeResult& t : trees) {
        const double frame = median(t.steadyMs);
        std::printf("the table picture (renderDecorPicture, renderCakePicture) on the %s (%d runs)\n", t.scene, runs);
        std::printf("  steady frame (baseline):          %8.3f ms\n", frame);
        std::printf("  main thread in the call:          %8.3f ms  (%.2f of a 60 Hz frame)\n", median(t.callMs),
                    median(t.callMs) / kFrameMs);
        std::printf("  main thread, the next frame:      %8.3f ms  (%.2f of a 60 Hz frame)\n", median(t.nextFrameMs),
                    median(t.nextFrameMs) / kFrameMs);
        std::printf("  call until the picture is written:%8.3f ms  (runs %.2f .. %.2f)\n", median(t.writtenMs),
                    bench::minOf(t.writtenMs), bench::maxOf(t.writtenMs));
        if (t.missed) std::printf("  (%d pictures were not written)\n", t.missed);
        treeMissed += t.missed;
    }
    // Goal: every picture written 25 ms after the call at most.
    bool late = median(writtenMs) > 25.0;
    for (const TreeResult& t : trees) late = late || median(t.writtenMs) > 25.0;
    std::printf("goal: each picture written at most 25 ms after the call: %s\n", late ? "missed" : "met");
    if (missed || treeMissed) return 2;
    return late ? 3 : 0;
}
