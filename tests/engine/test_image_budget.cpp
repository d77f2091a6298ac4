// A picture's decoded size has a budget: a small file can describe a huge picture (a PNG of zeros of
// 16384 x 16384 is a few hundred KB and decodes to 1 GiB), so one past 64 MiB is refused with the
// "image undecodable" line and an empty sprite, before any of its memory is taken.
#include "Harness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include <jpeglib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <iterator>
#include <zlib.h>

using namespace engine;
using harness::Harness;
using harness::TempDir;

namespace {

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body) {
    put32(out, uint32_t(body.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    put32(out, uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

// A transparent RGBA PNG of any size, deflated row by row (the file stays small, nothing picture-sized
// is held here).
std::vector<uint8_t> blankPng(uint32_t w, uint32_t h) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> header;
    put32(header, w);
    put32(header, h);
    header.insert(header.end(), {8, 6, 0, 0, 0});
    chunk(out, "IHDR", header);
    z_stream z{};
    deflateInit(&z, 1);
    std::vector<uint8_t> row(1 + size_t(w) * 4, 0), data, buffer(1 << 16);
    for (uint32_t y = 0; y <= h; ++y) {
        const bool last = y == h;
        z.next_in = row.data();
        z.avail_in = last ? 0 : uInt(row.size());
        do {
            z.next_out = buffer.data();
            z.avail_out = uInt(buffer.size());
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            data.insert(data.end(), buffer.data(), buffer.data() + (buffer.size() - z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    chunk(out, "IDAT", data);
    chunk(out, "IEND", {});
    return out;
}

// A grey JPEG of any size, written one row at a time.
std::vector<uint8_t> greyJpeg(uint32_t w, uint32_t h) {
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &mem, &size);
    info.image_width = w;
    info.image_height = h;
    info.input_components = 1;
    info.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 10, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(w, 128);
    while (info.next_scanline < info.image_height) {
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&info, &p, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<uint8_t> out(mem, mem + size);
    jpeg_destroy_compress(&info);
    std::free(mem);
    return out;
}

// A small progressive JPEG whose frame header then claims `w` x `h`: libjpeg sizes its whole-image
// buffers from that claim as soon as decompression starts.
std::vector<uint8_t> progressiveJpegClaiming(uint16_t w, uint16_t h) {
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &mem, &size);
    info.image_width = 16;
    info.image_height = 16;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(16 * 3, 200);
    while (info.next_scanline < info.image_height) {
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&info, &p, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<uint8_t> out(mem, mem + size);
    jpeg_destroy_compress(&info);
    std::free(mem);
    for (size_t i = 0; i + 9 < out.size(); ++i) {
        if (out[i] == 0xFF && out[i + 1] == 0xC2) { // the progressive frame header
            out[i + 5] = uint8_t(h >> 8), out[i + 6] = uint8_t(h);
            out[i + 7] = uint8_t(w >> 8), out[i + 8] = uint8_t(w);
            break;
        }
    }
    return out;
}

size_t linesStartingWith(const Harness& h, const std::string& prefix) {
    size_t n = 0;
    for (const std::string& line : h.logLines()) n += line.rfind(prefix, 0) == 0;
    return n;
}

TEST(ImageBudget, PicturesPastTheBudgetAreUndecodableAndGiveEmptySprites) {
    struct Case {
        const char* name;
        uint32_t w, h;
        bool jpeg;
        bool decoded;
    };
    const Case cases[] = {
        {"largest-side.png", 16384, 16384, false, false}, // 1 GiB
        {"just-past.png", 4097, 4096, false, false},
        {"long-strip.png", 16384, 1025, false, false},
        {"at-the-budget.png", 4096, 4096, false, true}, // 64 MiB exactly
        {"long-strip-within.png", 16384, 1024, false, true},
        {"past.jpg", 6000, 4000, true, false},
        {"within.jpg", 2000, 1500, true, true},
    };
    TempDir dir;
    harness::Options o;
    o.resources = dir.path();
    Harness h(o);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = c.jpeg ? greyJpeg(c.w, c.h) : blankPng(c.w, c.h);
        std::ofstream(dir.path() + c.name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        Sprite* sprite = Sprite::create(c.name);
        ASSERT_NE(sprite, nullptr);
        Image image;
        std::string why;
        EXPECT_EQ(decodeImage(bytes.data(), bytes.size(), image, &why), c.decoded) << why;
        if (c.decoded) {
            EXPECT_TRUE(sprite->hasTexture());
            EXPECT_EQ(image.width, int(c.w));
            EXPECT_EQ(image.height, int(c.h));
        } else {
            EXPECT_FALSE(sprite->hasTexture());
            EXPECT_TRUE(image.rgba.empty());
            EXPECT_EQ(why.rfind("image size out of range", 0), 0u) << why;
            EXPECT_EQ(linesStartingWith(h, "image undecodable: " + dir.path() + c.name + " (image size out of range"),
                      1u);
        }
    }
    h.step(3);
}

// A JPEG that claims a picture past the budget is refused on its header, before libjpeg allocates
// for it: a progressive one claiming 65,000 x 65,000 would otherwise have it zero 25 GB of coefficients
// (the fuzzer's input that did so is kept in its corpus). Run in a child whose address space is held
// to 1 GB (unless a sanitizer, which reserves far more, watches), so a decoder that allocates first
// fails here instead of the machine.
TEST(ImageBudget, AJpegClaimingAHugePictureIsRefusedBeforeLibjpegAllocates) {
    std::vector<std::vector<uint8_t>> files = {progressiveJpegClaiming(65000, 65000),
                                               progressiveJpegClaiming(16384, 16384)};
    std::ifstream kept(std::string(TOVANELLE_SOURCE_DIR) + "/fuzz/corpus/jpeg/crash-progressive-huge-declared-size.jpg",
                       std::ios::binary);
    files.emplace_back(std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>());
    ASSERT_FALSE(files.back().empty());
    for (const std::vector<uint8_t>& bytes : files) {
        const pid_t child = ::fork();
        if (child == 0) {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
            struct rlimit limit {};
            limit.rlim_cur = limit.rlim_max = rlim_t(1) << 30;
            ::setrlimit(RLIMIT_AS, &limit);
#endif
            Image image;
            std::string why;
            const bool decoded = decodeImage(bytes.data(), bytes.size(), image, &why);
            ::_exit(!decoded && why.rfind("image size out of range", 0) == 0 ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
}

} // namespace

// A damaged JPEG whose markers the size reader and libjpeg read differently (libjpeg skips stray bytes
// to the next marker, the reader follows the segment lengths) would be laid out at one size and drawn
// at another: it is refused, and whatever decodes has the size the reader gives.
TEST(ImageBudget, AJpegWhoseMarkersDisagreeOnItsSizeIsRefused) {
    std::ifstream kept(std::string(TOVANELLE_SOURCE_DIR) + "/fuzz/corpus/jpeg/crash-markers-disagree-on-size.jpg",
                       std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(bytes.empty());
    Image image;
    std::string error;
    EXPECT_FALSE(decodeImage(bytes.data(), bytes.size(), image, &error));
    EXPECT_EQ(error, "damaged JPEG: its markers disagree on the picture's size");
    EXPECT_TRUE(image.rgba.empty());
}
