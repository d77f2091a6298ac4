// libjpeg stand-in (see jpeglib.h) over stb_image and stb_image_write.
#include "jpeglib.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

// Reads and writes JPEGs in memory behind libjpeg's row-by-row calls, while stb handles whole
// pictures. Reading decodes everything in jpeg_start_decompress and then hands out copies of rows;
// writing gathers rows and encodes them all in jpeg_finish_compress. Both directions keep their
// working data in this state, made by the create call and deleted by the destroy call. Failures
// leave through the caller's error_exit, so an error manager must be set before create.
struct jpeg_compat_state {
    const unsigned char* data = nullptr; // decompress: the file
    size_t size = 0;
    unsigned char* pixels = nullptr; // decompress: RGBA rows from stb
    std::vector<unsigned char> rows; // compress: the rows written so far
    unsigned char** out = nullptr;   // compress: where the file goes
    unsigned long* outSize = nullptr;
    int quality = 75;
};

namespace {

void formatMessage(j_common_ptr info, char* buffer) {
    const char* text = info->err->last_message ? info->err->last_message : "JPEG error";
    // strncpy leaves no terminator when the text fills the limit, hence the explicit one below.
    std::strncpy(buffer, text, JMSG_LENGTH_MAX - 1);
    buffer[JMSG_LENGTH_MAX - 1] = '\0';
}

// Ends the program unless the caller puts its own error_exit in place after jpeg_std_error,
// usually one that jumps back with longjmp.
void defaultExit(j_common_ptr) { std::abort(); }

// The message is stored before error_exit runs, because a handler may format it there. Code after
// a call to raise relies on it not coming back.
[[noreturn]] void raise(j_common_ptr info, const char* why) {
    info->err->last_message = why;
    info->err->error_exit(info);
    std::abort(); // error_exit must not return
}

// The cast relies on err lying at the same place in the common, compress and decompress structs.
j_common_ptr common(j_decompress_ptr info) { return reinterpret_cast<j_common_ptr>(info); }
j_common_ptr common(j_compress_ptr info) { return reinterpret_cast<j_common_ptr>(info); }

void append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    out->insert(out->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
}

} // namespace

jpeg_error_mgr* jpeg_std_error(jpeg_error_mgr* err) {
    err->error_exit = defaultExit;
    err->format_message = formatMessage;
    err->msg_code = 0;
    err->last_message = nullptr;
    return err;
}

void jpeg_create_decompress(j_decompress_ptr info) {
    jpeg_error_mgr* err = info->err;
    // Clearing the struct would also wipe the caller's error manager, so it is saved and put back.
    std::memset(info, 0, sizeof *info);
    info->err = err;
    info->compat = new jpeg_compat_state();
}

// Only the pointer is kept: the file's bytes must stay alive until jpeg_start_decompress has
// decoded them.
void jpeg_mem_src(j_decompress_ptr info, const unsigned char* buffer, unsigned long size) {
    info->compat->data = buffer;
    info->compat->size = size;
}

int jpeg_read_header(j_decompress_ptr info, boolean) {
    jpeg_compat_state& s = *info->compat;
    // stb_image detects the format by itself and may accept others, so the JPEG start marker is
    // checked here.
    if (!s.data || s.size < 3 || s.data[0] != 0xFF || s.data[1] != 0xD8) raise(common(info), "Not a JPEG file");
    // stb takes the length as an int.
    if (s.size > 0x7fffffff) raise(common(info), "JPEG file too large");
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(s.data, int(s.size), &w, &h, &channels)) raise(common(info), stbi_failure_reason());
    info->image_width = JDIMENSION(w);
    info->image_height = JDIMENSION(h);
    info->num_components = channels;
    // This is only the file's own colour space; the caller must set JCS_EXT_RGBA after the header
    // is read, or jpeg_start_decompress raises an error.
    info->out_color_space = channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
    return 1;
}

boolean jpeg_start_decompress(j_decompress_ptr info) {
    jpeg_compat_state& s = *info->compat;
    if (info->out_color_space != JCS_EXT_RGBA) raise(common(info), "only RGBA output is supported");
    int w = 0, h = 0, had = 0;
    s.pixels = stbi_load_from_memory(s.data, int(s.size), &w, &h, &had, 4);
    if (!s.pixels) raise(common(info), stbi_failure_reason());
    info->output_width = JDIMENSION(w);
    info->output_height = JDIMENSION(h);
    info->output_components = 4;
    info->output_scanline = 0;
    return TRUE;
}

// Returns fewer rows than asked at the bottom of the picture and 0 once all are read. With a width
// of 100 a row is 400 bytes, so scanline 5 is copied from offset 2000.
JDIMENSION jpeg_read_scanlines(j_decompress_ptr info, JSAMPARRAY rows, JDIMENSION max_lines) {
    jpeg_compat_state& s = *info->compat;
    JDIMENSION n = 0;
    const size_t rowBytes = size_t(info->output_width) * 4;
    while (n < max_lines && info->output_scanline < info->output_height) {
        std::memcpy(rows[n], s.pixels + size_t(info->output_scanline) * rowBytes, rowBytes);
        ++info->output_scanline;
        ++n;
    }
    return n;
}

boolean jpeg_finish_decompress(j_decompress_ptr) { return TRUE; }

void jpeg_destroy_decompress(j_decompress_ptr info) {
    // A second destroy finds compat null and does nothing.
    if (!info->compat) return;
    stbi_image_free(info->compat->pixels);
    delete info->compat;
    info->compat = nullptr;
}

void jpeg_create_compress(j_compress_ptr info) {
    jpeg_error_mgr* err = info->err;
    std::memset(info, 0, sizeof *info);
    info->err = err;
    info->compat = new jpeg_compat_state();
}

// Keeps the addresses of the caller's variables, which must still exist when jpeg_finish_compress
// fills them in.
void jpeg_mem_dest(j_compress_ptr info, unsigned char** out, unsigned long* size) {
    info->compat->out = out;
    info->compat->outSize = size;
}

// Resets the quality, so it has to come before jpeg_set_quality.
void jpeg_set_defaults(j_compress_ptr info) { info->compat->quality = 75; }

void jpeg_set_quality(j_compress_ptr info, int quality, boolean) {
    info->compat->quality = quality < 1 ? 1 : quality > 100 ? 100 : quality;
}

void jpeg_start_compress(j_compress_ptr info, boolean) {
    if (info->in_color_space != JCS_EXT_RGBA || info->input_components != 4)
        raise(common(info), "only RGBA input is supported");
    if (info->image_width == 0 || info->image_height == 0 || info->image_width > 65500 || info->image_height > 65500)
        raise(common(info), "bad picture size");
    info->compat->rows.clear();
    // Reserves the whole picture at once, so appending the rows does not reallocate.
    info->compat->rows.reserve(size_t(info->image_width) * info->image_height * 4);
    info->next_scanline = 0;
}

// Rows beyond image_height are not taken; the returned count tells the caller how many were.
JDIMENSION jpeg_write_scanlines(j_compress_ptr info, JSAMPARRAY rows, JDIMENSION num_lines) {
    const size_t rowBytes = size_t(info->image_width) * 4;
    JDIMENSION n = 0;
    for (; n < num_lines && info->next_scanline < info->image_height; ++n, ++info->next_scanline)
        info->compat->rows.insert(info->compat->rows.end(), rows[n], rows[n] + rowBytes);
    return n;
}

void jpeg_finish_compress(j_compress_ptr info) {
    jpeg_compat_state& s = *info->compat;
    if (info->next_scanline != info->image_height) raise(common(info), "not every row was written");
    std::vector<unsigned char> file;
    if (!stbi_write_jpg_to_func(append, &file, int(info->image_width), int(info->image_height), 4, s.rows.data(),
                                s.quality))
        raise(common(info), "cannot encode the picture");
    // The file is copied to malloc memory because the caller owns it and releases it with free, as
    // with libjpeg's memory destination.
    auto* mem = static_cast<unsigned char*>(std::malloc(file.size()));
    if (!mem) raise(common(info), "out of memory");
    std::memcpy(mem, file.data(), file.size());
    if (s.out) *s.out = mem;
    else std::free(mem);
    if (s.outSize) *s.outSize = static_cast<unsigned long>(file.size());
}

void jpeg_destroy_compress(j_compress_ptr info) {
    delete info->compat;
    info->compat = nullptr;
}
