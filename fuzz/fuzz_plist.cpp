// Fuzzes the particle plist reader: XML, the emitter settings and the embedded gzip'd image.
#include "engine/base/Log.h"
#include "engine/formats/ParticleConfig.h"
#include "engine/formats/Plist.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogSink([](const std::string&) {}); // quiet: the log is not under test here
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::PlistValue root;
    std::string error;
    if (!engine::parsePlist(reinterpret_cast<const char*>(data), size, root, error)) return 0;
    engine::ParticleConfig config;
    if (!engine::readParticleConfig(root, config, error)) return 0;
    if (!config.textureImageData.empty()) {
        engine::Image image;
        if (engine::decodeEmbeddedParticleImage(config.textureImageData, image, error) &&
            image.rgba.size() != size_t(image.width) * size_t(image.height) * 4)
            __builtin_trap();
    }
    return 0;
}
