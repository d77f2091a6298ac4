// Fuzzes the skeleton JSON reader, then samples every curve it read.
#include "engine/base/Log.h"
#include "engine/formats/SkeletonJson.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogSink([](const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    engine::SkeletonModel model;
    std::string error;
    if (!engine::parseSkeletonJson(text, 1.f, model, error)) return 0;
    // What the reader promises the runtime: indices in range, keys in time order.
    for (const auto& bone : model.bones)
        if (bone.parent >= static_cast<int>(model.bones.size())) __builtin_trap();
    // Unlike a bone's parent, which may be negative here, a slot's bone must be a real index.
    for (const auto& slot : model.slots)
        if (slot.bone < 0 || slot.bone >= static_cast<int>(model.bones.size())) __builtin_trap();
    // The skin runs parallel to the slots, so the sizes must match: 3 slots need 3 entries.
    if (model.skin.size() != model.slots.size()) __builtin_trap();
    for (const auto& anim : model.animations) {
        for (const auto& tl : anim.boneTimelines) {
            if (tl.bone < 0 || tl.bone >= static_cast<int>(model.bones.size())) __builtin_trap();
            for (size_t i = 0; i < tl.keys.size(); ++i) {
                // Equal times pass, since only a step backwards traps; i > 0 keeps the first key
                // from being compared with one before the array.
                if (i > 0 && tl.keys[i].time < tl.keys[i - 1].time) __builtin_trap();
                // 0.125 is exact in binary, so t reaches 1 without rounding and nine points are
                // sampled, both ends included. A NaN or infinity from any of them traps.
                for (float t = 0.f; t <= 1.f; t += 0.125f)
                    if (!std::isfinite(tl.keys[i].curve.apply(t))) __builtin_trap();
            }
        }
        for (const auto& tl : anim.colorTimelines)
            if (tl.slot < 0 || tl.slot >= static_cast<int>(model.slots.size())) __builtin_trap();
        for (const auto& tl : anim.attachmentTimelines)
            if (tl.slot < 0 || tl.slot >= static_cast<int>(model.slots.size())) __builtin_trap();
    }
    return 0;
}
