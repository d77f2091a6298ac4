/*
 * Reads the list of entries at the end of a zip file through a file descriptor and turns it into
 * checked records, or into one message saying why the archive is refused. Control runs from the
 * end of the file backwards: the end record gives the position of the central directory, each
 * directory record gives a local header, and that header gives the end of the entry's data. Checks
 * across entries, for repeated names and shared data, come last because they need the full list.
 * No entry data is inflated here.
 */
#include "ResourceUnpackerDirectory.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <unordered_set>

#include <unistd.h>

namespace desktop {

// Backslash is escaped along with control and non-ASCII bytes, so a backslash in the result always
// starts an escape: a newline becomes \x0A and a backslash \x5C.
std::string printableZipName(const std::string& name) {
    std::string out;
    for (unsigned char c : name) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += char(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        }
    }
    return out;
}


namespace {

// Values are built byte by byte, so neither the host's byte order nor the alignment of the pointer
// matters.
uint16_t le16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t le32(const unsigned char* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint64_t le64(const unsigned char* p) { return uint64_t(le32(p)) | (uint64_t(le32(p + 4)) << 32); }

// Succeeds only when the full size was read: short reads continue where they stopped, an
// interrupted call is retried, and end of file counts as failure. pread leaves the descriptor's
// file position alone.
bool readAt(int fd, uint64_t offset, void* out, size_t size) {
    auto* dst = static_cast<unsigned char*>(out);
    while (size > 0) {
        const ssize_t n = ::pread(fd, dst, size, off_t(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        dst += n;
        offset += uint64_t(n);
        size -= size_t(n);
    }
    return true;
}

} // namespace

// On false, the entries may be untouched or partly filled, so only a true result makes them
// usable.
bool readZipDirectory(int fd, uint64_t fileSize, uint64_t maxEntries, std::vector<ZipDirectoryEntry>& entries,
                      std::string& error) {
    // Set in advance, so that the plain returns below carry this message until a more specific one
    // replaces it.
    error = "not a complete zip archive";
    if (fileSize < 22) return false;
    // The end record has 22 fixed bytes and a comment of at most 65535, so it must start within
    // this tail.
    const uint64_t tailSize = std::min<uint64_t>(fileSize, 22 + 0xFFFF);
    std::vector<unsigned char> tail(tailSize);
    if (!readAt(fd, fileSize - tailSize, tail.data(), tailSize)) return false;
    int64_t eocd = -1;
    // The scan goes backwards and takes the last signature whose comment fits in the file. The
    // index is signed so that the loop can end below zero.
    for (int64_t i = int64_t(tailSize) - 22; i >= 0; --i) {
        if (le32(&tail[size_t(i)]) == 0x06054b50 && uint64_t(i) + 22 + le16(&tail[size_t(i) + 20]) <= tailSize) {
            eocd = i;
            break;
        }
    }
    if (eocd < 0) return false;
    const unsigned char* e = &tail[size_t(eocd)];
    const uint64_t eocdPos = fileSize - tailSize + uint64_t(eocd);
    uint64_t count = le16(e + 10);
    uint64_t cdSize = le32(e + 12);
    uint64_t cdOffset = le32(e + 16);
    uint64_t cdLimit = eocdPos;
    if (le16(e + 4) != 0 || le16(e + 6) != 0 || le16(e + 8) != le16(e + 10)) {
        error = "a multi-part archive";
        return false;
    }
    // A saturated field means the real values are in the zip64 end record, found through the
    // 20-byte locator directly before the ordinary end record.
    if (count == 0xFFFF || cdSize == 0xFFFFFFFF || cdOffset == 0xFFFFFFFF) {
        unsigned char loc[20], z[56];
        if (eocdPos < 20 || !readAt(fd, eocdPos - 20, loc, 20) || le32(loc) != 0x07064b50) return false;
        const uint64_t zPos = le64(loc + 8);
        if (zPos + 56 > eocdPos || !readAt(fd, zPos, z, 56) || le32(z) != 0x06064b50) return false;
        count = le64(z + 32);
        cdSize = le64(z + 40);
        cdOffset = le64(z + 48);
        cdLimit = zPos;
    }
    // Subtracting avoids an overflowing sum: with limit 150 and offset 100, a size of 60 exceeds
    // the 50 left and is refused.
    if (cdOffset > cdLimit || cdSize > cdLimit - cdOffset) return false;
    if (count > maxEntries) {
        error = "too many entries (" + std::to_string(count) + ")";
        return false;
    }
    std::vector<unsigned char> cd(cdSize);
    if (cdSize && !readAt(fd, cdOffset, cd.data(), cdSize)) return false;

    error = "a damaged central directory";
    entries.clear();
    size_t pos = 0;
    for (uint64_t k = 0; k < count; ++k) {
        if (pos + 46 > cd.size() || le32(&cd[pos]) != 0x02014b50) return false;
        const unsigned char* h = &cd[pos];
        const size_t nameLen = le16(h + 28), extraLen = le16(h + 30), commentLen = le16(h + 32);
        if (pos + 46 + nameLen + extraLen + commentLen > cd.size()) return false;
        ZipDirectoryEntry entry;
        entry.name.assign(reinterpret_cast<const char*>(h + 46), nameLen);
        uint64_t uncompressed = le32(h + 24);
        entry.compressedSize = le32(h + 20);
        entry.localOffset = le32(h + 42);
        // Zip64 sizes and offset, in this order, for the fields that are saturated.
        const unsigned char* x = h + 46 + nameLen;
        const unsigned char* xEnd = x + extraLen;
        while (x + 4 <= xEnd) {
            const uint16_t id = le16(x), size = le16(x + 2);
            const unsigned char* d = x + 4;
            if (d + size > xEnd) break;
            if (id == 0x0001) {
                const unsigned char* dEnd = d + size;
                // The zip64 field holds only the saturated values, so d advances only past those
                // taken. If just the offset is saturated, it is the first eight bytes.
                if (uncompressed == 0xFFFFFFFF && d + 8 <= dEnd) {
                    uncompressed = le64(d);
                    d += 8;
                }
                if (entry.compressedSize == 0xFFFFFFFF && d + 8 <= dEnd) {
                    entry.compressedSize = le64(d);
                    d += 8;
                }
                if (entry.localOffset == 0xFFFFFFFF && d + 8 <= dEnd) {
                    entry.localOffset = le64(d);
                    d += 8;
                }
            }
            x = d + size;
        }
        entry.uncompressedSize = uncompressed;
        // A field at its 32-bit maximum says its value sits in a zip64 field; without one, the archive
        // says nothing true about that entry.
        const std::string shown = "entry \"" + printableZipName(entry.name) + "\"";
        if (uncompressed == 0xFFFFFFFF || entry.compressedSize == 0xFFFFFFFF) {
            error = shown + " declares a size of 0xFFFFFFFF without the zip64 field that holds the real one";
            return false;
        }
        if (entry.localOffset == 0xFFFFFFFF) {
            error = shown + " declares an offset of 0xFFFFFFFF without the zip64 field that holds the real one";
            return false;
        }
        // Where the entry's data ends, from its local header.
        unsigned char local[30];
        if (entry.localOffset + 30 > cdOffset || !readAt(fd, entry.localOffset, local, 30) ||
            le32(local) != 0x04034b50) {
            error = shown + ": its local header is missing or damaged";
            return false;
        }
        // The local header's own name and extra lengths count here, as they can differ from the
        // directory's. With offset 0, name 7 and extra 11, data starts at 48; 100 compressed bytes
        // end at 148.
        const uint64_t dataStart = entry.localOffset + 30 + le16(local + 26) + le16(local + 28);
        if (dataStart > cdOffset || entry.compressedSize > cdOffset - dataStart) {
            error = shown + ": its data runs past the central directory";
            return false;
        }
        entry.dataEnd = dataStart + entry.compressedSize;
        entries.push_back(std::move(entry));
        pos += 46 + nameLen + extraLen + commentLen;
    }
    // Two entries of one name: which one a reader takes is anyone's guess.
    {
        // Names are compared as raw bytes, so two that differ only in case both pass.
        std::unordered_set<std::string> names;
        names.reserve(entries.size());
        for (const ZipDirectoryEntry& entry : entries) {
            if (!names.insert(entry.name).second) {
                error = "entry \"" + printableZipName(entry.name) + "\" is listed twice";
                return false;
            }
        }
    }
    // Entries that share their data (the overlapping-entry bomb) are refused.
    std::vector<const ZipDirectoryEntry*> byOffset;
    // These pointers stay valid because entries no longer grows.
    for (const ZipDirectoryEntry& entry : entries) byOffset.push_back(&entry);
    std::sort(byOffset.begin(), byOffset.end(),
              [](const ZipDirectoryEntry* a, const ZipDirectoryEntry* b) { return a->localOffset < b->localOffset; });
    // Once sorted, comparing neighbours is enough. Data ending at 148 may touch an entry starting
    // at 148, but not one at 147.
    for (size_t i = 1; i < byOffset.size(); ++i) {
        if (byOffset[i - 1]->dataEnd > byOffset[i]->localOffset) {
            error = "entries that overlap (a zip bomb)";
            return false;
        }
    }
    // Drops the preset message, which would otherwise remain after success.
    error.clear();
    return true;
}


} // namespace desktop
