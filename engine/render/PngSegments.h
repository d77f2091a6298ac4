// PNG files in restart segments: pictures the decode pool can inflate on several threads at once.
//
// A PNG's pixels are one zlib stream, which one thread must inflate from the start. The game's large
// pictures are written in segments of whole rows instead: the compressor does a full flush at the end of
// each segment (byte-aligned, no reference back across it) and each segment's first row uses a filter
// that does not look at the row above. A private chunk "reST", before the first IDAT, lists for every
// segment after the first its first row and the offset of its first byte in the zlib stream
// (big-endian u32 pairs). Any other decoder sees a plain PNG.
//
// Each segment decodes into its own rows of the picture. The segments' Adler-32 sums, combined, must
// equal the stream's trailer; a file whose chunk does not describe its stream (edited, truncated,
// hostile) fails here, and the caller decodes it the ordinary way.
#pragma once

#include "engine/render/Image.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

struct PngSegmentPlan {
    struct Segment {
        int firstRow = 0;
        int rows = 0;
        size_t offset = 0; // into the zlib stream
        size_t size = 0;   // compressed bytes
    };
    int width = 0;
    int height = 0;
    int channels = 0;                // 3 (RGB) or 4 (RGBA), 8 bits each
    const uint8_t* stream = nullptr; // the zlib stream: into the file's bytes, or into `joined`
    size_t streamSize = 0;
    std::vector<uint8_t> joined; // the IDAT data, when the file splits it over several chunks
    std::vector<Segment> segments;
    uint32_t adler = 0; // the stream's trailer

    size_t rowBytes() const { return size_t(width) * size_t(channels); }
};

// Reads the file's restart points. False when the file has none (or only one segment), when it is not
// an 8-bit RGB or RGBA picture without interlacing, or when the points cannot describe its stream.
// The plan points into `data`, which must outlive it (unless `joined` holds the stream).
bool planPngSegments(const uint8_t* data, size_t size, PngSegmentPlan& plan);

// Decodes segment `index` into its rows of `rgba` (width x height x 4 bytes, rows from the top),
// premultiplied when asked, and gives the Adler-32 of its filtered bytes. False when the segment does
// not inflate to exactly its rows or a row's filter is unknown (or needs the row above at its start).
// Safe to call for different segments of one plan on different threads.
bool decodePngSegment(const PngSegmentPlan& plan, size_t index, uint8_t* rgba, bool premultiply, uint32_t& adler);

// Whether the segments' sums, in order, combine to the stream's own.
bool pngSegmentSumsMatch(const PngSegmentPlan& plan, const std::vector<uint32_t>& sums);

// The whole picture, segment after segment on this thread (straight alpha). False when the file has no
// usable restart points or any check fails; `out` is then empty.
bool decodeSegmentedPng(const uint8_t* data, size_t size, Image& out);

} // namespace engine
