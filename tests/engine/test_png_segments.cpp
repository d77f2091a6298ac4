// Pictures in restart segments: decoded segment by segment (on one thread and on the decode pool) they
// give exactly what libpng gives, every row filter included; a restart chunk that does not describe
// its stream (moved offsets, rows out of order, a segment that starts with a filter needing the row
// above, a stream written without flushes, a wrong checksum, a truncated file) is never trusted: the
// pool then decodes the file the ordinary way, with libpng's outcome, and nothing crashes.
#include "engine/render/Image.h"
#include "engine/render/PngSegments.h"
#include "engine/render/Texture2D.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace engine;

namespace {

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body) {
    put32(out, uint32_t(body.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    put32(out, uint32_t(crc32(0, out.data() + start, uInt(body.size() + 4))));
}

struct Fixture {
    int width = 37, height = 29, channels = 4;
    std::vector<int> starts = {0, 7, 15, 22}; // first rows of the segments
    bool flush = true;                        // full flushes at the segment ends
    bool restartChunkLast = false;            // the restart chunk after the pixels instead of before
    std::vector<uint8_t> filters;             // filter type of each row (cycles through 0..4 if empty)
    // Changes to the restart points as written: (row, offset) pairs after the first segment.
    std::function<void(std::vector<std::pair<uint32_t, uint32_t>>&)> editPoints;
};

uint8_t pixelByte(int x, int y, int c) { return uint8_t((x * 7 + y * 13 + c * 61 + (x * y) % 11) * 3); }

// The picture's raw bytes (no filter byte).
std::vector<uint8_t> rawRow(const Fixture& f, int y) {
    std::vector<uint8_t> row(size_t(f.width) * f.channels);
    for (int x = 0; x < f.width; ++x)
        for (int c = 0; c < f.channels; ++c) row[size_t(x) * f.channels + c] = pixelByte(x, y, c);
    return row;
}

uint8_t paethOf(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

std::vector<uint8_t> filtered(const Fixture& f, int y, uint8_t type) {
    const std::vector<uint8_t> cur = rawRow(f, y);
    const std::vector<uint8_t> up = y > 0 ? rawRow(f, y - 1) : std::vector<uint8_t>(cur.size(), 0);
    const size_t bpp = size_t(f.channels);
    std::vector<uint8_t> out{type};
    for (size_t i = 0; i < cur.size(); ++i) {
        const int a = i >= bpp ? cur[i - bpp] : 0, b = up[i], c = i >= bpp ? up[i - bpp] : 0;
        const int pred = type == 0 ? 0 : type == 1 ? a : type == 2 ? b : type == 3 ? (a + b) / 2 : paethOf(a, b, c);
        out.push_back(uint8_t(cur[i] - pred));
    }
    return out;
}

std::vector<uint8_t> writePng(const Fixture& f) {
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    deflateInit(&zs, 9);
    std::vector<uint8_t> stream(1 << 20);
    zs.next_out = stream.data();
    zs.avail_out = uInt(stream.size());
    std::vector<std::pair<uint32_t, uint32_t>> points;
    for (size_t s = 0; s < f.starts.size(); ++s) {
        const int first = f.starts[s];
        const int end = s + 1 < f.starts.size() ? f.starts[s + 1] : f.height;
        if (s > 0) points.emplace_back(uint32_t(first), uint32_t(zs.total_out));
        for (int y = first; y < end; ++y) {
            uint8_t type = f.filters.empty() ? uint8_t(y % 5) : f.filters[size_t(y)];
            if (f.filters.empty() && y == first && first > 0 && type > 1) type = 1;
            std::vector<uint8_t> row = filtered(f, y, type);
            zs.next_in = row.data();
            zs.avail_in = uInt(row.size());
            deflate(&zs, Z_NO_FLUSH);
        }
        if (s + 1 < f.starts.size() && f.flush) deflate(&zs, Z_FULL_FLUSH);
    }
    deflate(&zs, Z_FINISH);
    stream.resize(zs.total_out);
    deflateEnd(&zs);
    if (f.editPoints) f.editPoints(points);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> ihdr;
    put32(ihdr, uint32_t(f.width));
    put32(ihdr, uint32_t(f.height));
    ihdr.insert(ihdr.end(), {8, uint8_t(f.channels == 4 ? 6 : 2), 0, 0, 0});
    chunk(png, "IHDR", ihdr);
    std::vector<uint8_t> rest;
    for (const auto& p : points) {
        put32(rest, p.first);
        put32(rest, p.second);
    }
    if (!rest.empty() && !f.restartChunkLast) chunk(png, "reST", rest);
    // Two IDAT chunks, so the joined stream is exercised as well.
    const size_t half = stream.size() / 2;
    chunk(png, "IDAT", std::vector<uint8_t>(stream.begin(), stream.begin() + long(half)));
    chunk(png, "IDAT", std::vector<uint8_t>(stream.begin() + long(half), stream.end()));
    if (!rest.empty() && f.restartChunkLast) chunk(png, "reST", rest);
    chunk(png, "IEND", {});
    return png;
}

// Flips a bit of the zlib stream's trailer (its Adler-32), keeping the chunk's CRC right so that only
// the checksum is wrong.
void breakStreamChecksum(std::vector<uint8_t>& png) {
    auto be32 = [&](size_t at) {
        return (uint32_t(png[at]) << 24) | (uint32_t(png[at + 1]) << 16) | (uint32_t(png[at + 2]) << 8) | png[at + 3];
    };
    size_t at = 8, lastIdat = 0;
    while (at + 12 <= png.size()) {
        if (std::memcmp(&png[at + 4], "IDAT", 4) == 0) lastIdat = at;
        at += be32(at) + 12;
    }
    const uint32_t len = be32(lastIdat);
    png[lastIdat + 8 + len - 4] ^= 0x5A;
    const uint32_t crc = uint32_t(crc32(0, &png[lastIdat + 4], len + 4));
    for (int i = 0; i < 4; ++i) png[lastIdat + 8 + len + i] = uint8_t(crc >> (24 - 8 * i));
}

// What the decode pool makes of the bytes, premultiplied as the texture cache asks.
struct PoolResult {
    bool ok = false;
    size_t parts = 0;
    PixelBuffer rgba;
};
PoolResult onThePool(const std::vector<uint8_t>& png) {
    auto task = decodeImageAsync(png, "fixture.png", true, 37 * 29);
    PoolResult r;
    r.parts = task->partCount();
    task->wait();
    r.ok = task->succeeded();
    if (r.ok) r.rgba = task->takeImage().rgba;
    return r;
}

} // namespace

TEST(PngSegments, EveryFilterDecodesLikeLibpngOnOneThreadAndOnThePool) {
    for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant);
        Fixture f;
        f.channels = variant == 1 ? 3 : 4;
        if (variant == 2) {
            // The picture's first row filtered against the zeros above it; later segments start with None.
            f.filters = {4, 3, 2, 4, 1, 2, 3, 0, 4, 4, 3, 2, 1, 2, 4, 0, 3, 3, 2, 2, 4, 1, 0, 2, 4, 3, 2, 1, 4};
        }
        const std::vector<uint8_t> png = writePng(f);
        Image plain, parts;
        ASSERT_TRUE(decodeImage(png.data(), png.size(), plain));
        ASSERT_TRUE(decodeSegmentedPng(png.data(), png.size(), parts));
        EXPECT_EQ(parts.width, 37);
        EXPECT_EQ(parts.height, 29);
        EXPECT_TRUE(parts.rgba == plain.rgba);

        PngSegmentPlan plan;
        ASSERT_TRUE(planPngSegments(png.data(), png.size(), plan));
        ASSERT_EQ(plan.segments.size(), 4u);
        EXPECT_EQ(plan.segments[1].firstRow, 7);
        EXPECT_EQ(plan.segments[3].rows, 29 - 22);

        const PoolResult pool = onThePool(png);
        EXPECT_EQ(pool.parts, 4u);
        ASSERT_TRUE(pool.ok);
        premultiplyAlpha(plain);
        EXPECT_TRUE(pool.rgba == plain.rgba);
    }
}

TEST(PngSegments, RestartPointsThatDoNotDescribeTheStreamAreNeverTrusted) {
    using Points = std::vector<std::pair<uint32_t, uint32_t>>;
    struct Case {
        const char* what;
        bool plans; // whether the restart points pass the reading (so the decode itself must refuse them)
        std::function<void(Fixture&)> make;
        std::function<void(std::vector<uint8_t>&)> damage; // applied to the written file
    };
    const Case cases[] = {
        {"an offset one byte late", true, [](Fixture& f) { f.editPoints = [](Points& p) { p[1].second += 1; }; }, {}},
        {"an offset one byte early", true, [](Fixture& f) { f.editPoints = [](Points& p) { p[0].second -= 1; }; }, {}},
        {"a row one too many", true, [](Fixture& f) { f.editPoints = [](Points& p) { p[1].first += 1; }; }, {}},
        {"rows out of order", false, [](Fixture& f) { f.editPoints = [](Points& p) { std::swap(p[0], p[1]); }; }, {}},
        {"a restart at row 0", false, [](Fixture& f) { f.editPoints = [](Points& p) { p[0].first = 0; }; }, {}},
        {"a row past the picture", false, [](Fixture& f) { f.editPoints = [](Points& p) { p[2].first = 29; }; }, {}},
        {"an offset past the stream",
         false,
         [](Fixture& f) { f.editPoints = [](Points& p) { p[2].second = 0x7fffffff; }; },
         {}},
        {"a stream written again without flushes, the old points kept",
         true,
         [](Fixture& f) {
             PngSegmentPlan flushed;
             const std::vector<uint8_t> first = writePng(Fixture());
             planPngSegments(first.data(), first.size(), flushed);
             Points old;
             for (size_t i = 1; i < flushed.segments.size(); ++i)
                 old.emplace_back(uint32_t(flushed.segments[i].firstRow), uint32_t(flushed.segments[i].offset));
             f.flush = false;
             f.editPoints = [old](Points& p) { p = old; };
         },
         {}},
        {"a segment starting with the Up filter",
         true,
         [](Fixture& f) {
             f.filters.assign(29, 1);
             f.filters[15] = 2;
         },
         {}},
        {"a segment starting with Paeth",
         true,
         [](Fixture& f) {
             f.filters.assign(29, 0);
             f.filters[7] = 4;
         },
         {}},
        {"a wrong stream checksum", true, {}, [](std::vector<uint8_t>& png) { breakStreamChecksum(png); }},
        {"the restart chunk after the pixels", false, [](Fixture& f) { f.restartChunkLast = true; }, {}},
        {"a damaged restart chunk (bad CRC)",
         false,
         {},
         [](std::vector<uint8_t>& png) {
             // IHDR ends at 8 + 25; the restart chunk's first data byte follows its length and type.
             png[8 + 25 + 8] ^= 1;
         }},
        {"a file cut in its pixels", false, {}, [](std::vector<uint8_t>& png) { png.resize(png.size() - 40); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        if (c.make) c.make(f);
        std::vector<uint8_t> png = writePng(f);
        if (c.damage) c.damage(png);

        PngSegmentPlan plan;
        EXPECT_EQ(planPngSegments(png.data(), png.size(), plan), c.plans);
        Image parts;
        EXPECT_FALSE(decodeSegmentedPng(png.data(), png.size(), parts));
        EXPECT_TRUE(parts.empty());

        // The pool gives what libpng gives: the picture, or a failure.
        Image plain;
        const bool libpng = decodeImage(png.data(), png.size(), plain);
        const PoolResult pool = onThePool(png);
        EXPECT_EQ(pool.ok, libpng);
        if (libpng && pool.ok) {
            premultiplyAlpha(plain);
            EXPECT_TRUE(pool.rgba == plain.rgba);
        }
    }
}

TEST(PngSegments, OrdinaryFilesAreOnePart) {
    Fixture f;
    f.starts = {0}; // no restart points: an ordinary PNG
    const std::vector<uint8_t> png = writePng(f);
    PngSegmentPlan plan;
    EXPECT_FALSE(planPngSegments(png.data(), png.size(), plan));
    const PoolResult pool = onThePool(png);
    EXPECT_EQ(pool.parts, 1u);
    EXPECT_TRUE(pool.ok);
    const uint8_t junk[] = {0x89, 'P', 'N', 'G'};
    EXPECT_FALSE(planPngSegments(junk, sizeof junk, plan));
    EXPECT_FALSE(planPngSegments(nullptr, 0, plan));
}

namespace {

// A texture device that keeps what it is given, texel for texel.
struct RecordingDevice : TextureDevice {
    struct Stored {
        int width = 0, height = 0;
        PixelBuffer texels;
    };
    bool rowUpdates = true;
    std::map<uint32_t, Stored> textures;
    std::vector<std::pair<int, int>> updates; // first row and rows of each update
    uint32_t next = 1;
    uint32_t createTexture(int width, int height, const uint8_t* rgba, bool) override {
        Stored s;
        s.width = width;
        s.height = height;
        s.texels.assign(size_t(width) * height * 4, 0xEE);
        if (rgba) std::memcpy(s.texels.data(), rgba, s.texels.size());
        textures[next] = std::move(s);
        return next++;
    }
    bool updateTextureRows(uint32_t name, int firstRow, int width, int rows, const uint8_t* rgba) override {
        if (!rowUpdates) return false;
        Stored& s = textures.at(name);
        EXPECT_EQ(width, s.width);
        EXPECT_LE(firstRow + rows, s.height);
        std::memcpy(s.texels.data() + size_t(firstRow) * width * 4, rgba, size_t(rows) * width * 4);
        updates.emplace_back(firstRow, rows);
        return true;
    }
    void setTextureAliased(uint32_t, bool) override {}
    void destroyTexture(uint32_t name) override { textures.erase(name); }
};

struct DeviceScope {
    explicit DeviceScope(TextureDevice* d) : previous(getTextureDevice()) { setTextureDevice(d); }
    ~DeviceScope() { setTextureDevice(previous); }
    TextureDevice* previous;
};

} // namespace

// A picture in segments reaches the device part by part, and the texture holds exactly libpng's
// pixels; when the segments do not check out, or the device cannot update rows, the whole picture is
// uploaded the ordinary way instead.
TEST(PngSegments, TexturesUploadPartByPartOrAsAWhole) {
    struct Case {
        const char* what;
        bool damaged;    // a wrong stream checksum: the parts decode, the whole does not check out
        bool rowUpdates; // the device takes row updates
        size_t updates;  // row updates expected
    };
    for (const Case& c :
         {Case{"parts", false, true, 4}, Case{"damaged sum", true, true, 4}, Case{"no row updates", false, false, 0}}) {
        SCOPED_TRACE(c.what);
        Fixture f;
        std::vector<uint8_t> png = writePng(f);
        if (c.damaged) breakStreamChecksum(png);
        Image expected;
        const bool libpng = decodeImage(png.data(), png.size(), expected);
        premultiplyAlpha(expected);

        RecordingDevice device;
        device.rowUpdates = c.rowUpdates;
        DeviceScope scope(&device);
        Texture2D* texture = Texture2D::createWithPendingDecode(
            37, 29, decodeImageAsync(png, "fixture.png", true, 37 * 29), "fixture.png");
        ASSERT_NE(texture, nullptr);
        const uint32_t name = texture->uploadAsPartsArrive();
        EXPECT_EQ(device.updates.size(), c.updates);
        if (libpng) {
            ASSERT_NE(name, 0u);
            ASSERT_EQ(device.textures.count(name), 1u);
            EXPECT_TRUE(device.textures[name].texels == expected.rgba);
            EXPECT_EQ(device.textures.size(), 1u) << "a texture given up on is destroyed";
        } else {
            EXPECT_EQ(name, 0u);
            EXPECT_TRUE(texture->isBroken());
            EXPECT_TRUE(device.textures.empty());
        }
        EXPECT_TRUE(texture->getPixels().empty()) << "nothing left on the CPU";
        AutoreleasePool::instance().drain();
        EXPECT_TRUE(device.textures.empty());
    }
}
