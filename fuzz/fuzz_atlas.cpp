// Fuzzes the text texture-atlas reader.
#include "engine/base/Log.h"
#include "engine/formats/TextureAtlasText.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogSink([](const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    engine::AtlasData atlas;
    std::string error;
    // Text the reader refuses is a normal outcome; the checks below hold only for what it accepts.
    if (!engine::parseTextureAtlas(text, atlas, error)) return 0;
    for (const auto& region : atlas.regions) {
        // A region must name an existing page: with 2 pages, 0 and 1 pass, while 2 or -1 traps.
        if (region.page < 0 || region.page >= static_cast<int>(atlas.pages.size())) __builtin_trap();
        if (region.width < 0 || region.height < 0) __builtin_trap();
        (void)atlas.findRegion(region.name);
    }
    return 0;
}
