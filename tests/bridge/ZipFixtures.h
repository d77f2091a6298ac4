// Archives for the unpacker tests: real AES-256 archives written with libzip, and hand-made zips for
// the hostile cases libzip would never write (NULs in names, lying sizes and CRCs, shared data).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zipfix {

// name -> contents; names ending with "/" are folders.
using Files = std::map<std::string, std::string>;

// Writes an archive of `files`, each entry deflated and AES-256 encrypted under `password` (no
// encryption when the password is empty). The entries named in `otherMethods` get that encryption
// method instead (ZIP_EM_NONE, ZIP_EM_TRAD_PKWARE, ...). False on failure.
bool writeAesArchive(const std::string& path, const Files& files, const std::string& password,
                     const std::map<std::string, uint16_t>& otherMethods = {});

struct RawEntry {
    std::string name; // raw bytes, NULs allowed
    std::string data; // uncompressed contents
    bool deflate = false;
    int64_t declaredSize = -1; // -1: the real size
    uint32_t crcXor = 0;       // flips bits of the stored CRC
    uint32_t unixMode = 0100644;
    int shareDataOf = -1; // >= 0: point at that earlier entry's local header (overlap)
    uint16_t flags = 0;   // general purpose bits (0x41: strong encryption, which libzip cannot read)
};

// A plain (unencrypted) zip with these entries, central directory included.
std::string buildRawZip(const std::vector<RawEntry>& entries);

// The overlapping-entry bomb: one deflated kernel of `kernelBytes` zeros that `count` central
// directory entries all point at.
std::string buildOverlapBomb(int count, size_t kernelBytes);

bool writeFile(const std::string& path, const std::string& data);
std::string readFile(const std::string& path);
// Every file below `dir` as relative path -> contents (folders end with "/").
Files listTree(const std::string& dir);

} // namespace zipfix
