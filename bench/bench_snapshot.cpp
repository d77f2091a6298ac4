// The share shot on the cake selection, renderDecorPicture and renderCakePicture on both decorating tables, and a render-target read-back.
//
//   bench_snapshot [runs=9]
//
// Share shot (the cake selection's share press: takeSnapshot): the main thread's time inside the
// call, the main thread's time of the next frame (the frame that reads the picture back), the time from
// the call until "my_image.jpg" is in place (watched from a thread of its own) and until the host is
// asked to share it (the frame after). The JPEG encode and write run on the save thread. After the call
// the frames come at the game's pace (one every 16.7 ms, as a window's do), and, for comparison, back to
// back (the main thread never sleeps). Baseline: the median steady frame of the same scene, measured
// just before each shot.
//
// renderDecorPicture and renderCakePicture (the decorated cake's picture that each decorating table writes at its next button), on
// both tables: the same three figures, against the steady frame of that table.
//
// Read-back: RenderTexture::readPixels of a 768 x 1024 target holding the scene, against a bare
// glReadPixels of the same framebuffer.
//
// Goal: every picture ("my_image.jpg", "my_cakemacker.png", "my_cake.png") written at most 25 ms after
// the call, frames at the game's pace (status 3 otherwise).
#include "common/GameBoot.h"
#include "common/Stats.h"

#include "toolkit/Snapshot.h"
#include "workshop/CreamTable.h"
#include "workshop/StickerTable.h"
#include "common/TableSteps.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <poll.h>
#include <thread>

using namespace engine;
using bench::Clock;
using bench::median;
using bench::msBetween;

namespace {

// When a picture is complete at its name: the writable folder watched from a thread of its own, so the
// moment does not wait for the frame being drawn when it comes. The saves write a temporary file and
// rename it into place; a file written at its name directly counts when it is closed.
class ArrivalWatch {
public:
    explicit ArrivalWatch(const std::string& folder) {
        _fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (_fd >= 0 && inotify_add_watch(_fd, folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE) < 0) {
            ::close(_fd);
            _fd = -1;
        }
        if (_fd >= 0) _thread = std::thread([this] { run(); });
    }
    ~ArrivalWatch() {
        _stop = true;
        if (_thread.joinable()) _thread.join();
        if (_fd >= 0) ::close(_fd);
    }
    ArrivalWatch(const ArrivalWatch&) = delete;
    ArrivalWatch& operator=(const ArrivalWatch&) = delete;
    bool watching() const { return _fd >= 0; }
    // Forget what arrived so far; arrived() then tells when `name` next arrives.
    void expect(const std::string& name) {
        std::lock_guard<std::mutex> lock(_mutex);
        _name = name;
        _arrived = false;
    }
    bool arrived(Clock::time_point& at) const {
        std::lock_guard<std::mutex> lock(_mutex);
        at = _at;
        return _arrived;
    }

private:
    void run() {
        alignas(inotify_event) char buffer[4096];
        while (!_stop) {
            pollfd p{_fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const Clock::time_point now = Clock::now();
            const ssize_t n = ::read(_fd, buffer, sizeof buffer);
            for (ssize_t i = 0; i + ssize_t(sizeof(inotify_event)) <= n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + i);
                const std::string name = e->len ? std::string(e->name) : std::string();
                {
                    std::lock_guard<std::mutex> lock(_mutex);
                    if (!_arrived && name == _name) {
                        _arrived = true;
                        _at = now;
                    }
                }
                i += ssize_t(sizeof(inotify_event) + e->len);
            }
        }
    }
    int _fd = -1;
    std::atomic<bool> _stop{false};
    std::thread _thread;
    mutable std::mutex _mutex;
    std::string _name;
    bool _arrived = false;
    Clock::time_point _at;
};

// One kind of shot, taken `runs` times after a warm-up: what the main thread spends and when the file is
// in place.
struct Shots {
    std::vector<double> callMs, nextFrameMs, writtenMs, hostMs, steadyMs;
    int missed = 0;
};

// Takes a shot with `take` and steps frames until `done` says the host has it (or the file is in place),
// for 5 s at most: at the game's pace when `paced`, else back to back.
Shots shoot(bench::GameBoot& boot, ArrivalWatch& watch, const std::string& file, int runs, bool paced,
            const std::function<void()>& take, const std::function<bool()>& done) {
    Shots out;
    const std::string path = boot.writable() + file;
    for (int r = 0; r < runs + 1; ++r) {
        std::vector<double> steady;
        for (int f = 0; f < 15; ++f) {
            const Clock::time_point a = Clock::now();
            boot.frame();
            steady.push_back(msBetween(a, Clock::now()));
        }
        ::unlink(path.c_str());
        watch.expect(file);
        const Clock::time_point t0 = Clock::now();
        take();
        const Clock::time_point t1 = Clock::now();
        boot.frame();
        const Clock::time_point t2 = Clock::now();
        Clock::time_point next = t0;
        while (!done() && msBetween(t0, Clock::now()) < 5000.0) {
            if (paced) {
                next += std::chrono::microseconds(16667);
                std::this_thread::sleep_until(next);
            }
            boot.frame();
        }
        const Clock::time_point t3 = Clock::now();
        struct stat st {};
        Clock::time_point arrival;
        if (!done() || ::stat(path.c_str(), &st) != 0 || st.st_size == 0 || !watch.arrived(arrival)) ++out.missed;
        boot.frames(90);      // the flash and the button's pulse end before the next shot
        if (r == 0) continue; // warm-up
        out.callMs.push_back(msBetween(t0, t1));
        out.nextFrameMs.push_back(msBetween(t1, t2));
        out.writtenMs.push_back(msBetween(t0, arrival));
        out.hostMs.push_back(msBetween(t0, t3));
        out.steadyMs.push_back(median(steady));
    }
    return out;
}

constexpr double kFrameMs = 1000.0 / 60.0;

void report(const Shots& s, const char* file, bool host) {
    std::printf("  steady frame (baseline):          %8.3f ms\n", median(s.steadyMs));
    // Frames at 60 Hz: a steady frame now often draws nothing (the same as the one before).
    std::printf("  main thread in the call:          %8.3f ms  (%.2f of a 60 Hz frame)\n", median(s.callMs),
                median(s.callMs) / kFrameMs);
    std::printf("  main thread, the next frame:      %8.3f ms  (%.2f of a 60 Hz frame)\n", median(s.nextFrameMs),
                median(s.nextFrameMs) / kFrameMs);
    const std::string label = std::string("call until ") + file + " written:";
    std::printf("  %-36s %8.3f ms  (runs %.2f .. %.2f)\n", label.c_str(), median(s.writtenMs),
                bench::minOf(s.writtenMs), bench::maxOf(s.writtenMs));
    if (host)
        std::printf("  call until the host is asked:     %8.3f ms  (the frame after the file)\n", median(s.hostMs));
    if (s.missed) std::printf("  (%d pictures were not written)\n", s.missed);
}

} // namespace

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
    ArrivalWatch watch(boot.writable());
    if (!watch.watching()) {
        std::fprintf(stderr, "cannot watch %s for the pictures\n", boot.writable().c_str());
        return 1;
    }

    int sharesBefore = 0;
    auto share = [&] {
        sharesBefore = boot.host().shares.load();
        // What the share button's press runs (its handler is the scene's own): the scene's shot. The
        // few controls a press hides are left shown; hiding them costs nothing next to the drawing.
        SnapshotSpec spec;
        spec.kind = SnapshotClass::CakeSelection;
        spec.layer = selection;
        takeSnapshot(spec, SnapshotKind::Share);
    };
    auto shared = [&] { return boot.host().shares.load() != sharesBefore; };
    const Shots sharePaced = shoot(boot, watch, kSnapshotFile, runs, true, share, shared);
    const Shots shareBackToBack = shoot(boot, watch, kSnapshotFile, runs, false, share, shared);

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

    // renderDecorPicture and renderCakePicture: the decorated cake's picture at the next button of each
    // decorating table. Main thread in the call (the offscreen renders, the mask, the save handed to the
    // save thread), the next frame, and the call until the file is in place (it is renamed into place
    // once complete).
    struct TreeResult {
        const char* scene;
        const char* file;
        Shots paced, backToBack;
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
            for (int item : {3, 11, 24}) CreamTableSteps::placeDecorative(*cream, item);
            boot.frames(60);
        } else {
            StickerTableSteps::putTag(*sticker, 2);
            boot.frames(60);
        }
        TreeResult result;
        result.scene = scenes[entry].name;
        result.file = cream ? CreamTable::kTreeFile : "my_cake.png";
        auto take = [&] {
            if (cream) CreamTableSteps::renderDecorPicture(*cream);
            else StickerTableSteps::renderCakePicture(*sticker);
        };
        auto inPlace = [&] {
            Clock::time_point at;
            return watch.arrived(at);
        };
        result.paced = shoot(boot, watch, result.file, runs, true, take, inPlace);
        result.backToBack = shoot(boot, watch, result.file, runs, false, take, inPlace);
        trees.push_back(std::move(result));
    }

    std::printf("share shot on the cake selection (%d runs, headless %s)\n", runs,
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    std::printf(" frames at the game's pace:\n");
    report(sharePaced, kSnapshotFile, true);
    std::printf(" frames back to back:\n");
    report(shareBackToBack, kSnapshotFile, true);
    std::printf("render-target read-back, %.0fx%.0f (%d runs)\n", win.width, win.height, runs * 3);
    std::printf("  RenderTexture::readPixels:        %8.3f ms\n", median(readMs));
    std::printf("  bare glReadPixels (baseline):     %8.3f ms\n", median(rawMs));
    std::printf("  ratio:                            %8.2f\n", median(readMs) / median(rawMs));
    int missed = sharePaced.missed + shareBackToBack.missed;
    bool late = median(sharePaced.writtenMs) > 25.0;
    for (const TreeResult& t : trees) {
        std::printf("the table picture (renderDecorPicture, renderCakePicture) on the %s (%d runs)\n", t.scene, runs);
        std::printf(" frames at the game's pace:\n");
        report(t.paced, t.file, false);
        std::printf(" frames back to back:\n");
        report(t.backToBack, t.file, false);
        missed += t.paced.missed + t.backToBack.missed;
        late = late || median(t.paced.writtenMs) > 25.0;
    }
    // Goal: every picture written 25 ms after the call at most, frames at the game's pace.
    std::printf("goal: each picture written at most 25 ms after the call (frames at the game's pace): %s\n",
                late ? "missed" : "met");
    if (missed) return 2;
    return late ? 3 : 0;
}
