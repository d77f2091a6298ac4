// The part of libpng's simplified API the engine uses (see README.md): 8-bit RGB and RGBA pictures
// read from and written to memory, through stb_image and stb_image_write.
#pragma once

#include <cstddef>
#include <cstdint>

typedef uint32_t png_uint_32;
typedef int32_t png_int_32;
typedef size_t png_alloc_size_t;

#define PNG_IMAGE_VERSION 1
#define PNG_FORMAT_FLAG_ALPHA 0x01U
#define PNG_FORMAT_FLAG_COLOR 0x02U
#define PNG_FORMAT_GRAY 0U
#define PNG_FORMAT_GA PNG_FORMAT_FLAG_ALPHA
#define PNG_FORMAT_RGB PNG_FORMAT_FLAG_COLOR
#define PNG_FORMAT_RGBA (PNG_FORMAT_FLAG_COLOR | PNG_FORMAT_FLAG_ALPHA)
#define PNG_IMAGE_WARNING 1
#define PNG_IMAGE_ERROR 2

typedef struct png_control* png_controlp;

typedef struct {
    png_controlp opaque;
    png_uint_32 version;
    png_uint_32 width;
    png_uint_32 height;
    png_uint_32 format;
    png_uint_32 flags;
    png_uint_32 colormap_entries;
    png_uint_32 warning_or_error;
    char message[64];
} png_image, *png_imagep;

#define PNG_IMAGE_PIXEL_CHANNELS(fmt)                                                                                  \
    (((fmt)&PNG_FORMAT_FLAG_COLOR ? 3U : 1U) + ((fmt)&PNG_FORMAT_FLAG_ALPHA ? 1U : 0U))
#define PNG_IMAGE_ROW_STRIDE(image) (PNG_IMAGE_PIXEL_CHANNELS((image).format) * (image).width)
#define PNG_IMAGE_SIZE(image) (size_t(PNG_IMAGE_ROW_STRIDE(image)) * size_t((image).height))

// Reads the header; the pixels stay in `memory`, which must live until finish_read or free.
int png_image_begin_read_from_memory(png_imagep image, const void* memory, size_t size);
// Decodes into `buffer` in image->format (row_stride 0: packed rows). `background` and `colormap`
// must be null.
int png_image_finish_read(png_imagep image, const void* background, void* buffer, png_int_32 row_stride, void* colormap);
void png_image_free(png_imagep image);
// With `memory` null, only sets *memory_bytes; then again with a buffer of that size.
int png_image_write_to_memory(png_imagep image, void* memory, png_alloc_size_t* memory_bytes, int convert_to_8bit,
                              const void* buffer, png_int_32 row_stride, const void* colormap);
