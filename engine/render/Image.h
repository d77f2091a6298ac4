// Image decoding and encoding: PNG (libpng) and JPEG (libjpeg). Pixels are 8-bit RGBA, rows from the
// top, straight (not premultiplied) alpha.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    bool empty() const { return width <= 0 || height <= 0; }
};

enum class ImageFormat { Unknown, Png, Jpeg };

ImageFormat detectImageFormat(const uint8_t* data, size_t size);

// Decodes PNG or JPEG bytes; false (and `out` empty) on anything it cannot read.
bool decodeImage(const uint8_t* data, size_t size, Image& out, std::string* error = nullptr);
// Reads only the header: the size without decoding the pixels.
bool readImageSize(const uint8_t* data, size_t size, int& width, int& height);

bool encodePng(const Image& image, bool withAlpha, std::vector<uint8_t>& out);
bool encodeJpeg(const Image& image, int quality, std::vector<uint8_t>& out);

// Multiplies colour by alpha in place (what the textures hold).
void premultiplyAlpha(Image& image);

} // namespace engine
