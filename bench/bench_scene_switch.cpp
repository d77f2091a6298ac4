// Scene switches as the game makes them, in the player's order: the time from the request to the new
// scene's first frame drawn and finished by GL, and the main thread's CPU time in it, against a plain
// file-by-file decode of that scene's pictures with stb_image on as many threads as the engine decodes
// on (its decode threads and the main thread), no upload.
//
//   bench_scene_switch [runs=5]
//
// The switches: the splash (the first scene, its picture prepared as the launcher prepares it at the
// process's start), the splash's move to the main menu, each button that leaves a scene (input off,
// effects stopped, the texture cache emptied, the next scene built and put in place), the cake-ready
// layer over the live sticker table (as the sticker table's next button adds it), and home to the
// main menu. Before each switch the running scene plays for one second at the game's pace (60 frames
// 16.7 ms apart): the least any scene is on the screen. The file list of each scene is what it loaded
// (the texture cache's keys after its first frame, the scene before's own ones left out for the layer).
//
// Goals: a switch at most 0.5 of the peer in every scene, and at most 16.7 ms of main-thread time
// (status 3 otherwise). The old baseline (the same files decoded one after the other by libpng's
// simplified API on one thread) is printed beside it.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#include <stb/stb_image.h>

#include "common/GameBoot.h"
#include "common/Stats.h"


#include <png.h>
#include <sched.h>

#include <atomic>
#include <cstring>
#include <ctime>
#include <set>
#include <thread>

using namespace engine;
using bench::Clock;
using bench::median;
using bench::msBetween;

namespace {

std::vector<uint8_t> readFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    FileUtils::getInstance().getDataFromFile(path, bytes);
    return bytes;
}

// The peer: each file read and decoded to RGBA by stb_image, the files shared out to `threads`
// threads one at a time.
double decodeWithStb(const std::vector<std::string>& files, size_t threads) {
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next.fetch_add(1)) < files.size();) {
            const std::vector<uint8_t> bytes = readFile(files[i]);
            int w = 0, h = 0, n = 0;
            stbi_uc* pixels = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &n, 4);
            stbi_image_free(pixels);
        }
    };
    const Clock::time_point t0 = Clock::now();
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
    return msBetween(t0, Clock::now());
}

// The old baseline: one file after the other, libpng's simplified API (JPEGs by the engine's decoder).
double decodeSerially(const std::vector<std::string>& files, size_t& pixels) {
    pixels = 0;
    const Clock::time_point t0 = Clock::now();
    for (const std::string& path : files) {
        const std::vector<uint8_t> bytes = readFile(path);
        if (detectImageFormat(bytes.data(), bytes.size()) != ImageFormat::Png) {
            Image image;
            if (decodeImage(bytes.data(), bytes.size(), image)) pixels += size_t(image.width) * image.height;
            continue;
        }
        png_image png;
        std::memset(&png, 0, sizeof png);
        png.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) continue;
        png.format = PNG_FORMAT_RGBA;
        std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(png));
        if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr)) png_image_free(&png);
        pixels += size_t(png.width) * png.height;
    }
    return msBetween(t0, Clock::now());
}

// The image files now in the texture cache.
std::set<std::string> cachedFiles() {
    std::set<std::string> files;
    for (const std::string& key : TextureCache::getInstance().getTextureKeys())
        if (!key.empty() && key[0] == '/' && FileUtils::getInstance().isFileExist(key)) files.insert(key);
    return files;
}

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}


struct Result {
    std::vector<double> switchMs, buildMs, waitMs, mainMs, peerMs, serialMs;
    size_t images = 0, pixels = 0;
};

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    bench::GameBoot boot;
    if (!boot.start()) return 1;
    const size_t peerThreads = imageDecodePoolSize() + 1;
    const std::vector<bench::GameSwitch> steps = bench::gameSwitches(boot);
    std::vector<Result> results(steps.size());
    const double loadBefore = bench::loadAverage();

    // A first pass warms the page cache, the font lookup and the shaders; it is not counted.
    for (int pass = -1; pass < runs; ++pass) {
        // Each pass starts as the game does: nothing running yet, nothing cached.
        Director::getInstance().reset();
        TextureCache::getInstance().removeAllTextures();
        for (size_t i = 0; i < steps.size(); ++i) {
            if (steps[i].setUp) steps[i].setUp();
            const std::set<std::string> before = steps[i].emptiesCache ? std::set<std::string>() : cachedFiles();
            const double cpu0 = threadCpuMs();
            const Clock::time_point t0 = Clock::now();
            steps[i].request();
            const Clock::time_point tBuilt = Clock::now();
            TextureCache::getInstance().waitForPendingDecodes(true);
            const Clock::time_point tDecoded = Clock::now();
            boot.frame();
            const Clock::time_point t1 = Clock::now();
            const double cpu1 = threadCpuMs();
            // What the switch loaded: all the cache holds after one that emptied it, else what is new.
            std::vector<std::string> files;
            for (const std::string& f : cachedFiles())
                if (!before.count(f)) files.push_back(f);
            // The scene plays on, at the game's pace, before the next switch.
            boot.play(60);
            if (pass < 0) continue;
            Result& r = results[i];
            r.switchMs.push_back(msBetween(t0, t1));
            r.buildMs.push_back(msBetween(t0, tBuilt));
            r.waitMs.push_back(msBetween(tBuilt, tDecoded));
            r.mainMs.push_back(cpu1 - cpu0);
            r.peerMs.push_back(decodeWithStb(files, peerThreads));
            r.serialMs.push_back(decodeSerially(files, r.pixels));
            r.images = files.size();
        }
    }

    std::printf("scene switch: request -> first frame drawn (headless %s, %d runs, %zu usable cores, %zu decode "
                "threads, load average %.1f)\n",
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)), runs, bench::usableCores(),
                imageDecodePoolSize(), loadBefore);
    std::printf("peer: the scene's files decoded one by one by stb_image on %zu threads, no upload; old baseline: "
                "libpng on one thread\n\n",
                peerThreads);
    std::printf("%-22s %6s %7s %9s %8s %8s %9s %8s %6s %9s %6s\n", "scene", "images", "Mpixels", "switch ms", "build",
                "decodes", "main ms", "stb ms", "ratio", "libpng ms", "ratio");
    bool missed = false;
    for (size_t i = 0; i < steps.size(); ++i) {
        const Result& r = results[i];
        const double s = median(r.switchMs), main = median(r.mainMs), peer = median(r.peerMs),
                     serial = median(r.serialMs);
        if (r.images == 0) {
            std::printf("%-22s %6zu %7s %9.2f %8.2f %8.2f %9.2f %8s %6s %9s %6s\n", steps[i].name, r.images, "-", s,
                        median(r.buildMs), median(r.waitMs), main, "-", "-", "-", "-");
            if (main > 16.7) missed = true;
            continue;
        }
        const double ratio = s / peer;
        if (ratio > 0.5 || main > 16.7) missed = true;
        std::printf("%-22s %6zu %7.2f %9.2f %8.2f %8.2f %9.2f %8.2f %6.2f %9.2f %6.2f\n", steps[i].name, r.images,
                    double(r.pixels) / 1e6, s, median(r.buildMs), median(r.waitMs), main, peer, ratio, serial,
                    s / serial);
    }
    std::printf("\ngoals: switch / stb peer 0.5 or less, main thread 16.7 ms or less (load average %.1f now)\n",
                bench::loadAverage());
    return missed ? 3 : 0;
}
