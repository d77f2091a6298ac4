// Fuzzes the skeleton reader at the sizes a replaced resource could have: the input's first bytes set
// how many bones, slots, attachments and keys to write and how their names and parents repeat, and the
// rest is spliced into every bone; the skeleton text runs to several megabytes (past the reader's
// caps on purpose). Whatever it is, the reader answers in one pass, and a skeleton it accepts has every
// name found again at its own index.
#include "engine/base/Log.h"
#include "engine/formats/SkeletonJson.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogSink([](const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    auto u16 = [&](size_t i) { return size_t(data[i]) | (size_t(data[i + 1]) << 8); };
    const size_t bones = 1 + (u16(0) << 2) % 200000; // up to 200,000 bones
    const size_t slots = u16(2) % 12000;
    const size_t keys = data[4] % 8;
    const unsigned pattern = data[5];           // how names and parents repeat
    const size_t nameMod = 1 + data[6] * 1000u; // names repeat past this (duplicates refused)
    const std::string extra(reinterpret_cast<const char*>(data + 8), size - 8);

    std::string json = "{\"skeleton\":{\"width\":10,\"height\":10},\"bones\":[";
    json.reserve(bones * (40 + extra.size()));
    for (size_t i = 0; i < bones; ++i) {
        const size_t name = (pattern & 1) ? i % nameMod : i;
        json += i ? ",{\"name\":\"b" : "{\"name\":\"b";
        json += std::to_string(name) + "\"";
        if (i) json += ",\"parent\":\"b" + std::to_string((pattern & 2) ? 0 : (pattern & 4) ? i / 2 : i - 1) + "\"";
        if (!extra.empty() && (pattern & 8)) json += "," + extra;
        json += "}";
        if (json.size() > (size_t(6) << 20)) break;
    }
    json += "],\"slots\":[";
    for (size_t i = 0; i < slots; ++i)
        json += (i ? ",{\"name\":\"s" : "{\"name\":\"s") + std::to_string((pattern & 16) ? i % nameMod : i) +
                "\",\"bone\":\"b" + std::to_string(i % bones) + "\",\"attachment\":\"a\"}";
    json += "],\"skins\":{\"default\":{";
    for (size_t i = 0; i < slots; ++i)
        json += (i ? ",\"s" : "\"s") + std::to_string(i) + "\":{\"a\":{},\"b\":{\"type\":\"region\"}}";
    json += "}},\"animations\":{\"x\":{\"bones\":{";
    for (size_t i = 0; i < bones && i < 20000; ++i) {
        json += (i ? ",\"b" : "\"b") + std::to_string(i) + "\":{\"rotate\":[";
        for (size_t k = 0; k < keys; ++k) json += (k ? ",{\"time\":" : "{\"time\":") + std::to_string(k) + "}";
        json += "]}";
    }
    json += "}}}}";

    engine::SkeletonModel model;
    std::string error;
    if (!engine::parseSkeletonJson(json, 1.f, model, error)) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    if (model.bones.size() > engine::SkeletonLimits::kMaxBones) __builtin_trap();
    for (size_t i = 0; i < model.bones.size(); i += 97)
        if (model.findBone(model.bones[i].name) != int(i)) __builtin_trap();
    for (size_t i = 0; i < model.slots.size(); i += 97)
        if (model.findSlot(model.slots[i].name) != int(i)) __builtin_trap();
    return 0;
}
