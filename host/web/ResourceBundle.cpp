/*
 * Unpacks a tar archive held in memory in two passes. The first walks the headers block by block
 * and builds a list of entries that point into the caller's buffer; the second creates folders and
 * writes files from that list. Because the list is complete before the second pass starts, a bad
 * header anywhere means no folder or file is made. Both passes report through the same result,
 * whose message names the first problem met.
 */
#include "ResourceBundle.h"

#include "engine/base/FileUtils.h"

#include <cstring>
#include <vector>

namespace web {
namespace {

constexpr size_t kBlock = 512;

// Holds an offset, not a copy of the data, so the bundle's buffer must outlive the list.
struct Entry {
    std::string name;
    bool folder = false;
    size_t offset = 0; // of the data in the bundle
    uint64_t size = 0;
};

// Accepts leading spaces, at least one octal digit, then only spaces or NULs: "0000644" and a NUL
// give 6*64 + 4*8 + 4 = 420. A blank field is refused.
bool parseOctal(const char* field, size_t width, uint64_t& out) {
    out = 0;
    size_t i = 0;
    while (i < width && field[i] == ' ') ++i;
    bool any = false;
    for (; i < width && field[i] >= '0' && field[i] <= '7'; ++i) {
        // Tested before the shift, which would otherwise drop the top three bits unnoticed.
        if (out > (UINT64_MAX >> 3)) return false;
        out = (out << 3) | uint64_t(field[i] - '0');
        any = true;
    }
    for (; i < width; ++i)
        if (field[i] != ' ' && field[i] != '\0') return false;
    return any;
}

// A name that fills its whole field has no terminating NUL, so the width must bound the scan.
std::string field(const char* text, size_t width) {
    size_t n = 0;
    while (n < width && text[n]) ++n;
    return std::string(text, n);
}

bool plainRelativePath(const std::string& name) {
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos) return false;
    size_t start = 0;
    while (start < name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        const std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        for (unsigned char c : part)
            if (c < 0x20 || c == 0x7F) return false;
        start = end + 1;
    }
    return true;
}

// Zeroes the counts so a failure midway carries no partial tally; the constant false lets callers
// return it directly.
bool fail(BundleResult& result, const std::string& why) {
    result.ok = false;
    result.files = 0;
    result.bytes = 0;
    result.message = why;
    return false;
}

bool readEntries(const uint8_t* data, size_t size, const BundleLimits& limits, std::vector<Entry>& entries,
                 BundleResult& result) {
    if (!data || size == 0) return fail(result, "the bundle is empty");
    uint64_t total = 0;
    size_t at = 0;
    for (;;) {
        if (at + kBlock > size) return fail(result, "the bundle ends before its end marker");
        const char* h = reinterpret_cast<const char*>(data + at);
        bool zero = true;
        for (size_t i = 0; i < kBlock && zero; ++i) zero = h[i] == 0;
        if (zero) break; // the end marker (one zero block is enough)
        uint64_t stored = 0;
        if (!parseOctal(h + 148, 8, stored)) return fail(result, "an entry's header has no checksum");
        uint64_t sum = 0;
        // The checksum's own eight bytes count as spaces, because the sum is defined that way.
        for (size_t i = 0; i < kBlock; ++i) sum += (i >= 148 && i < 156) ? uint8_t(' ') : uint8_t(h[i]);
        if (sum != stored) return fail(result, "an entry's header is damaged (checksum)");
        Entry e;
        const std::string name = field(h, 100);
        const std::string prefix = std::memcmp(h + 257, "ustar", 5) == 0 ? field(h + 345, 155) : std::string();
        e.name = prefix.empty() ? name : prefix + "/" + name;
        const char type = h[156];
        if (type == '5') {
            // Trailing slashes go so that "fonts/" and "fonts" compare as duplicates; a name of
            // slashes alone becomes empty and is refused below.
            e.folder = true;
            while (!e.name.empty() && e.name.back() == '/') e.name.pop_back();
        } else if (type != '0' && type != '\0') {
            return fail(result, "\"" + e.name + "\" is not a plain file or folder");
        }
        if (!plainRelativePath(e.name)) return fail(result, "\"" + e.name + "\" is not a plain relative path");
        if (!parseOctal(h + 124, 12, e.size)) return fail(result, "\"" + e.name + "\" has no size");
        if (e.folder) e.size = 0;
        e.offset = at + kBlock;
        // The subtraction cannot wrap, since a whole header was already found to fit before the
        // offset.
        if (e.size > size - e.offset) return fail(result, "\"" + e.name + "\" runs past the end of the bundle");
        total += e.size;
        if (entries.size() + 1 > limits.maxEntries) return fail(result, "the bundle has too many entries");
        if (total > limits.maxTotalBytes) return fail(result, "the bundle unpacks to too many bytes");
        for (const Entry& other : entries)
            if (other.name == e.name) return fail(result, "\"" + e.name + "\" is in the bundle twice");
        entries.push_back(e);
        // Data is padded to whole blocks: 1000 bytes take 2 blocks, so the next header lies 1024
        // bytes on; an empty file takes none.
        const uint64_t blocks = (e.size + kBlock - 1) / kBlock;
        at = e.offset + size_t(blocks * kBlock);
        if (at > size) return fail(result, "the bundle ends inside \"" + e.name + "\"");
    }
    return true;
}

} // namespace

BundleResult unpackBundle(const uint8_t* data, size_t size, const std::string& folderIn, const BundleLimits& limits) {
    BundleResult result;
    std::vector<Entry> entries;
    if (!readEntries(data, size, limits, entries, result)) return result;
    std::string folder = folderIn;
    if (folder.empty()) {
        fail(result, "no folder to unpack into");
        return result;
    }
    if (folder.back() != '/') folder += '/';
    engine::FileUtils& files = engine::FileUtils::getInstance();
    if (!files.createDirectories(folder)) {
        fail(result, "cannot make the folder " + folder);
        return result;
    }
    for (const Entry& e : entries) {
        const std::string path = folder + e.name;
        // A slash is always found, because the folder ends with one.
        const size_t slash = path.find_last_of('/');
        // A file's parent is created here too, so the bundle needs no entry for it.
        if (!files.createDirectories(e.folder ? path : path.substr(0, slash))) {
            fail(result, "cannot make the folder for " + e.name);
            return result;
        }
        if (e.folder) continue;
        if (!engine::FileUtils::writeFileAtomically(path, data + e.offset, size_t(e.size))) {
            fail(result, "cannot write " + e.name);
            return result;
        }
        ++result.files;
        result.bytes += e.size;
    }
    result.ok = true;
    result.message = "unpacked " + std::to_string(result.files) + " files (" + std::to_string(result.bytes) + " bytes)";
    files.purgeCachedEntries();
    return result;
}

} // namespace web
