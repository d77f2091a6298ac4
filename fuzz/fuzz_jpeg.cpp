// Fuzzes the JPEG decoder (libjpeg under the engine's decodeImage) with arbitrary bytes behind a JPEG
// signature: nothing crashes, and a picture that decodes has the size the size reader gives and as
// many pixels as it says.
#include "engine/base/Log.h"
#include "engine/render/Image.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogSink([](const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Every input is a JPEG to the decoder's sniffing, so the fuzzing stays inside libjpeg's paths.
    std::vector<uint8_t> bytes = {0xFF, 0xD8, 0xFF};
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) bytes.clear();
    bytes.insert(bytes.end(), data, data + size);
    engine::Image image;
    std::string error;
    if (!engine::decodeImage(bytes.data(), bytes.size(), image, &error)) return 0;
    if (image.width <= 0 || image.height <= 0) __builtin_trap();
    if (image.rgba.size() != size_t(image.width) * size_t(image.height) * 4) __builtin_trap();
    int w = 0, h = 0;
    if (engine::readImageSize(bytes.data(), bytes.size(), w, h) && (w != image.width || h != image.height))
        __builtin_trap();
    return 0;
}
