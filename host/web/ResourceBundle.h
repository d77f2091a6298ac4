// The browser's resource bundle: the files the desktop's archive holds, as one uncompressed ustar file
// ("resources.tar") that the page downloads when the splash asks for its resources. This unpacks it
// into the cache folder of the game's file system. Plain C++ (no browser): the native tests feed it
// hostile bundles.
//
// Every entry is checked before anything is written: a regular file or a folder, its header's checksum
// right, its name a relative path of plain parts (no "..", ".", empty part, backslash or absolute
// path), its data inside the bundle; links, devices and anything else refuse the whole bundle. Then each
// file is written under a temporary name and renamed into place, so no half-written file is ever seen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace web {

struct BundleLimits {
    size_t maxEntries = 4096;
    uint64_t maxTotalBytes = uint64_t(256) << 20;
};

struct BundleResult {
    bool ok = false;
    size_t files = 0;
    uint64_t bytes = 0;
    std::string message; // what was done, or why nothing was
};

// Unpacks `data` into `folder` (created if needed; a trailing "/" is optional).
BundleResult unpackBundle(const uint8_t* data, size_t size, const std::string& folder,
                          const BundleLimits& limits = BundleLimits());

} // namespace web
