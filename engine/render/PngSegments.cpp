#include "engine/render/PngSegments.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

uint32_t be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

bool crcMatches(const uint8_t* type, uint32_t length) {
    // The CRC covers the type and the data; it follows them.
    const uLong crc = crc32(crc32(0L, nullptr, 0), type, static_cast<uInt>(length + 4));
    return crc == be32(type + 4 + length);
}

struct RestartPoint {
    uint32_t row;
    uint32_t offset;
};

int paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = p > a ? p - a : a - p;
    const int pb = p > b ? p - b : b - p;
    const int pc = p > c ? p - c : c - p;
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// Sub, Avg and Paeth for 4 bytes per pixel, with the left pixel kept in registers: each byte depends
// on the one 4 places back, and going through memory for it would chain every byte to the store before.
bool unfilterRow4(uint8_t type, uint8_t* cur, const uint8_t* prev, size_t n) {
    unsigned a0 = 0, a1 = 0, a2 = 0, a3 = 0; // the reconstructed pixel to the left
    unsigned c0 = 0, c1 = 0, c2 = 0, c3 = 0; // the pixel above that one
    switch (type) {
    case 1:
        for (size_t i = 0; i + 4 <= n; i += 4) {
            cur[i] = uint8_t(a0 = (cur[i] + a0) & 0xFF);
            cur[i + 1] = uint8_t(a1 = (cur[i + 1] + a1) & 0xFF);
            cur[i + 2] = uint8_t(a2 = (cur[i + 2] + a2) & 0xFF);
            cur[i + 3] = uint8_t(a3 = (cur[i + 3] + a3) & 0xFF);
        }
        return true;
    case 3:
        for (size_t i = 0; i + 4 <= n; i += 4) {
            cur[i] = uint8_t(a0 = (cur[i] + ((a0 + prev[i]) >> 1)) & 0xFF);
            cur[i + 1] = uint8_t(a1 = (cur[i + 1] + ((a1 + prev[i + 1]) >> 1)) & 0xFF);
            cur[i + 2] = uint8_t(a2 = (cur[i + 2] + ((a2 + prev[i + 2]) >> 1)) & 0xFF);
            cur[i + 3] = uint8_t(a3 = (cur[i + 3] + ((a3 + prev[i + 3]) >> 1)) & 0xFF);
        }
        return true;
    case 4:
        for (size_t i = 0; i + 4 <= n; i += 4) {
            const unsigned b0 = prev[i], b1 = prev[i + 1], b2 = prev[i + 2], b3 = prev[i + 3];
            cur[i] = uint8_t(a0 = (cur[i] + unsigned(paeth(int(a0), int(b0), int(c0)))) & 0xFF);
            cur[i + 1] = uint8_t(a1 = (cur[i + 1] + unsigned(paeth(int(a1), int(b1), int(c1)))) & 0xFF);
            cur[i + 2] = uint8_t(a2 = (cur[i + 2] + unsigned(paeth(int(a2), int(b2), int(c2)))) & 0xFF);
            cur[i + 3] = uint8_t(a3 = (cur[i + 3] + unsigned(paeth(int(a3), int(b3), int(c3)))) & 0xFF);
            c0 = b0, c1 = b1, c2 = b2, c3 = b3;
        }
        return true;
    default: return false;
    }
}

// Undoes one row's filter in place. `prev` is the row above, already reconstructed (zeros above the
// first row of the picture).
bool unfilterRow(uint8_t type, uint8_t* cur, const uint8_t* prev, size_t n, size_t bpp) {
    if (bpp == 4 && (type == 1 || type == 3 || type == 4)) return unfilterRow4(type, cur, prev, n);
    switch (type) {
    case 0: return true;
    case 1:
        for (size_t i = bpp; i < n; ++i) cur[i] = uint8_t(cur[i] + cur[i - bpp]);
        return true;
    case 2:
        for (size_t i = 0; i < n; ++i) cur[i] = uint8_t(cur[i] + prev[i]);
        return true;
    case 3:
        for (size_t i = 0; i < bpp; ++i) cur[i] = uint8_t(cur[i] + (prev[i] >> 1));
        for (size_t i = bpp; i < n; ++i) cur[i] = uint8_t(cur[i] + ((unsigned(cur[i - bpp]) + prev[i]) >> 1));
        return true;
    case 4:
        for (size_t i = 0; i < bpp; ++i) cur[i] = uint8_t(cur[i] + prev[i]);
        for (size_t i = bpp; i < n; ++i) cur[i] = uint8_t(cur[i] + paeth(cur[i - bpp], prev[i], prev[i - bpp]));
        return true;
    default: return false;
    }
}

// One reconstructed row to RGBA, colour times alpha when asked (the same rounding as premultiplyAlpha).
void storeRow(const uint8_t* row, int width, int channels, bool premultiply, uint8_t* out) {
    if (channels == 3) {
        for (int x = 0; x < width; ++x, row += 3, out += 4) {
            out[0] = row[0];
            out[1] = row[1];
            out[2] = row[2];
            out[3] = 255;
        }
        return;
    }
    if (!premultiply) {
        std::memcpy(out, row, size_t(width) * 4);
        return;
    }
    for (int x = 0; x < width; ++x, row += 4, out += 4) {
        const unsigned a = row[3];
        if (a == 255) {
            std::memcpy(out, row, 4);
            continue;
        }
        out[0] = uint8_t((row[0] * a + 127) / 255);
        out[1] = uint8_t((row[1] * a + 127) / 255);
        out[2] = uint8_t((row[2] * a + 127) / 255);
        out[3] = uint8_t(a);
    }
}

} // namespace

bool planPngSegments(const uint8_t* data, size_t size, PngSegmentPlan& plan) {
    plan = PngSegmentPlan();
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (!data || size < 8 + 25 || std::memcmp(data, signature, 8) != 0) return false;

    std::vector<RestartPoint> points;
    std::vector<std::pair<const uint8_t*, uint32_t>> idat; // data and length of each IDAT chunk
    bool haveHeader = false, idatEnded = false, ended = false;
    size_t at = 8;
    while (at + 12 <= size && !ended) {
        const uint32_t length = be32(data + at);
        const uint8_t* type = data + at + 4;
        if (length > size - at - 12) return false; // runs past the end of the file
        const uint8_t* body = type + 4;
        if (!haveHeader) {
            if (std::memcmp(type, "IHDR", 4) != 0 || length != 13 || !crcMatches(type, length)) return false;
            const uint32_t w = be32(body), h = be32(body + 4);
            const uint8_t depth = body[8], colour = body[9];
            if (!imageSizeAllowed(w, h)) return false;
            if (depth != 8 || (colour != 2 && colour != 6) || body[10] != 0 || body[11] != 0 || body[12] != 0)
                return false;
            plan.width = int(w);
            plan.height = int(h);
            plan.channels = colour == 6 ? 4 : 3;
            haveHeader = true;
        } else if (std::memcmp(type, "reST", 4) == 0) {
            if (!points.empty() || length == 0 || length % 8 != 0 || !crcMatches(type, length)) return false;
            for (uint32_t i = 0; i < length; i += 8) points.push_back({be32(body + i), be32(body + i + 4)});
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            // The restart points come before the pixels: an ordinary PNG is left here, unread.
            if (points.empty()) return false;
            if (idatEnded || !crcMatches(type, length)) return false; // IDAT chunks must follow each other
            idat.emplace_back(body, length);
        } else {
            if (!idat.empty()) idatEnded = true;
            if (std::memcmp(type, "IEND", 4) == 0) ended = true;
            // A critical chunk this reader does not know: leave the file to libpng, which refuses it.
            else if ((type[0] & 0x20) == 0 && std::memcmp(type, "PLTE", 4) != 0) return false;
        }
        at += size_t(length) + 12;
    }
    if (!haveHeader || points.empty() || idat.empty()) return false;

    if (idat.size() == 1) {
        plan.stream = idat[0].first;
        plan.streamSize = idat[0].second;
    } else {
        for (const auto& chunk : idat) plan.joined.insert(plan.joined.end(), chunk.first, chunk.first + chunk.second);
        plan.stream = plan.joined.data();
        plan.streamSize = plan.joined.size();
    }
    // A zlib header without a preset dictionary, and room for the trailer.
    const uint8_t* z = plan.stream;
    if (plan.streamSize < 2 + 4 || (z[0] & 0x0F) != 8 || (z[0] >> 4) > 7 || ((z[0] << 8) | z[1]) % 31 != 0 ||
        (z[1] & 0x20) != 0)
        return false;
    const size_t end = plan.streamSize - 4;
    plan.adler = be32(z + end);

    // Rows and offsets strictly increasing, inside the picture and the stream.
    PngSegmentPlan::Segment first;
    first.firstRow = 0;
    first.offset = 2;
    plan.segments.push_back(first);
    for (const RestartPoint& p : points) {
        PngSegmentPlan::Segment& last = plan.segments.back();
        if (p.row <= uint32_t(last.firstRow) || p.row >= uint32_t(plan.height)) return false;
        if (p.offset <= last.offset || p.offset >= end) return false;
        last.rows = int(p.row) - last.firstRow;
        last.size = p.offset - last.offset;
        PngSegmentPlan::Segment next;
        next.firstRow = int(p.row);
        next.offset = p.offset;
        plan.segments.push_back(next);
    }
    PngSegmentPlan::Segment& last = plan.segments.back();
    last.rows = plan.height - last.firstRow;
    last.size = end - last.offset;
    return plan.segments.size() > 1;
}

bool decodePngSegment(const PngSegmentPlan& plan, size_t index, uint8_t* rgba, bool premultiply, uint32_t& adler) {
    if (index >= plan.segments.size() || !rgba) return false;
    const PngSegmentPlan::Segment& seg = plan.segments[index];
    const size_t rowBytes = plan.rowBytes();
    const size_t stride = rowBytes + 1;
    const size_t bpp = size_t(plan.channels);
    const bool lastSegment = index + 1 == plan.segments.size();

    // The rows are inflated a batch at a time into a small buffer (whatever the picture's size): slot 0
    // holds the row above the batch (reconstructed; zeros above the picture's first row), slots 1 to
    // kBatch the batch itself.
    constexpr int kBatch = 32;
    std::vector<uint8_t> buffer((kBatch + 1) * stride, 0);

    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    if (inflateInit2(&zs, -15) != Z_OK) return false;
    zs.next_in = const_cast<Bytef*>(plan.stream + seg.offset);
    zs.avail_in = static_cast<uInt>(seg.size);
    uLong sum = adler32(0L, nullptr, 0);
    bool ok = true, ended = false;
    for (int done = 0; done < seg.rows && ok;) {
        const int batch = std::min(kBatch, seg.rows - done);
        const size_t want = size_t(batch) * stride;
        uint8_t* first = buffer.data() + stride;
        zs.next_out = first;
        zs.avail_out = static_cast<uInt>(want);
        while (zs.avail_out > 0 && !ended) {
            const uInt before = zs.avail_out;
            const int rc = inflate(&zs, Z_SYNC_FLUSH);
            if (rc == Z_STREAM_END) ended = true;
            else if (rc != Z_OK || zs.avail_out == before) break; // damaged, or the input ran out
        }
        // Whole rows, and the stream's end only after the picture's last row.
        if (zs.avail_out != 0 || (ended && !(lastSegment && done + batch == seg.rows))) {
            ok = false;
            break;
        }
        sum = adler32(sum, first, static_cast<uInt>(want));
        for (int r = 0; r < batch && ok; ++r) {
            uint8_t* row = first + size_t(r) * stride;
            const uint8_t type = row[0];
            const uint8_t* above = row - stride + 1;
            // The row above a segment's first row belongs to another segment: only filters that ignore it.
            if (done + r == 0 && seg.firstRow > 0 && type > 1) ok = false;
            else if (!unfilterRow(type, row + 1, above, rowBytes, bpp)) ok = false;
            else
                storeRow(row + 1, plan.width, plan.channels, premultiply,
                         rgba + (size_t(seg.firstRow) + size_t(done + r)) * size_t(plan.width) * 4);
        }
        std::memcpy(buffer.data(), first + size_t(batch - 1) * stride, stride); // the next batch's row above
        done += batch;
    }
    if (ok) {
        // What follows the rows: the end of the stream for the last segment (if not met yet), the
        // flush's empty block for the others; no byte of output, and no input left over.
        uint8_t spare = 0;
        zs.next_out = &spare;
        zs.avail_out = 1;
        while (ok && zs.avail_in > 0 && !ended) {
            const uInt before = zs.avail_in;
            const int rc = inflate(&zs, Z_SYNC_FLUSH);
            if (rc == Z_STREAM_END) ended = true;
            else if (rc != Z_OK && rc != Z_BUF_ERROR) ok = false;
            else if (zs.avail_in == before) ok = false;
        }
        ok = ok && zs.avail_out == 1 && zs.avail_in == 0 && ended == lastSegment;
    }
    inflateEnd(&zs);
    if (!ok) return false;
    adler = static_cast<uint32_t>(sum);
    return true;
}

bool pngSegmentSumsMatch(const PngSegmentPlan& plan, const std::vector<uint32_t>& sums) {
    if (sums.size() != plan.segments.size()) return false;
    const size_t stride = plan.rowBytes() + 1;
    uLong combined = sums[0];
    for (size_t i = 1; i < sums.size(); ++i)
        combined = adler32_combine(combined, sums[i], static_cast<z_off_t>(size_t(plan.segments[i].rows) * stride));
    return static_cast<uint32_t>(combined) == plan.adler;
}

bool decodeSegmentedPng(const uint8_t* data, size_t size, Image& out) {
    out = Image();
    PngSegmentPlan plan;
    if (!planPngSegments(data, size, plan)) return false;
    Image image;
    image.width = plan.width;
    image.height = plan.height;
    image.rgba.resize(size_t(plan.width) * size_t(plan.height) * 4);
    std::vector<uint32_t> sums(plan.segments.size());
    for (size_t i = 0; i < plan.segments.size(); ++i)
        if (!decodePngSegment(plan, i, image.rgba.data(), false, sums[i])) return false;
    if (!pngSegmentSumsMatch(plan, sums)) return false;
    out = std::move(image);
    return true;
}

} // namespace engine
