// One program, built twice: against the engine as the desktop builds it (libpng, libjpeg, zlib,
// tinyxml2) and against the browser build's stand-ins for those libraries (engine/platform/web/compat).
// compare_decoders.py runs both on the same files and compares what they read.
//
//   decode_dump pixels FILE OUT      the picture's straight-alpha RGBA: "W H\n" then the bytes ("fail\n"
//                                    when it does not decode)
//   decode_dump segments FILE OUT    the same through the restart-segment decoder ("none\n" without)
//   decode_dump plist FILE           the property list's values, one a line, with each embedded
//                                    texture inflated and decoded to a pixel digest
//   decode_dump jpeg FILE OUT        the picture encoded as JPEG at the game's quality
#include "engine/formats/Inflate.h"
#include "engine/formats/Plist.h"
#include "engine/render/Image.h"
#include "engine/render/PngSegments.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> read(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool writePixels(const char* path, const engine::Image* image, const char* otherwise) {
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    if (image) {
        std::fprintf(f, "%d %d\n", image->width, image->height);
        std::fwrite(image->rgba.data(), 1, image->rgba.size(), f);
    } else {
        std::fprintf(f, "%s\n", otherwise);
    }
    return std::fclose(f) == 0;
}

// FNV-1a over the pixels: enough to tell two decodes apart in a text dump.
unsigned long long digest(const engine::Image& image) {
    unsigned long long h = 1469598103934665603ull;
    for (uint8_t b : image.rgba) h = (h ^ b) * 1099511628211ull;
    return h;
}

void dump(const engine::PlistValue& v, const std::string& at) {
    using T = engine::PlistValue::Type;
    switch (v.type) {
    case T::Dict:
        for (size_t i = 0; i < v.keys.size(); ++i) dump(v.items[i], at + "/" + v.keys[i]);
        break;
    case T::Array:
        for (size_t i = 0; i < v.items.size(); ++i) dump(v.items[i], at + "[" + std::to_string(i) + "]");
        break;
    case T::String:
    case T::Data:
    case T::Date:
        if (at.size() > 17 && at.compare(at.size() - 17, 17, "/textureImageData") == 0) {
            std::vector<uint8_t> packed, bytes;
            std::string why;
            engine::Image image;
            if (!engine::decodeBase64(v.text, packed)) std::printf("%s: bad base64\n", at.c_str());
            else if (!engine::inflateGzipOrZlib(packed.data(), packed.size(), bytes, size_t(64) << 20, &why))
                std::printf("%s: does not inflate\n", at.c_str());
            else if (!engine::decodeImage(bytes.data(), bytes.size(), image))
                std::printf("%s: %zu bytes, no picture\n", at.c_str(), bytes.size());
            else
                std::printf("%s: %zu bytes, %dx%d %016llx\n", at.c_str(), bytes.size(), image.width, image.height,
                            digest(image));
        } else {
            std::printf("%s = \"%s\"\n", at.c_str(), v.text.c_str());
        }
        break;
    default: std::printf("%s = %.17g\n", at.c_str(), v.number); break;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: decode_dump pixels|segments|plist|jpeg FILE [OUT]\n");
        return 2;
    }
    const std::string mode = argv[1];
    const std::vector<uint8_t> bytes = read(argv[2]);
    engine::Image image;
    if (mode == "pixels" && argc == 4)
        return writePixels(argv[3], engine::decodeImage(bytes.data(), bytes.size(), image) ? &image : nullptr, "fail")
                   ? 0
                   : 1;
    if (mode == "segments" && argc == 4)
        return writePixels(argv[3], engine::decodeSegmentedPng(bytes.data(), bytes.size(), image) ? &image : nullptr,
                           "none")
                   ? 0
                   : 1;
    if (mode == "plist") {
        engine::PlistValue root;
        std::string error;
        if (!engine::parsePlist(reinterpret_cast<const char*>(bytes.data()), bytes.size(), root, error)) {
            std::printf("refused\n"); // why differs from one XML reader to the other
            return 0;
        }
        dump(root, "");
        return 0;
    }
    if (mode == "jpeg" && argc == 4) {
        std::vector<uint8_t> out;
        if (!engine::decodeImage(bytes.data(), bytes.size(), image) || !engine::encodeJpeg(image, 90, out)) return 1;
        std::ofstream(argv[3], std::ios::binary)
            .write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
        return 0;
    }
    std::fprintf(stderr, "decode_dump: unknown mode %s\n", mode.c_str());
    return 2;
}
