// Unpacks the game's resource archive (a zip, AES-encrypted under the archive password) into the
// host's cache folder, as one complete set or not at all.
//
// Layout of the cache folder:
//   Resources/      the unpacked set the game searches (present only when complete)
//   .unpacked       marker naming the archive (size and modification time) the set came from;
//                   written last, so a set without it is unpacked again on the next start
//   .unpack-XXXXXX/ a set being extracted (a left-over one is removed by the next unpack)
//   .unpack.lock    serialises two game processes unpacking at once
//
// Every entry is checked before anything is written: its stored name must be a plain relative path
// (no absolute path, ".." or "." part, backslash, drive letter, NUL or empty part), it must be a
// regular file or folder (a symbolic link is refused), entries must not share their data, and the
// bytes actually inflated are capped per entry at its declared size and in total. libzip checks each
// entry's CRC (or its AES authentication code) as it is read to the end.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace desktop {

struct UnpackLimits {
    uint64_t maxTotalBytes = 1ull << 30; // bytes inflated for the whole archive
    uint64_t maxEntries = 100000;
};

struct UnpackHooks {
    // Called after each file of the set has been written (tests stop the process here).
    std::function<void(size_t filesWritten)> afterFile;
    // Set from another thread to give up; the partial set is removed.
    const std::atomic<bool>* cancel = nullptr;
};

struct UnpackResult {
    enum class Status { Unpacked, AlreadyUnpacked, Failed };
    Status status = Status::Failed;
    std::string message;      // what was done, or why nothing was (never holds the password)
    std::string resourcesDir; // the set's folder, ending with "/"
    size_t files = 0;
    uint64_t bytes = 0;
    bool ok() const { return status != Status::Failed; }
};

// Unpacks `archivePath` into `cacheDir` (created if needed). Safe to call again after any failure or
// after the process was killed half-way.
UnpackResult unpackResources(const std::string& archivePath, const std::string& cacheDir,
                             const std::string& password, const UnpackLimits& limits = UnpackLimits(),
                             const UnpackHooks& hooks = UnpackHooks());

// Why a stored entry name is refused ("" when it is a safe relative path). The name is the raw bytes
// of the archive's central directory, NULs included.
std::string refusalForEntryName(const std::string& rawName);

} // namespace desktop
