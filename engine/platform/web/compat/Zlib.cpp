// zlib stand-in (see zlib.h) over stb_image's inflater. This file also holds stb_image's
// implementation, since the whole-stream inflate needs the inflater's own state to tell how much of
// the input a stream used.
#include "zlib.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {
// No stream or picture of the game comes near this: a hostile stream fails instead of taking the
// browser tab's memory.
constexpr size_t kMaxAllocation = size_t(512) << 20;
void* boundedRealloc(void* p, size_t n) { return n > kMaxAllocation ? nullptr : std::realloc(p, n); }
void* boundedMalloc(size_t n) { return n > kMaxAllocation ? nullptr : std::malloc(n); }
} // namespace

#define STBI_MALLOC(n) boundedMalloc(n)
#define STBI_REALLOC(p, n) boundedRealloc(p, n)
#define STBI_FREE(p) std::free(p)
#define STBI_NO_STDIO
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"

#include <stb/stb_image.h>
#pragma GCC diagnostic pop

struct z_inflate_state {
    int windowBits = 15;
    bool started = false;
    bool ended = false; // the stream's final block (and trailer) were read
    int error = Z_OK;
    std::vector<uint8_t> out;
    size_t handedOut = 0;
};

namespace {

// Inflates raw deflate data. `ended` tells whether it had a final block (else it stopped at a flush),
// `used` how many input bytes it took. False when the data is not deflate.
bool inflateRaw(const uint8_t* data, size_t size, std::vector<uint8_t>& out, bool& ended, size_t& used) {
    // A final empty block after the input lets the inflater stop where the input stops; the zeros
    // keep its read-ahead inside the buffer.
    std::vector<uint8_t> padded(size + 12, 0);
    if (size) std::memcpy(padded.data(), data, size);
    padded[size] = 0x03;
    padded[size + 1] = 0x00;
    stbi__zbuf z;
    std::memset(&z, 0, sizeof z);
    z.zbuffer = padded.data();
    z.zbuffer_end = padded.data() + padded.size();
    char* buffer = static_cast<char*>(boundedMalloc(size * 2 + 64));
    if (!buffer) return false;
    if (!stbi__do_zlib(&z, buffer, int(size * 2 + 64), 1, 0)) {
        std::free(z.zout_start ? z.zout_start : buffer);
        return false;
    }
    const size_t produced = size_t(z.zout - z.zout_start);
    out.assign(reinterpret_cast<uint8_t*>(z.zout_start), reinterpret_cast<uint8_t*>(z.zout_start) + produced);
    std::free(z.zout_start);
    const size_t read = size_t(z.zbuffer - padded.data()) - size_t(z.num_bits / 8);
    ended = read <= size;
    used = ended ? read : size;
    return true;
}

uint32_t be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
uint32_t le32(const uint8_t* p) {
    return (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}

// The length of a gzip header (RFC 1952), or 0 when it is not one.
size_t gzipHeader(const uint8_t* p, size_t n) {
    if (n < 10 || p[0] != 0x1f || p[1] != 0x8b || p[2] != 8) return 0;
    const uint8_t flags = p[3];
    size_t at = 10;
    if (flags & 4) {
        if (at + 2 > n) return 0;
        at += 2 + (size_t(p[at]) | (size_t(p[at + 1]) << 8));
    }
    for (int field : {8, 16}) {
        if (!(flags & field)) continue;
        while (at < n && p[at]) ++at;
        ++at;
    }
    if (flags & 2) at += 2;
    return at <= n ? at : 0;
}

int fail(z_streamp strm, const char* why) {
    strm->msg = why;
    strm->state->error = Z_DATA_ERROR;
    return Z_DATA_ERROR;
}

int start(z_streamp strm) {
    z_inflate_state& s = *strm->state;
    s.started = true;
    const uint8_t* in = strm->next_in;
    const size_t n = strm->avail_in;
    size_t header = 0, trailer = 0;
    bool gzip = false;
    if (s.windowBits < 0) {
        header = 0;
    } else {
        const bool mayGzip = s.windowBits >= 16 + 8;
        const bool mayZlib = s.windowBits < 16 || s.windowBits >= 32 + 8;
        if (mayGzip && n >= 2 && in[0] == 0x1f && in[1] == 0x8b) {
            header = gzipHeader(in, n);
            if (!header) return fail(strm, "incorrect header check");
            gzip = true;
            trailer = 8;
        } else if (mayZlib && n >= 2 && (in[0] & 0x0f) == 8 && (in[0] >> 4) <= 7 && (in[0] * 256 + in[1]) % 31 == 0) {
            if (in[1] & 0x20) return fail(strm, "need dictionary");
            header = 2;
            trailer = 4;
        } else {
            return fail(strm, "incorrect header check");
        }
    }
    bool ended = false;
    size_t used = 0;
    if (!inflateRaw(in + header, n - header, s.out, ended, used)) return fail(strm, "invalid deflate data");
    size_t taken = header + used;
    if (ended && trailer) {
        if (n - taken < trailer) {
            // The trailer has not come: as zlib, wait for more input (which the engine never gives).
            ended = false;
            taken = n;
        } else {
            const uint8_t* t = in + taken;
            const uint32_t check = gzip ? le32(t) : be32(t);
            const uint32_t actual = gzip ? uint32_t(crc32(0, s.out.data(), uInt(s.out.size())))
                                         : uint32_t(adler32(1, s.out.data(), uInt(s.out.size())));
            if (check != actual) return fail(strm, "incorrect data check");
            if (gzip && le32(t + 4) != uint32_t(s.out.size())) return fail(strm, "incorrect length check");
            taken += trailer;
        }
    }
    s.ended = ended;
    strm->next_in += taken;
    strm->avail_in -= uInt(taken);
    strm->total_in += taken;
    return Z_OK;
}

} // namespace

int inflateInit2(z_streamp strm, int windowBits) {
    if (!strm) return Z_STREAM_ERROR;
    strm->msg = nullptr;
    strm->total_in = strm->total_out = 0;
    strm->state = new (std::nothrow) z_inflate_state();
    if (!strm->state) return Z_MEM_ERROR;
    strm->state->windowBits = windowBits;
    return Z_OK;
}

int inflate(z_streamp strm, int) {
    if (!strm || !strm->state) return Z_STREAM_ERROR;
    z_inflate_state& s = *strm->state;
    if (s.error != Z_OK) return s.error;
    if (!s.started) {
        if (strm->avail_in == 0) return Z_BUF_ERROR;
        const int rc = start(strm);
        if (rc != Z_OK) return rc;
    }
    const size_t left = s.out.size() - s.handedOut;
    const size_t n = left < strm->avail_out ? left : strm->avail_out;
    if (n) {
        std::memcpy(strm->next_out, s.out.data() + s.handedOut, n);
        s.handedOut += n;
        strm->next_out += n;
        strm->avail_out -= uInt(n);
        strm->total_out += n;
    }
    if (s.handedOut == s.out.size() && s.ended) return Z_STREAM_END;
    if (n == 0) return Z_BUF_ERROR;
    return Z_OK;
}

int inflateEnd(z_streamp strm) {
    if (!strm || !strm->state) return Z_STREAM_ERROR;
    delete strm->state;
    strm->state = nullptr;
    return Z_OK;
}

uLong adler32(uLong adler, const Bytef* buf, uInt len) {
    if (!buf) return 1;
    uint32_t a = adler & 0xffff, b = (adler >> 16) & 0xffff;
    while (len > 0) {
        uInt chunk = len < 5552 ? len : 5552; // the most bytes before the sums may overflow
        len -= chunk;
        while (chunk--) {
            a += *buf++;
            b += a;
        }
        a %= 65521;
        b %= 65521;
    }
    return (uLong(b) << 16) | a;
}

uLong adler32_combine(uLong adler1, uLong adler2, z_off_t len2) {
    constexpr uint32_t base = 65521;
    if (len2 < 0) return 0xffffffffUL;
    const uint32_t rem = uint32_t(uint64_t(len2) % base);
    uint32_t sum1 = adler1 & 0xffff;
    uint32_t sum2 = uint32_t((uint64_t(rem) * sum1) % base);
    sum1 += uint32_t(adler2 & 0xffff) + base - 1;
    sum2 += uint32_t((adler1 >> 16) & 0xffff) + uint32_t((adler2 >> 16) & 0xffff) + base - rem;
    if (sum1 >= base) sum1 -= base;
    if (sum1 >= base) sum1 -= base;
    if (sum2 >= (base << 1)) sum2 -= (base << 1);
    if (sum2 >= base) sum2 -= base;
    return (uLong(sum2) << 16) | sum1;
}

uLong crc32(uLong crc, const Bytef* buf, uInt len) {
    static uint32_t table[256];
    static bool made = false;
    if (!made) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        made = true;
    }
    if (!buf) return 0;
    uint32_t c = uint32_t(crc) ^ 0xffffffffu;
    while (len--) c = table[(c ^ *buf++) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}
