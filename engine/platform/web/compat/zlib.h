// The part of zlib the engine uses (see README.md): inflating zlib, gzip and raw deflate streams, and
// the adler32 and crc32 checksums. Inflation is whole-stream: the first call to inflate() takes all
// the input it is given (the engine always hands over a whole stream or a whole flushed segment),
// inflates it through stb_image's inflater, and later calls hand the output out piece by piece. A
// raw stream without a final block (a segment cut at a full flush) ends with Z_BUF_ERROR once its
// output is out, as zlib does when it needs more input.
#pragma once

#include <cstddef>
#include <cstdint>

typedef unsigned char Bytef;
typedef unsigned int uInt;
typedef unsigned long uLong;
typedef long z_off_t;

#define Z_OK 0
#define Z_STREAM_END 1
#define Z_NEED_DICT 2
#define Z_STREAM_ERROR (-2)
#define Z_DATA_ERROR (-3)
#define Z_MEM_ERROR (-4)
#define Z_BUF_ERROR (-5)
#define Z_NO_FLUSH 0
#define Z_SYNC_FLUSH 2
#define Z_FINISH 4

struct z_inflate_state;

typedef struct z_stream_s {
    const Bytef* next_in;
    uInt avail_in;
    uLong total_in;
    Bytef* next_out;
    uInt avail_out;
    uLong total_out;
    const char* msg;
    struct z_inflate_state* state;
} z_stream;
typedef z_stream* z_streamp;

// windowBits: 8..15 a zlib stream, +16 gzip, +32 either (from its header), negative a raw stream.
int inflateInit2(z_streamp strm, int windowBits);
int inflate(z_streamp strm, int flush);
int inflateEnd(z_streamp strm);

uLong adler32(uLong adler, const Bytef* buf, uInt len);
uLong adler32_combine(uLong adler1, uLong adler2, z_off_t len2);
uLong crc32(uLong crc, const Bytef* buf, uInt len);
