// A small reader of a zip archive's central directory, checked before libzip is given the archive:
// libzip turns a NUL in a stored name into a space and does not tell where an entry's data lies, so the
// raw names and data spans come from here. It reads only through pread() on the descriptor, at most
// the directory itself plus 30 bytes an entry, and refuses in the archive's own terms: a directory cut
// short or damaged, a multi-part archive, more than `maxEntries` entries, a name listed twice, a size
// or offset saturated at 0xFFFFFFFF without its zip64 field, a local header missing, data running past
// the directory, entries whose data overlap.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace desktop {

struct ZipDirectoryEntry {
    std::string name; // the stored bytes, NULs included
    uint64_t localOffset = 0;
    uint64_t compressedSize = 0;
    uint64_t uncompressedSize = 0;
    uint64_t dataEnd = 0; // where its data ends, from its local header
};

// The entries of the archive open on `fd` (`fileSize` bytes), in the directory's order. False with
// the reason in `error` when it is refused.
bool readZipDirectory(int fd, uint64_t fileSize, uint64_t maxEntries, std::vector<ZipDirectoryEntry>& entries,
                      std::string& error);

// An entry name fit for a message: printable ASCII kept, other bytes as \xNN.
std::string printableZipName(const std::string& name);

} // namespace desktop
