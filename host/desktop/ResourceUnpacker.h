// Unpacks the game's resource archive (a zip, AES-encrypted under the archive password) into the
// host's cache folder, as one complete set or not at all.
//
// Layout of the cache folder:
//   Resources/      the unpacked set the game searches (present only when complete)
//   .unpacked       marker naming the archive (size and modification time) the set came from;
//                   written last, so a set without it is unpacked again on the next start, and one
//                   naming another archive is replaced by that archive's set
//   .unpack-XXXXXX/ a set being extracted (a left-over one is removed by the next unpack)
//   .unpack.lock    serialises two game processes unpacking at once
//
// The archive is opened (without waiting: a FIFO or a device is refused, not read) before anything is
// created or locked, and a set whose marker names this very archive is used as it is, also before
// anything is created or locked (a read-only cache folder holding it starts the game). An archive that
// is refused or fails half-way, or a cache folder that cannot be locked, leaves the previous complete
// set, marker and all, in use; only when there is none does the unpack fail.
//
// Every entry is checked before anything is written (ResourceUnpackerDirectory.h reads the central
// directory, with refusals in the archive's own terms): its stored name must be a plain relative path
// (no absolute path, ".." or "." part, backslash, drive letter, NUL or empty part), it must be a
// regular file or folder (a symbolic link is refused), listed once, entries must not share their data, and the
// bytes actually inflated are capped per entry at its declared size and in total. libzip checks each
// entry's CRC (or its AES authentication code) as it is read to the end. The archive must be the
// game's own: every file AES-encrypted (under the password, which libzip checks), at least one file,
// and every file the game needs.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace desktop {

struct UnpackLimits {
    uint64_t maxTotalBytes = 1ull << 30; // bytes inflated for the whole archive
    uint64_t maxEntries = 100000;
    // Files the set must hold (names inside the set, e.g. "btn.png"); an archive without one of them
    // is refused. The launcher asks for the build's list, shippedResourceFiles().
    std::vector<std::string> requiredFiles;
    // Off only in tests of the checks behind this one (sizes, CRCs), on plain hand-made archives.
    bool requireEncryption = true;
};

struct UnpackHooks {
    // Called after each file of the set has been written (tests stop the process here).
    std::function<void(size_t filesWritten)> afterFile;
    // Set from another thread to give up; the partial set is removed.
    const std::atomic<bool>* cancel = nullptr;
};

struct UnpackResult {
    // KeptPrevious: the archive was refused or could not be unpacked, and the previous complete set
    // stays in use (the message says why).
    enum class Status { Unpacked, AlreadyUnpacked, KeptPrevious, Failed };
    Status status = Status::Failed;
    std::string message;      // what was done, or why nothing was (never holds the password)
    std::string resourcesDir; // the set's folder, ending with "/"
    size_t files = 0;
    uint64_t bytes = 0;
    bool ok() const { return status != Status::Failed; } // a complete set is in place
    bool refused() const { return status == Status::KeptPrevious || status == Status::Failed; }
};

// Unpacks `archivePath` into `cacheDir` (created if needed). Safe to call again after any failure or
// after the process was killed half-way.
UnpackResult unpackResources(const std::string& archivePath, const std::string& cacheDir, const std::string& password,
                             const UnpackLimits& limits = UnpackLimits(), const UnpackHooks& hooks = UnpackHooks());

// Why a stored entry name is refused ("" when it is a safe relative path). The name is the raw bytes
// of the archive's central directory, NULs included.
std::string refusalForEntryName(const std::string& rawName);

// The files of the shipped archive (every file of Resources/ but the splash's own), as the build
// listed them; empty in a build without the game's resources.
const std::vector<std::string>& shippedResourceFiles();

} // namespace desktop
