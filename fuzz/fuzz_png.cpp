// Pictures from outside the program: the restart-segment reader and libpng's decode on arbitrary bytes.
// Neither may crash; when both read the file they must agree on its size.
#include "engine/render/Image.h"
#include "engine/render/PngSegments.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Image parts, plain;
    const bool segmented = engine::decodeSegmentedPng(data, size, parts);
    const bool ordinary = engine::decodeImage(data, size, plain);
    if (segmented && ordinary && (parts.width != plain.width || parts.height != plain.height)) std::abort();
    if (segmented && parts.rgba.size() != size_t(parts.width) * size_t(parts.height) * 4) std::abort();
    return 0;
}
