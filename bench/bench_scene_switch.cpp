// Scene switches: for each scene of the game, the time from the replace request to the first drawn
// frame of that scene (what a button that leaves a scene does: input off, effects stopped, the texture
// cache emptied; then the new scene built and put in place, and one frame drawn and finished by GL),
// against the time one thread takes to decode that scene's images with libpng one after the other.
//
//   bench_scene_switch [runs=7]
//
// The baseline's file list is what the scene loaded: the texture cache's keys after its first frame.
#include "common/GameBoot.h"
#include "common/Stats.h"

#include <png.h>

#include <cstring>

using namespace engine;
using bench::Clock;
using bench::median;
using bench::msBetween;

namespace {

// One file read and decoded to RGBA by libpng's simplified API (JPEGs by the engine's libjpeg path).
bool decodeSerially(const std::string& path, size_t& pixels) {
    std::vector<uint8_t> bytes;
    if (!FileUtils::getInstance().getDataFromFile(path, bytes)) return false;
    if (detectImageFormat(bytes.data(), bytes.size()) != ImageFormat::Png) {
        Image image;
        if (!decodeImage(bytes.data(), bytes.size(), image)) return false;
        pixels += size_t(image.width) * image.height;
        return true;
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return false;
    png.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(png));
    const bool ok = png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr) != 0;
    if (!ok) png_image_free(&png);
    pixels += size_t(png.width) * png.height;
    return ok;
}

// The image files the running scene loaded (cache keys that are files).
std::vector<std::string> loadedFiles() {
    std::vector<std::string> files;
    for (const std::string& key : TextureCache::getInstance().getTextureKeys())
        if (!key.empty() && key[0] == '/' && FileUtils::getInstance().isFileExist(key)) files.push_back(key);
    std::sort(files.begin(), files.end());
    return files;
}

struct Result {
    std::vector<double> switchMs, baselineMs;
    std::vector<double> buildMs, waitMs, frameMs; // the three parts of a switch
    size_t images = 0;
    size_t pixels = 0;
};

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    bench::GameBoot boot;
    if (!boot.start()) return 1;
    const std::vector<bench::SceneEntry> scenes = bench::gameScenes();
    std::vector<Result> results(scenes.size());

    // A first pass warms the file cache, the font lookup and the shaders; it is not counted.
    for (int pass = -1; pass < runs; ++pass) {
        for (size_t i = 0; i < scenes.size(); ++i) {
            const Clock::time_point t0 = Clock::now();
            boot.switchTo(scenes[i]);
            const Clock::time_point tBuilt = Clock::now();
            // The director waits for the decodes itself (uploading as they end); waiting here the same way
            // first only splits the time.
            TextureCache::getInstance().waitForPendingDecodes(true);
            const Clock::time_point tDecoded = Clock::now();
            boot.frame();
            const Clock::time_point t1 = Clock::now();
            const std::vector<std::string> files = loadedFiles();
            boot.frames(10); // the scene settles before the next switch
            size_t pixels = 0;
            const Clock::time_point b0 = Clock::now();
            for (const std::string& f : files) decodeSerially(f, pixels);
            const Clock::time_point b1 = Clock::now();
            if (pass < 0) continue;
            results[i].switchMs.push_back(msBetween(t0, t1));
            results[i].buildMs.push_back(msBetween(t0, tBuilt));
            results[i].waitMs.push_back(msBetween(tBuilt, tDecoded));
            results[i].frameMs.push_back(msBetween(tDecoded, t1));
            results[i].baselineMs.push_back(msBetween(b0, b1));
            results[i].images = files.size();
            results[i].pixels = pixels;
        }
    }

    std::printf("scene switch: replace request -> first frame drawn (headless %s, %d runs, %zu decode threads)\n",
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)), runs, imageDecodePoolSize());
    std::printf("baseline: the scene's images read and decoded one by one with libpng on one thread\n\n");
    std::printf("%-22s %6s %7s %10s %11s %6s   %s\n", "scene", "images", "Mpixels", "switch ms", "baseline ms",
                "ratio", "switch = build + decode wait + first frame (ms)");
    bool overGoal = false;
    for (size_t i = 0; i < scenes.size(); ++i) {
        const Result& r = results[i];
        const double s = median(r.switchMs), b = median(r.baselineMs);
        const double build = median(r.buildMs), wait = median(r.waitMs), frame = median(r.frameMs);
        if (r.images == 0) {
            std::printf("%-22s %6zu %7s %10.2f %11s %6s   %.2f + %.2f + %.2f (no images yet)\n", scenes[i].name,
                        r.images, "-", s, "-", "-", build, wait, frame);
            continue;
        }
        const double ratio = s / b;
        if (ratio > 0.5) overGoal = true;
        std::printf("%-22s %6zu %7.2f %10.2f %11.2f %6.2f   %.2f + %.2f + %.2f\n", scenes[i].name, r.images,
                    double(r.pixels) / 1e6, s, b, ratio, build, wait, frame);
    }
    std::printf("\ngoal: ratio 0.5 or less for every scene with images\n");
    return overGoal ? 3 : 0;
}
