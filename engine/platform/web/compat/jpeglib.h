// The part of libjpeg the engine uses (see README.md): in-memory decompression to RGBA rows and
// compression from RGBA rows, with libjpeg's error manager (error_exit is called, and is expected not
// to return, on any failure). Through stb_image and stb_image_write.
#pragma once

#include <cstddef>
#include <cstdint>

#define JMSG_LENGTH_MAX 200
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

typedef unsigned int JDIMENSION;
typedef unsigned char JSAMPLE;
typedef JSAMPLE* JSAMPROW;
typedef JSAMPROW* JSAMPARRAY;
typedef int boolean;

typedef enum {
    JCS_UNKNOWN,
    JCS_GRAYSCALE,
    JCS_RGB,
    JCS_YCbCr,
    JCS_CMYK,
    JCS_YCCK,
    JCS_EXT_RGB,
    JCS_EXT_RGBX,
    JCS_EXT_BGR,
    JCS_EXT_BGRX,
    JCS_EXT_XBGR,
    JCS_EXT_XRGB,
    JCS_EXT_RGBA,
    JCS_EXT_BGRA,
    JCS_EXT_ABGR,
    JCS_EXT_ARGB
} J_COLOR_SPACE;

struct jpeg_common_struct;
typedef struct jpeg_common_struct* j_common_ptr;

struct jpeg_error_mgr {
    void (*error_exit)(j_common_ptr info);
    void (*format_message)(j_common_ptr info, char* buffer);
    int msg_code;
    const char* last_message; // the stand-in's own: what went wrong
};

struct jpeg_compat_state;

// The fields every libjpeg object starts with.
struct jpeg_common_struct {
    struct jpeg_error_mgr* err;
    struct jpeg_compat_state* compat;
};

struct jpeg_decompress_struct {
    struct jpeg_error_mgr* err;
    struct jpeg_compat_state* compat;
    JDIMENSION image_width, image_height;
    int num_components;
    J_COLOR_SPACE out_color_space;
    JDIMENSION output_width, output_height;
    int output_components;
    JDIMENSION output_scanline;
};
typedef struct jpeg_decompress_struct* j_decompress_ptr;

struct jpeg_compress_struct {
    struct jpeg_error_mgr* err;
    struct jpeg_compat_state* compat;
    JDIMENSION image_width, image_height;
    int input_components;
    J_COLOR_SPACE in_color_space;
    JDIMENSION next_scanline;
};
typedef struct jpeg_compress_struct* j_compress_ptr;

struct jpeg_error_mgr* jpeg_std_error(struct jpeg_error_mgr* err);

void jpeg_create_decompress(j_decompress_ptr info);
void jpeg_mem_src(j_decompress_ptr info, const unsigned char* buffer, unsigned long size);
int jpeg_read_header(j_decompress_ptr info, boolean require_image);
boolean jpeg_start_decompress(j_decompress_ptr info);
JDIMENSION jpeg_read_scanlines(j_decompress_ptr info, JSAMPARRAY rows, JDIMENSION max_lines);
boolean jpeg_finish_decompress(j_decompress_ptr info);
void jpeg_destroy_decompress(j_decompress_ptr info);

void jpeg_create_compress(j_compress_ptr info);
// *out is allocated with malloc (the caller frees it) when compression finishes.
void jpeg_mem_dest(j_compress_ptr info, unsigned char** out, unsigned long* size);
void jpeg_set_defaults(j_compress_ptr info);
void jpeg_set_quality(j_compress_ptr info, int quality, boolean force_baseline);
void jpeg_start_compress(j_compress_ptr info, boolean write_all_tables);
JDIMENSION jpeg_write_scanlines(j_compress_ptr info, JSAMPARRAY rows, JDIMENSION num_lines);
void jpeg_finish_compress(j_compress_ptr info);
void jpeg_destroy_compress(j_compress_ptr info);
