// libpng stand-in (see png.h) over stb_image and stb_image_write. This file holds stb_image_write's
// implementation.
#include "png.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <stb/stb_image.h>

#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"

#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

// Implements libpng's simplified image calls in memory with stb. Reading takes two steps: the
// first checks the header and fills in size and format, the second decodes into the caller's
// buffer, with this struct carrying the file between them. Writing can also take two calls, one to
// learn the size and one to fetch the bytes, and g_encoded saves encoding twice. Failures return
// 0, most with a message left in the image.
struct png_control {
    const unsigned char* data = nullptr;
    size_t size = 0;
};

namespace {

// Returns 0 so that callers can set the message and report failure in one return statement.
int fail(png_imagep image, const char* why) {
    image->warning_or_error = PNG_IMAGE_ERROR;
    std::snprintf(image->message, sizeof image->message, "%s", why);
    return 0;
}

void append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    out->insert(out->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
}

// The last encoding asked for with a null buffer, kept for the call that brings the buffer.
struct Encoded {
    const void* pixels = nullptr;
    png_uint_32 width = 0, height = 0, format = 0;
    std::vector<unsigned char> bytes;
} g_encoded;

} // namespace

int png_image_begin_read_from_memory(png_imagep image, const void* memory, size_t size) {
    if (!image || image->version != PNG_IMAGE_VERSION) return 0;
    // Cleared before the checks that can fail, so png_image_free after a failed begin deletes
    // nothing.
    image->opaque = nullptr;
    const auto* bytes = static_cast<const unsigned char*>(memory);
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (!bytes || size < 8 || std::memcmp(bytes, signature, 8) != 0) return fail(image, "Not a PNG file");
    if (size > 0x7fffffff) return fail(image, "PNG file too large");
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(bytes, int(size), &w, &h, &channels)) return fail(image, stbi_failure_reason());
    image->width = png_uint_32(w);
    image->height = png_uint_32(h);
    // One channel is grey, two grey with alpha, three colour and four colour with alpha, so three
    // channels set only the colour flag.
    image->format = (channels >= 3 ? PNG_FORMAT_FLAG_COLOR : 0) |
                    (channels == 2 || channels == 4 ? PNG_FORMAT_FLAG_ALPHA : 0);
    // The file is not copied; its bytes must stay in place until png_image_finish_read.
    image->opaque = new png_control{bytes, size};
    return 1;
}

int png_image_finish_read(png_imagep image, const void* background, void* buffer, png_int_32 row_stride,
                          void* colormap) {
    if (!image || !image->opaque || background || colormap) return fail(image, "unsupported read");
    // Taken from the format as it is now: a caller that changes it after the begin call gets the
    // pixels converted to that many channels.
    const unsigned channels = PNG_IMAGE_PIXEL_CHANNELS(image->format);
    int w = 0, h = 0, had = 0;
    unsigned char* pixels = stbi_load_from_memory(image->opaque->data, int(image->opaque->size), &w, &h, &had,
                                                  int(channels));
    // The file is no longer needed once decoded, whether that worked or not. Another read has to
    // start with a new begin call.
    png_image_free(image);
    if (!pixels) return fail(image, stbi_failure_reason());
    if (png_uint_32(w) != image->width || png_uint_32(h) != image->height) {
        stbi_image_free(pixels);
        return fail(image, "size changed while reading");
    }
    const size_t packed = size_t(w) * channels;
    const size_t stride = row_stride == 0 ? packed : size_t(row_stride < 0 ? -row_stride : row_stride);
    for (int y = 0; y < h; ++y) {
        // A negative stride stores the picture bottom row first: with three rows and a stride of
        // -12, row 0 goes to offset 24 and row 2 to offset 0.
        const int to = row_stride < 0 ? h - 1 - y : y;
        std::memcpy(static_cast<unsigned char*>(buffer) + size_t(to) * stride, pixels + size_t(y) * packed, packed);
    }
    stbi_image_free(pixels);
    return 1;
}

void png_image_free(png_imagep image) {
    if (!image) return;
    delete image->opaque;
    image->opaque = nullptr;
}

int png_image_write_to_memory(png_imagep image, void* memory, png_alloc_size_t* memory_bytes, int, const void* buffer,
                              png_int_32 row_stride, const void* colormap) {
    if (!image || !memory_bytes || !buffer || colormap || image->width == 0 || image->height == 0)
        return fail(image, "unsupported write");
    const int channels = int(PNG_IMAGE_PIXEL_CHANNELS(image->format));
    // The kept encoding is recognised by pixel address, size and format, not by content, so the
    // pixels must stay unchanged between the sizing call and the fetching call.
    const bool same = g_encoded.pixels == buffer && g_encoded.width == image->width &&
                      g_encoded.height == image->height && g_encoded.format == image->format;
    if (!memory || !same) {
        // Emptied before encoding, so a failed attempt leaves a null pixel address that no later
        // call can match.
        g_encoded = Encoded();
        const int stride = row_stride == 0 ? int(image->width) * channels : row_stride;
        if (!stbi_write_png_to_func(append, &g_encoded.bytes, int(image->width), int(image->height), channels, buffer,
                                    stride))
            return fail(image, "cannot encode the picture");
        g_encoded.pixels = buffer;
        g_encoded.width = image->width;
        g_encoded.height = image->height;
        g_encoded.format = image->format;
    }
    if (!memory) {
        *memory_bytes = g_encoded.bytes.size();
        return 1;
    }
    // The encoding stays kept here, so a retry with a larger buffer needs no new encoding.
    if (*memory_bytes < g_encoded.bytes.size()) return fail(image, "memory buffer too small");
    std::memcpy(memory, g_encoded.bytes.data(), g_encoded.bytes.size());
    *memory_bytes = g_encoded.bytes.size();
    // Frees the bytes after delivery; a further call encodes afresh.
    g_encoded = Encoded();
    return 1;
}
