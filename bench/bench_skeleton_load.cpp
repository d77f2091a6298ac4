// Main-thread time to load, or refuse, a skeleton file of many bones, as the cake-ready layer does
// (SkeletonData::load: the file read, the reader, the atlas and the attachments' geometry), against
// the floor of reading the same text as JSON and nothing more. A chain of bones, each the parent of the
// next, with a slot, a region attachment and a rotate timeline per bone (up to 10,000 of them), the
// way an exporter writes it. Thread CPU time, median of 5 runs after a warm-up.
#include "engine/Engine.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace engine;

namespace {

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::string skeleton(size_t bones) {
    std::string json = "{\"skeleton\":{\"width\":100,\"height\":100},\"bones\":[{\"name\":\"bone0\"}";
    for (size_t i = 1; i < bones; ++i)
        json += ",{\"name\":\"bone" + std::to_string(i) + "\",\"parent\":\"bone" + std::to_string(i - 1) +
                "\",\"length\":10,\"x\":5}";
    json += "],\"slots\":[";
    const size_t drawn = std::min<size_t>(bones, 10000);
    for (size_t i = 0; i < drawn; ++i)
        json += std::string(i ? "," : "") + "{\"name\":\"slot" + std::to_string(i) + "\",\"bone\":\"bone" +
                std::to_string(i) + "\",\"attachment\":\"red\"}";
    json += "],\"skins\":{\"default\":{";
    for (size_t i = 0; i < drawn; ++i)
        json += std::string(i ? "," : "") + "\"slot" + std::to_string(i) + "\":{\"red\":{\"width\":4,\"height\":4}}";
    json += "}},\"animations\":{\"bum\":{\"bones\":{";
    for (size_t i = 0; i < drawn; ++i)
        json += std::string(i ? "," : "") + "\"bone" + std::to_string(i) +
                "\":{\"rotate\":[{\"time\":0},{\"time\":1,\"angle\":30}]}";
    json += "}}}}";
    return json;
}

} // namespace

int main() {
    setLogSink([](const std::string&) {});
    char folder[] = "/tmp/bench-skeleton-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    const std::string dir = std::string(folder) + "/";
    std::ofstream(dir + "skel.atlas") << "skel.png\nsize: 64,32\nred\n  xy: 0, 0\n  size: 32, 32\n";
    std::printf("%-8s %9s %-9s %12s %12s %7s\n", "bones", "bytes", "result", "load (ms)", "JSON only", "ratio");
    for (size_t bones : {1000u, 10000u, 10001u, 100000u, 200000u}) {
        const std::string text = skeleton(bones);
        std::ofstream(dir + "skel.json", std::ios::binary | std::ios::trunc) << text;
        std::vector<double> load, parse;
        bool loaded = false;
        for (int run = 0; run < 6; ++run) {
            double t0 = threadSeconds();
            loaded = SkeletonData::load(dir + "skel.json", dir + "skel.atlas") != nullptr;
            const double took = threadSeconds() - t0;
            SkeletonData::clearCache();
            t0 = threadSeconds();
            const auto doc = nlohmann::json::parse(text, nullptr, false);
            const double parsed = threadSeconds() - t0;
            if (doc.is_discarded()) return 1;
            if (run == 0) continue; // the warm-up
            load.push_back(took);
            parse.push_back(parsed);
        }
        const double l = median(load) * 1e3, p = median(parse) * 1e3;
        std::printf("%-8zu %9zu %-9s %12.2f %12.2f %7.2f\n", bones, text.size(), loaded ? "loaded" : "refused", l, p,
                    l / p);
    }
    std::remove((dir + "skel.json").c_str());
    std::remove((dir + "skel.atlas").c_str());
    rmdir(folder);
    return 0;
}
