#include "engine/render/Image.h"

#include "engine/base/Threads.h"
#include "engine/render/PngSegments.h"

#include <sys/stat.h>
#if defined(__linux__)
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <deque>
#include <system_error>
#include <thread>

namespace engine {

ImageFormat detectImageFormat(const uint8_t* data, size_t size) {
    static const uint8_t pngSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (size >= 8 && std::memcmp(data, pngSig, 8) == 0) return ImageFormat::Png;
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return ImageFormat::Jpeg;
    return ImageFormat::Unknown;
}

namespace {

std::string sizeRefusal(uint64_t width, uint64_t height) {
    char text[128];
    std::snprintf(text, sizeof text, "image size out of range: %llux%llu, %llu MiB decoded, at most %zu MiB",
                  (unsigned long long)width, (unsigned long long)height, (unsigned long long)(width * height * 4 >> 20),
                  kMaxImageBytes >> 20);
    return text;
}

bool decodePng(const uint8_t* data, size_t size, Image& out, std::string* error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        if (error) *error = image.message;
        return false;
    }
    const bool fileHasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0; // an alpha channel or tRNS
    image.format = PNG_FORMAT_RGBA;
    if (!imageSizeAllowed(image.width, image.height)) {
        if (error) *error = sizeRefusal(image.width, image.height);
        png_image_free(&image);
        return false;
    }
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
        if (error) *error = image.message;
        png_image_free(&image);
        out = Image();
        return false;
    }
    out.opaque = !fileHasAlpha || allOpaque(out.rgba.data(), size_t(out.width) * size_t(out.height));
    return true;
}

struct JpegErrorManager {
    jpeg_error_mgr base;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void jpegErrorExit(j_common_ptr info) {
    auto* mgr = reinterpret_cast<JpegErrorManager*>(info->err);
    info->err->format_message(info, mgr->message);
    longjmp(mgr->jump, 1);
}

bool decodeJpeg(const uint8_t* data, size_t size, Image& out, std::string* error) {
    // A damaged file whose markers the size reader and libjpeg read differently (libjpeg skips stray
    // bytes to the next marker) would be laid out at one size and drawn at another: it is refused.
    int markedWidth = 0, markedHeight = 0;
    const bool marked = engine::readImageSize(data, size, markedWidth, markedHeight);
    jpeg_decompress_struct info;
    JpegErrorManager err;
    info.err = jpeg_std_error(&err.base);
    err.base.error_exit = jpegErrorExit;
    err.message[0] = '\0';
    // Everything touched after setjmp is either in `out` or freed by jpeg_destroy_decompress.
    if (setjmp(err.jump)) {
        if (error) *error = err.message;
        jpeg_destroy_decompress(&info);
        out = Image();
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    if (marked && (JDIMENSION(markedWidth) != info.image_width || JDIMENSION(markedHeight) != info.image_height)) {
        if (error) *error = "damaged JPEG: its markers disagree on the picture's size";
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Judged before jpeg_start_decompress, which already allocates by the declared size (the whole
    // image's coefficients for a progressive file).
    if (!imageSizeAllowed(info.image_width, info.image_height)) {
        if (error) *error = sizeRefusal(info.image_width, info.image_height);
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    if (!imageSizeAllowed(info.output_width, info.output_height)) {
        if (error) *error = sizeRefusal(info.output_width, info.output_height);
        jpeg_destroy_decompress(&info);
        return false;
    }
    out.width = static_cast<int>(info.output_width);
    out.height = static_cast<int>(info.output_height);
    out.rgba.assign(static_cast<size_t>(out.width) * out.height * 4, 0);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.rgba.data() + static_cast<size_t>(info.output_scanline) * out.width * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    out.opaque = true;
    return true;
}

uint32_t readBigEndian32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

} // namespace

namespace {
// Decodes into `out`, reusing the storage `out.rgba` already has (see ImageDecodeTask::run).
bool decodeImageInto(const uint8_t* data, size_t size, Image& out, std::string* error) {
    out.width = out.height = 0;
    out.rgba.clear();
    out.opaque = false;
    switch (detectImageFormat(data, size)) {
    case ImageFormat::Png: return decodePng(data, size, out, error);
    case ImageFormat::Jpeg: return decodeJpeg(data, size, out, error);
    default:
        if (error) *error = "not a PNG or JPEG image";
        return false;
    }
}
} // namespace

bool decodeImage(const uint8_t* data, size_t size, Image& out, std::string* error) {
    out = Image();
    return decodeImageInto(data, size, out, error);
}

bool readImageSize(const uint8_t* data, size_t size, int& width, int& height) {
    switch (detectImageFormat(data, size)) {
    case ImageFormat::Png:
        if (size < 24 || std::memcmp(data + 12, "IHDR", 4) != 0) return false;
        width = static_cast<int>(readBigEndian32(data + 16));
        height = static_cast<int>(readBigEndian32(data + 20));
        return width > 0 && height > 0;
    case ImageFormat::Jpeg: {
        // Walk the markers to the first start-of-frame.
        size_t i = 2;
        while (i + 9 < size) {
            if (data[i] != 0xFF) return false;
            const uint8_t marker = data[i + 1];
            const size_t len = (size_t(data[i + 2]) << 8) | data[i + 3];
            if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
                height = (data[i + 5] << 8) | data[i + 6];
                width = (data[i + 7] << 8) | data[i + 8];
                return width > 0 && height > 0;
            }
            i += 2 + len;
        }
        return false;
    }
    default: return false;
    }
}

namespace {
// The cores this process may run on (a process kept to some cores by its affinity mask gains nothing
// from more threads than that).
unsigned usableCores() {
    unsigned cores = std::thread::hardware_concurrency();
#if defined(__linux__)
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
        cores = static_cast<unsigned>(CPU_COUNT(&allowed));
#endif
    return std::max(1u, cores);
}
} // namespace

#ifdef PNG_LIBPNG_VER_STRING
namespace {
struct PngWriteState {
    std::vector<uint8_t>* out;
    char message[128];
};

void pngWriteBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* state = static_cast<PngWriteState*>(png_get_io_ptr(png));
    state->out->insert(state->out->end(), data, data + length);
}

void pngFlushNothing(png_structp) {}

[[noreturn]] void pngWriteError(png_structp png, png_const_charp message) {
    auto* state = static_cast<PngWriteState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", message ? message : "");
    png_longjmp(png, 1);
}

void pngWriteWarning(png_structp, png_const_charp) {}

void putBigEndian(std::vector<uint8_t>& out, uint32_t v) {
    const uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    out.insert(out.end(), b, b + 4);
}

void appendPngChunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t size) {
    putBigEndian(out, static_cast<uint32_t>(size));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (size) out.insert(out.end(), data, data + size);
    putBigEndian(out, uint32_t(crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start))));
}

// Rows `first` to `first + rows` of the picture's data stream (each row its filter byte, "up", and the
// differences from the row above), deflated on their own and appended to `out`, with their adler-32:
// the pieces, each ending on a byte boundary and only the last one closing the stream, make one deflate
// stream together. Row by row, so nothing but the compressed bytes is held.
bool deflateRows(const Image& image, bool withAlpha, int first, int rows, bool last, std::vector<uint8_t>& out,
                 uLong& adler) {
    z_stream z{};
    if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_RLE) != Z_OK) return false;
    const size_t channels = withAlpha ? 4 : 3, width = size_t(image.width), stride = width * 4;
    std::vector<uint8_t> row(1 + width * channels);
    uint8_t chunk[16384];
    adler = adler32(0L, Z_NULL, 0);
    bool ok = true;
    for (int y = first; y <= first + rows && ok; ++y) {
        const bool end = y == first + rows;
        if (!end) {
            const uint8_t* pixels = image.rgba.data() + stride * size_t(y);
            const uint8_t* above = y > 0 ? pixels - stride : nullptr;
            uint8_t* o = row.data();
            *o++ = 2; // up
            for (size_t x = 0; x < width; ++x)
                for (size_t c = 0; c < channels; ++c)
                    *o++ = uint8_t(pixels[x * 4 + c] - (above ? above[x * 4 + c] : 0));
            adler = adler32(adler, row.data(), static_cast<uInt>(row.size()));
            z.next_in = row.data();
            z.avail_in = static_cast<uInt>(row.size());
        }
        const int flush = !end ? Z_NO_FLUSH : (last ? Z_FINISH : Z_SYNC_FLUSH);
        int result = Z_OK;
        do {
            z.next_out = chunk;
            z.avail_out = sizeof chunk;
            result = deflate(&z, flush);
            if (result == Z_STREAM_ERROR) ok = false;
            out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
        } while (ok && (z.avail_out == 0 || z.avail_in > 0));
        if (end && last && result != Z_STREAM_END) ok = false;
    }
    deflateEnd(&z);
    return ok;
}

// A big picture is encoded in bands of rows side by side, one per core: each band filtered and deflated
// by its own thread into one stream. The file is an ordinary PNG (its data stream is one zlib stream),
// about 1 % larger than a single run would make it.
bool encodePngInBands(const Image& image, bool withAlpha, size_t bands, std::vector<uint8_t>& out) {
    const int rowsPerBand = (image.height + int(bands) - 1) / int(bands);
    struct Band {
        std::vector<uint8_t> deflated;
        uLong adler = 0;
        size_t size = 0;
        bool ok = false;
    };
    std::vector<Band> parts(bands);
    const size_t rowBytes = 1 + size_t(image.width) * (withAlpha ? 4 : 3);
    auto work = [&](size_t i) {
        const int first = int(i) * rowsPerBand, rows = std::min(rowsPerBand, image.height - first);
        Band& b = parts[i];
        if (rows <= 0) return;
        b.size = size_t(rows) * rowBytes;
        b.ok = deflateRows(image, withAlpha, first, rows, i + 1 == bands, b.deflated, b.adler);
    };
    std::vector<std::thread> threads;
    try {
        for (size_t i = 1; i < bands; ++i) threads.emplace_back(work, i);
    } catch (const std::system_error&) {
        // No thread to be had: the bands not started are done here.
        for (size_t i = threads.size() + 1; i < bands; ++i) work(i);
    }
    work(0);
    for (std::thread& t : threads) t.join();
    std::vector<uint8_t> stream = {0x78, 0x01}; // deflate, 32 K window, fastest
    uLong adler = adler32(0L, Z_NULL, 0);
    for (const Band& b : parts) {
        if (!b.ok) return false;
        stream.insert(stream.end(), b.deflated.begin(), b.deflated.end());
        adler = adler32_combine(adler, b.adler, static_cast<z_off_t>(b.size));
    }
    putBigEndian(stream, uint32_t(adler));
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    out.assign(signature, signature + 8);
    std::vector<uint8_t> header;
    putBigEndian(header, uint32_t(image.width));
    putBigEndian(header, uint32_t(image.height));
    const uint8_t rest[5] = {8, uint8_t(withAlpha ? 6 : 2), 0, 0, 0}; // 8 bits, RGBA or RGB, deflate, no interlace
    header.insert(header.end(), rest, rest + 5);
    appendPngChunk(out, "IHDR", header.data(), header.size());
    appendPngChunk(out, "IDAT", stream.data(), stream.size());
    appendPngChunk(out, "IEND", nullptr, 0);
    return true;
}
} // namespace
#endif

bool encodePng(const Image& image, bool withAlpha, std::vector<uint8_t>& out) {
    out.clear();
    if (image.empty() || image.rgba.size() < size_t(image.width) * size_t(image.height) * 4) return false;
#ifdef PNG_LIBPNG_VER_STRING
    // The game's pictures are written while the player waits for them: zlib's fastest level on the
    // rows' differences from the row above, in runs. A window-sized picture encodes in under a tenth of
    // the default settings' time, in a file about a fifth larger; every PNG reader opens it the same.
    // A big one is encoded in bands, one per core the process may use.
    const size_t bands = std::min<size_t>(std::min(usableCores(), 4u), size_t(image.height / 128));
    if (kThreadsAvailable && bands > 1) {
        if (encodePngInBands(image, withAlpha, bands, out)) return true;
        out.clear(); // the one-run encoder below says what it can
    }
    PngWriteState state{&out, {0}};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, pngWriteError, pngWriteWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        out.clear();
        return false;
    }
    png_set_write_fn(png, &state, pngWriteBytes, pngFlushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 withAlpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, Z_RLE);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_write_info(png, info);
    if (!withAlpha) png_set_filler(png, 0, PNG_FILLER_AFTER); // the rows' fourth byte is left out
    out.reserve(size_t(image.width) * size_t(image.height));  // about what such a picture takes
    const size_t stride = size_t(image.width) * 4;
    for (int y = 0; y < image.height; ++y)
        png_write_row(png, const_cast<png_bytep>(image.rgba.data() + stride * size_t(y)));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
#else
    // libpng's simplified API (all a build without the library has).
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    std::vector<uint8_t> rgb;
    const void* buffer = image.rgba.data();
    if (withAlpha) {
        png.format = PNG_FORMAT_RGBA;
    } else {
        png.format = PNG_FORMAT_RGB;
        rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
        for (size_t i = 0, n = static_cast<size_t>(image.width) * image.height; i < n; ++i)
            std::memcpy(&rgb[i * 3], &image.rgba[i * 4], 3);
        buffer = rgb.data();
    }
    png_alloc_size_t bytes = 0;
    if (!png_image_write_to_memory(&png, nullptr, &bytes, 0, buffer, 0, nullptr)) return false;
    out.resize(bytes);
    if (!png_image_write_to_memory(&png, out.data(), &bytes, 0, buffer, 0, nullptr)) {
        out.clear();
        return false;
    }
    out.resize(bytes);
    return true;
#endif
}

bool encodeJpeg(const Image& image, int quality, std::vector<uint8_t>& out) {
    out.clear();
    if (image.empty()) return false;
    jpeg_compress_struct info;
    JpegErrorManager err;
    info.err = jpeg_std_error(&err.base);
    err.base.error_exit = jpegErrorExit;
    unsigned char* mem = nullptr;
    unsigned long memSize = 0;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&info);
        std::free(mem);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &mem, &memSize);
    info.image_width = static_cast<JDIMENSION>(image.width);
    info.image_height = static_cast<JDIMENSION>(image.height);
    info.input_components = 4;
    info.in_color_space = JCS_EXT_RGBA;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(image.rgba.data()) +
                       static_cast<size_t>(info.next_scanline) * image.width * 4;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    out.assign(mem, mem + memSize);
    jpeg_destroy_compress(&info);
    std::free(mem);
    return true;
}

std::shared_ptr<const TexelRows> findTexelRows(const uint8_t* rgba, int width, int height) {
    // Small pictures are drawn whole: leaving parts out costs draw calls.
    if (!rgba || width < 128 || height < 128) return nullptr;
    auto rows = std::make_shared<TexelRows>();
    const size_t h = size_t(height);
    rows->begin.resize(h);
    rows->end.resize(h);
    rows->opaqueBegin.resize(h);
    rows->opaqueEnd.resize(h);
    bool anyClear = false;
    for (size_t y = 0; y < h; ++y) {
        const uint8_t* row = rgba + y * size_t(width) * 4;
        int32_t first = width, last = -1, runStart = 0, bestStart = 0, bestLength = 0;
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* p = row + size_t(x) * 4;
            if (p[0] | p[1] | p[2] | p[3]) {
                if (first == width) first = x;
                last = x;
            }
            if (p[3] != 255) {
                runStart = x + 1;
            } else if (x + 1 - runStart > bestLength) {
                bestStart = runStart;
                bestLength = x + 1 - runStart;
            }
        }
        rows->begin[y] = first;
        rows->end[y] = last + 1;
        rows->opaqueBegin[y] = bestStart;
        rows->opaqueEnd[y] = bestStart + bestLength;
        if (bestLength < width) anyClear = true;
    }
    if (!anyClear) return nullptr; // opaque throughout: drawn without blending anyway
    return rows;
}

bool allOpaque(const uint8_t* rgba, size_t count) {
    // Eight pixels at a time: their alpha bytes ANDed together stay 255 only if all are.
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const uint8_t* p = rgba + i * 4;
        if ((p[3] & p[7] & p[11] & p[15] & p[19] & p[23] & p[27] & p[31]) != 255) return false;
    }
    for (; i < count; ++i)
        if (rgba[i * 4 + 3] != 255) return false;
    return true;
}

bool isOneColour(const uint8_t* rgba, size_t count, uint32_t& colour) {
    if (!rgba || count == 0) return false;
    uint32_t first;
    std::memcpy(&first, rgba, 4);
    // Most pictures differ within their first row: the scan ends there.
    for (size_t i = 1; i < count; ++i) {
        uint32_t p;
        std::memcpy(&p, rgba + i * 4, 4);
        if (p != first) return false;
    }
    colour = uint32_t(rgba[0]) | uint32_t(rgba[1]) << 8 | uint32_t(rgba[2]) << 16 | uint32_t(rgba[3]) << 24;
    return true;
}

void premultiplyAlpha(Image& image) {
    if (image.opaque) return; // nothing to multiply
    uint8_t* p = image.rgba.data();
    for (size_t i = 0, n = image.rgba.size() / 4; i < n; ++i, p += 4) {
        const unsigned a = p[3];
        if (a == 255) continue;
        p[0] = static_cast<uint8_t>((p[0] * a + 127) / 255);
        p[1] = static_cast<uint8_t>((p[1] * a + 127) / 255);
        p[2] = static_cast<uint8_t>((p[2] * a + 127) / 255);
    }
}

// ---- Decoding on worker threads ----

ImageDecodeTask::ImageDecodeTask(std::vector<uint8_t> bytes, std::string name, bool premultiply, size_t cost)
    : _premultiply(premultiply), _cost(cost), _bytes(std::move(bytes)), _name(std::move(name)) {
    // The pixels' storage is taken here, on the asking thread, and only filled by the worker: freed
    // later on the main thread, it goes back where it came from instead of piling up in the
    // allocator's per-thread pools.
    if (cost > 0 && cost <= kMaxImageBytes / 4) _image.rgba.reserve(cost * 4);
    auto plan = std::make_unique<PngSegmentPlan>();
    if (planPngSegments(_bytes.data(), _bytes.size(), *plan)) {
        _partCount = plan->segments.size();
        _sums.assign(_partCount, 0);
        // Sized here, on the asking thread, like the reservation above; the parts fill their rows.
        _image.width = plan->width;
        _image.height = plan->height;
        _image.rgba.resize(size_t(plan->width) * size_t(plan->height) * 4);
        _partBase = _image.rgba.data();
        _partRowBytes = size_t(plan->width) * 4;
        _partDone.reset(new std::atomic<bool>[_partCount]);
        for (size_t i = 0; i < _partCount; ++i) {
            _partDone[i] = false;
            _partRows.emplace_back(plan->segments[i].firstRow, plan->segments[i].rows);
        }
        _plan = std::move(plan);
    }
    _partsLeft = _partCount;
}

ImageDecodeTask::~ImageDecodeTask() = default;

namespace {
bool readWholeFile(const std::string& path, std::vector<uint8_t>& out) {
    out.clear();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.insert(out.end(), buffer, buffer + n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}
} // namespace

FileStamp stampOfFile(const std::string& path) {
    struct stat st {};
    FileStamp stamp;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return stamp;
    stamp.device = static_cast<unsigned long long>(st.st_dev);
    stamp.inode = static_cast<unsigned long long>(st.st_ino);
    stamp.size = static_cast<unsigned long long>(st.st_size);
    stamp.modifiedNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return stamp;
}

std::shared_ptr<ImageDecodeTask> ImageDecodeTask::readingFile(std::string path, bool premultiply) {
    auto task = std::make_shared<ImageDecodeTask>(std::vector<uint8_t>(), path, premultiply, 0);
    task->_readPath = std::move(path);
    return task;
}

FileStamp ImageDecodeTask::fileStamp() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _stamp;
}

void ImageDecodeTask::cancel() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_finished || _started || _plan) return;
        _cancelled = true;
        _started = true;
        _ok = false;
        _error = "not needed any more";
        _bytes = std::vector<uint8_t>();
        _image = Image();
        _finished = true;
    }
    _done.notify_all();
}

bool ImageDecodeTask::isFinished() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _finished;
}

size_t ImageDecodeTask::heldBytes() const {
    // Only an ended decode's storage is left alone by the decode threads.
    std::lock_guard<std::mutex> lock(_mutex);
    return _finished ? _image.rgba.size() + _partStorage.size() : 0;
}

void ImageDecodeTask::wait() const {
    std::unique_lock<std::mutex> lock(_mutex);
    _done.wait(lock, [this] { return _finished; });
}

bool ImageDecodeTask::succeeded() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _finished && _ok;
}

std::string ImageDecodeTask::error() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _error;
}

Image ImageDecodeTask::takeImage() {
    std::lock_guard<std::mutex> lock(_mutex);
    if (!_finished || !_ok) return Image();
    Image out = std::move(_image);
    _image = Image();
    return out;
}

bool ImageDecodeTask::claimReport() {
    std::lock_guard<std::mutex> lock(_mutex);
    if (_reported) return false;
    _reported = true;
    return true;
}

void ImageDecodeTask::run() {
    for (size_t part = 0; part < _partCount; ++part) runPart(part);
}

void ImageDecodeTask::runPart(size_t part) {
    if (_plan) {
        if (part >= _partCount) return;
        // Parts write disjoint rows of _image and their own entry of _sums; nothing else is touched
        // until the last of them.
        if (!_partFailed.load() && decodePngSegment(*_plan, part, _partBase, _premultiply, _sums[part])) {
            if (_plan->channels == 4 && !allOpaque(_partBase + size_t(_partRows[part].first) * _partRowBytes,
                                                   size_t(_partRows[part].second) * size_t(_plan->width)))
                _partTranslucent = true;
            _partDone[part].store(true, std::memory_order_release);
            {
                std::lock_guard<std::mutex> lock(_mutex);
                ++_partsDoneCount;
            }
            _done.notify_all();
        } else {
            _partFailed = true;
        }
        if (_partsLeft.fetch_sub(1) == 1) finishParts();
        return;
    }
    std::vector<uint8_t> bytes;
    Image image;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_finished || _started) return;
        _started = true;
        bytes.swap(_bytes);
        image.rgba.swap(_image.rgba); // the storage reserved by the constructor
    }
    std::string error;
    if (!_readPath.empty()) {
        // The file as it is now, and which file that was.
        const FileStamp stamp = stampOfFile(_readPath);
        if (!readWholeFile(_readPath, bytes)) bytes.clear();
        std::lock_guard<std::mutex> lock(_mutex);
        _stamp = stamp;
    }
    const bool ok = !bytes.empty() ? decodeImageInto(bytes.data(), bytes.size(), image, &error)
                                   : (error = "unreadable", false);
    bytes = std::vector<uint8_t>(); // the file's bytes go as soon as the pixels exist
    if (ok && _premultiply) premultiplyAlpha(image);
    std::shared_ptr<const TexelRows> rows;
    if (ok && _premultiply && !image.opaque) rows = findTexelRows(image.rgba.data(), image.width, image.height);
    uint32_t colour = 0;
    const bool oneColour = ok && image.opaque && engine::isOneColour(image.rgba.data(), image.rgba.size() / 4, colour);
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _ok = ok;
        _opaque = ok && image.opaque;
        _oneColour = oneColour;
        _colour = colour;
        _rows = std::move(rows);
        _image = std::move(image);
        _error = std::move(error);
        _finished = true;
    }
    _done.notify_all();
}

bool ImageDecodeTask::isPartDone(size_t part) const {
    return _partDone && part < _partCount && _partDone[part].load(std::memory_order_acquire);
}

size_t ImageDecodeTask::partsDone() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _partsDoneCount;
}

const uint8_t* ImageDecodeTask::partPixels(size_t part) const {
    if (!_partBase || part >= _partCount) return nullptr;
    return _partBase + size_t(_partRows[part].first) * _partRowBytes;
}

void ImageDecodeTask::waitForPartsDone(size_t count) const {
    std::unique_lock<std::mutex> lock(_mutex);
    _done.wait(lock, [&] { return _finished || _partsDoneCount >= count; });
}

bool ImageDecodeTask::decodedInParts() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _finished && _inParts;
}

bool ImageDecodeTask::isOpaque() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _finished && _ok && _opaque;
}

bool ImageDecodeTask::isOneColour(uint32_t& colour) const {
    std::lock_guard<std::mutex> lock(_mutex);
    colour = _colour;
    return _finished && _ok && _oneColour;
}

std::shared_ptr<const TexelRows> ImageDecodeTask::texelRows() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _finished && _ok ? _rows : nullptr;
}

void ImageDecodeTask::finishParts() {
    // Only the storage's owner moves here (the parts' rows stay where they are, for whoever reads them).
    Image image;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        image = std::move(_image);
    }
    std::string error;
    const bool inParts = !_partFailed.load() && pngSegmentSumsMatch(*_plan, _sums);
    bool ok = inParts;
    image.opaque = inParts && !_partTranslucent.load();
    if (!inParts) {
        // The restart points do not describe this stream: decode it as any PNG, into storage of its
        // own (a reader may still be looking at the parts' rows).
        _partStorage = std::move(image.rgba);
        image = Image();
        ok = decodeImageInto(_bytes.data(), _bytes.size(), image, &error);
        if (ok && _premultiply) premultiplyAlpha(image);
    }
    _plan.reset();
    _bytes = std::vector<uint8_t>();
    std::shared_ptr<const TexelRows> rows;
    if (ok && _premultiply && !image.opaque) rows = findTexelRows(image.rgba.data(), image.width, image.height);
    uint32_t colour = 0;
    const bool oneColour = ok && image.opaque && engine::isOneColour(image.rgba.data(), image.rgba.size() / 4, colour);
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _ok = ok;
        _inParts = inParts;
        _opaque = ok && image.opaque;
        _oneColour = oneColour;
        _colour = colour;
        _rows = std::move(rows);
        _image = ok ? std::move(image) : Image();
        _error = std::move(error);
        _finished = true;
    }
    _done.notify_all();
}

namespace {

class DecodePool {
public:
    static DecodePool& instance() {
        static DecodePool* pool = new DecodePool(); // lives for the process; its threads stop at exit
        return *pool;
    }

    static size_t poolSize() {
        const unsigned cores = usableCores();
        const size_t wanted = cores > 1 ? cores - 1 : 2;
        return std::clamp<size_t>(wanted, 2, 8);
    }

    // Background decodes go to a thread of their own, of a lower priority: what the game decodes for a
    // scene still to come gives way to the scene now playing.
    void submitInBackground(std::shared_ptr<ImageDecodeTask> task) {
        if constexpr (!kThreadsAvailable) {
            task->cancel(); // no thread to spare: the scene reads its files when it asks for them
            return;
        }
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (!_closed) {
                _background.push_back({std::move(task), kAllParts});
                if (!_backgroundThread.joinable()) {
                    try {
                        _backgroundThread = std::thread([this] { workInBackground(); });
                    } catch (const std::system_error&) {
                        _background.clear(); // no thread to be had: the scene reads its files itself
                    }
                }
                _wakeBackground.notify_one();
                return;
            }
        }
        task->cancel(); // the process is ending
    }

    void submit(std::shared_ptr<ImageDecodeTask> task) {
        if constexpr (!kThreadsAvailable) {
            task->run(); // no worker to be had: decoded here, finished when this returns
            return;
        }
        std::deque<Job> here; // decoded on this thread
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (_closed) {
                here.push_back({std::move(task), kAllParts}); // the process is ending: no threads any more
            } else {
                // Largest first; equal costs keep their order; the parts of one picture stay together.
                auto at = std::find_if(_queue.begin(), _queue.end(),
                                       [&](const Job& q) { return q.task->cost() < task->cost(); });
                const size_t parts = task->partCount();
                for (size_t part = 0; part < parts; ++part) at = std::next(_queue.insert(at, {task, part}));
                size_t idle = _idle;
                for (size_t part = 0; part < parts; ++part) {
                    if (idle > 0) {
                        --idle;
                        _wake.notify_one();
                    } else if (_threads.size() < poolSize()) {
                        try {
                            _threads.emplace_back([this] { work(); });
                        } catch (const std::system_error&) {
                            // No thread to be had: the running ones decode it, or this one if there are none.
                            if (_threads.empty()) here.swap(_queue);
                            break;
                        }
                    }
                }
            }
        }
        for (Job& job : here) runJob(job);
    }

    // One queued job on the calling thread (a waiting thread lends a hand). False when nothing is
    // queued, or a hook is set (a test holding decodes back decides which thread runs them).
    bool runOne() {
        Job job;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (_queue.empty() || _hook) return false;
            job = std::move(_queue.front());
            _queue.pop_front();
            ++_busy;
        }
        runJob(job);
        job.task.reset();
        std::lock_guard<std::mutex> lock(_mutex);
        --_busy;
        if (idleLocked()) _allDone.notify_all();
        return true;
    }

    void waitAll() {
        std::unique_lock<std::mutex> lock(_mutex);
        _allDone.wait(lock, [this] { return idleLocked(); });
    }

    // Joins every thread once the queue is empty; `close` keeps them from starting again (exit).
    void stop(bool close) {
        std::vector<std::thread> threads;
        std::thread background;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _stopping = true;
            if (close) _closed = true;
            threads.swap(_threads);
            background.swap(_backgroundThread);
        }
        _wake.notify_all();
        _wakeBackground.notify_all();
        for (std::thread& t : threads) t.join();
        if (background.joinable()) background.join();
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = false;
    }

    void setHook(std::function<void(const std::string&)> hook) {
        std::lock_guard<std::mutex> lock(_mutex);
        _hook = std::move(hook);
    }

    size_t threadCount() {
        std::lock_guard<std::mutex> lock(_mutex);
        return _threads.size();
    }

private:
    void work() {
        std::unique_lock<std::mutex> lock(_mutex);
        for (;;) {
            ++_idle;
            _wake.wait(lock, [this] { return _stopping || !_queue.empty(); });
            --_idle;
            if (_queue.empty()) return; // stopping, and nothing left to do
            runFront(_queue, lock);
        }
    }

    void workInBackground() {
        // Below the game's threads, yet not so low that a busy machine starves it: a scene plays for
        // seconds, and its successor's pictures must be ready by then.
#if defined(__linux__)
        setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 5);
#endif
        std::unique_lock<std::mutex> lock(_mutex);
        for (;;) {
            _wakeBackground.wait(lock, [this] { return _stopping || !_background.empty(); });
            if (_background.empty()) return;
            runFront(_background, lock);
        }
    }

    bool idleLocked() const { return _queue.empty() && _background.empty() && _busy == 0; }

    static constexpr size_t kAllParts = size_t(-1);
    struct Job {
        std::shared_ptr<ImageDecodeTask> task;
        size_t part; // or kAllParts
    };
    static void runJob(Job& job) {
        if (job.part == kAllParts) job.task->run();
        else job.task->runPart(job.part);
    }

    // Takes the first job of `queue` and runs it with the lock released (the test hook first).
    void runFront(std::deque<Job>& queue, std::unique_lock<std::mutex>& lock) {
        Job job = std::move(queue.front());
        queue.pop_front();
        ++_busy;
        std::function<void(const std::string&)> hook = _hook;
        lock.unlock();
        if (hook) hook(job.task->name());
        runJob(job);
        job.task.reset();
        lock.lock();
        --_busy;
        if (idleLocked()) _allDone.notify_all();
    }

    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _allDone;
    std::deque<Job> _queue;
    std::vector<std::thread> _threads;
    std::condition_variable _wakeBackground;
    std::deque<Job> _background;
    std::thread _backgroundThread;
    std::function<void(const std::string&)> _hook;
    size_t _busy = 0;
    size_t _idle = 0;
    bool _stopping = false;
    bool _closed = false;
};

// Joins the decode threads when the process ends, so none outlives main.
struct DecodePoolExitGuard {
    ~DecodePoolExitGuard() { DecodePool::instance().stop(true); }
} g_decodePoolExitGuard;

} // namespace

std::shared_ptr<ImageDecodeTask> decodeImageAsync(std::vector<uint8_t> bytes, std::string name, bool premultiply,
                                                  size_t cost) {
    auto task = std::make_shared<ImageDecodeTask>(std::move(bytes), std::move(name), premultiply, cost);
    DecodePool::instance().submit(task);
    return task;
}

void decodeImageInBackground(std::shared_ptr<ImageDecodeTask> task) {
    if (task) DecodePool::instance().submitInBackground(std::move(task));
}

void waitForImageDecodes() { DecodePool::instance().waitAll(); }
bool runOneQueuedImageDecode() { return DecodePool::instance().runOne(); }
void stopImageDecodeThreads() { DecodePool::instance().stop(false); }
size_t imageDecodeThreadCount() { return DecodePool::instance().threadCount(); }
size_t imageDecodePoolSize() { return DecodePool::poolSize(); }
void setImageDecodeHook(std::function<void(const std::string& name)> hook) {
    DecodePool::instance().setHook(std::move(hook));
}

} // namespace engine
