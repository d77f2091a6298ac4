#include "ResourceUnpacker.h"
#include "ResourceUnpackerDirectory.h"

#include "engine/base/FileUtils.h"

#include <zip.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <dirent.h>
#include <sched.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace desktop {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSetName = "Resources";
constexpr const char* kMarkerName = ".unpacked";
constexpr const char* kLockName = ".unpack.lock";
constexpr const char* kWorkPrefix = ".unpack-";
// An archive whose entries all sit under this folder is unpacked without it.
constexpr const char* kArchiveRoot = "Resources/";

using ZipEntry = ZipDirectoryEntry;


struct FdCloser {
    int fd = -1;
    ~FdCloser() {
        if (fd >= 0) ::close(fd);
    }
};

struct ArchiveCloser {
    zip_t* archive = nullptr;
    ~ArchiveCloser() {
        if (archive) zip_discard(archive);
    }
};

struct EntryCloser {
    zip_file_t* file = nullptr;
    ~EntryCloser() {
        if (file) zip_fclose(file);
    }
};

// The identity of an archive the marker records.
std::string markerFor(const struct stat& st) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "archive-size=%lld\narchive-mtime=%lld.%09ld\n", (long long)st.st_size,
                  (long long)st.st_mtim.tv_sec, (long)st.st_mtim.tv_nsec);
    return buf;
}

std::string readSmallFile(const std::string& path) {
    std::string out;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[512];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && out.size() < 4096) out.append(buf, n);
        std::fclose(f);
    }
    return out;
}

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// Creates the folders of `relative` (a checked name) below the work folder.
bool makeParents(int dirFd, const std::string& relative) {
    for (size_t slash = relative.find('/'); slash != std::string::npos; slash = relative.find('/', slash + 1)) {
        const std::string part = relative.substr(0, slash);
        if (::mkdirat(dirFd, part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return true;
}

void removeLeftovers(const std::string& cacheDir) {
    DIR* dir = ::opendir(cacheDir.c_str());
    if (!dir) return;
    std::vector<std::string> stale;
    while (dirent* d = ::readdir(dir))
        if (std::strncmp(d->d_name, kWorkPrefix, std::strlen(kWorkPrefix)) == 0) stale.push_back(d->d_name);
    ::closedir(dir);
    std::error_code ec;
    for (const std::string& name : stale) fs::remove_all(cacheDir + name, ec);
}

UnpackResult failure(std::string message) {
    UnpackResult result;
    result.status = UnpackResult::Status::Failed;
    result.message = std::move(message);
    return result;
}

std::string errnoText() { return std::strerror(errno); }

// Opens the archive for reading without waiting: a FIFO (or a device) would block a plain open()
// until someone writes to it. Returns why it cannot be read ("" when it can).
std::string openArchive(const std::string& path, FdCloser& fd, struct stat& st) {
    fd.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd.fd < 0) return errnoText();
    if (::fstat(fd.fd, &st) != 0) return errnoText();
    if (S_ISDIR(st.st_mode)) return "it is a folder";
    if (S_ISFIFO(st.st_mode)) return "it is a FIFO, not a regular file";
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    const int flags = ::fcntl(fd.fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd.fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return errnoText();
    return {};
}

// Takes the cache folder's lock, waiting while another process unpacks (a cancel stops the wait).
bool lockCache(const std::string& cacheDir, const std::atomic<bool>* cancel, FdCloser& lock, std::string& error) {
    lock.fd = ::open((cacheDir + kLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock.fd < 0) {
        error = "cannot lock the cache folder: " + errnoText();
        return false;
    }
    while (::flock(lock.fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            error = "cannot lock the cache folder: " + errnoText();
            return false;
        }
        if (cancel && cancel->load()) {
            error = "unpacking cancelled";
            return false;
        }
        ::usleep(20 * 1000);
    }
    return true;
}

// A complete set: the set's folder and its marker.
bool hasCompleteSet(const std::string& setDir, const std::string& markerPath) {
    std::error_code ec;
    return fs::is_directory(setDir, ec) && !readSmallFile(markerPath).empty();
}

// Threads for the files: one a core the process may use.
size_t extractionThreads() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    size_t cores = std::thread::hardware_concurrency();
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
        cores = size_t(CPU_COUNT(&allowed));
    return std::clamp<size_t>(cores, 1, 16);
}

// Another handle on the archive already opened and checked: the same file (not whatever its name
// points to now), with a file position of its own. Null when there is none to be had.
zip_t* reopenArchive(int checkedFd, const std::string& archivePath, const struct stat& checked,
                     const std::string& password) {
    const std::string viaProc = "/proc/self/fd/" + std::to_string(checkedFd);
    int fd = ::open(viaProc.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) fd = ::open(archivePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != checked.st_dev || st.st_ino != checked.st_ino ||
        st.st_size != checked.st_size || st.st_mtim.tv_sec != checked.st_mtim.tv_sec ||
        st.st_mtim.tv_nsec != checked.st_mtim.tv_nsec || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return nullptr;
    }
    int error = 0;
    zip_t* archive = zip_fdopen(fd, ZIP_RDONLY, &error);
    if (!archive) {
        ::close(fd);
        return nullptr;
    }
    zip_set_default_password(archive, password.c_str());
    return archive;
}

UnpackResult keptPrevious(const std::string& setDir, const std::string& why) {
    UnpackResult result;
    result.status = UnpackResult::Status::KeptPrevious;
    result.resourcesDir = setDir;
    result.message = why + "; the previous set in " + setDir + " stays in use";
    return result;
}

} // namespace

std::string refusalForEntryName(const std::string& raw) {
    if (raw.empty()) return "an empty name";
    if (raw.find('\0') != std::string::npos) return "a NUL in its name";
    if (raw.find('\\') != std::string::npos) return "a backslash in its name";
    if (raw[0] == '/') return "an absolute path";
    if (raw.size() >= 2 && raw[1] == ':' && ((raw[0] >= 'A' && raw[0] <= 'Z') || (raw[0] >= 'a' && raw[0] <= 'z')))
        return "a drive letter";
    // A folder entry ends with "/"; every other part must be a real name.
    const std::string body = raw.back() == '/' ? raw.substr(0, raw.size() - 1) : raw;
    size_t start = 0;
    while (true) {
        const size_t end = body.find('/', start);
        const std::string part = body.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part.empty()) return "an empty part in its path";
        if (part == "..") return "a \"..\" part in its path";
        if (part == ".") return "a \".\" part in its path";
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return {};
}

UnpackResult unpackResources(const std::string& archivePath, const std::string& cacheDirIn, const std::string& password,
                             const UnpackLimits& limits, const UnpackHooks& hooks) {
    if (cacheDirIn.empty()) return failure("no cache folder");
    const std::string cacheDir = cacheDirIn.back() == '/' ? cacheDirIn : cacheDirIn + "/";
    const std::string setDir = cacheDir + kSetName + "/";
    const std::string markerPath = cacheDir + kMarkerName;

    // The archive first: nothing is created or locked for one that cannot be read.
    FdCloser archiveFd;
    struct stat archiveStat {};
    const std::string unreadable = openArchive(archivePath, archiveFd, archiveStat);
    if (!unreadable.empty()) {
        // Looked at without the lock (another start may hold it for long): a set is replaced in one
        // exchange, or loses its marker first.
        const std::string why = "cannot read the resource archive " + archivePath + ": " + unreadable;
        return hasCompleteSet(setDir, markerPath) ? keptPrevious(setDir, why) : failure(why);
    }

    // A set that matches the archive is used as it is, before anything is created or locked: the
    // cache folder may be read-only. Looked at without the lock for the same reason as above; a set
    // being replaced has its old marker until it is whole.
    const std::string marker = markerFor(archiveStat);
    auto alreadyUnpacked = [&] {
        std::error_code ignored;
        if (!fs::is_directory(setDir, ignored)) return false;
        const std::string stored = readSmallFile(markerPath);
        return !stored.empty() && stored.compare(0, marker.size(), marker) == 0;
    };
    auto reportAlreadyUnpacked = [&] {
        UnpackResult result;
        result.status = UnpackResult::Status::AlreadyUnpacked;
        result.resourcesDir = setDir;
        result.message = "already unpacked into " + setDir;
        return result;
    };
    if (alreadyUnpacked()) return reportAlreadyUnpacked();

    // Whatever stops this archive from being unpacked falls back on a complete set already there.
    auto refuseEarly = [&](const std::string& why) {
        return hasCompleteSet(setDir, markerPath) ? keptPrevious(setDir, why) : failure(why);
    };
    std::error_code ec;
    fs::create_directories(cacheDir, ec);
    if (!fs::is_directory(cacheDir, ec)) return refuseEarly("cannot create the cache folder " + cacheDir);

    FdCloser lock;
    std::string lockError;
    if (!lockCache(cacheDir, hooks.cancel, lock, lockError))
        return hooks.cancel && hooks.cancel->load() ? failure(lockError) : refuseEarly(lockError);
    // Another start may have unpacked it while this one waited for the lock.
    if (alreadyUnpacked()) return reportAlreadyUnpacked();

    // A complete set from an earlier archive stays in use, marker and all, until a new complete set
    // replaces it: whatever goes wrong with this archive falls back on it.
    const bool previous = hasCompleteSet(setDir, markerPath);
    auto refuse = [&](const std::string& why) { return previous ? keptPrevious(setDir, why) : failure(why); };
    removeLeftovers(cacheDir);

    std::vector<ZipEntry> raw;
    std::string scanError;
    if (!readZipDirectory(archiveFd.fd, uint64_t(archiveStat.st_size), limits.maxEntries, raw, scanError))
        return refuse("refused the archive: " + scanError);
    for (size_t i = 0; i < raw.size(); ++i) {
        const std::string why = refusalForEntryName(raw[i].name);
        if (!why.empty()) return refuse("refused entry \"" + printableZipName(raw[i].name) + "\": " + why);
    }

    // libzip reads the file already opened and checked (a name could since point elsewhere).
    int zipError = 0;
    ArchiveCloser archive;
    const int zipFd = ::fcntl(archiveFd.fd, F_DUPFD_CLOEXEC, 0);
    if (zipFd < 0) return refuse("cannot read the resource archive " + archivePath + ": " + errnoText());
    archive.archive = zip_fdopen(zipFd, ZIP_RDONLY | ZIP_CHECKCONS, &zipError);
    if (!archive.archive) {
        ::close(zipFd);
        zip_error_t error;
        zip_error_init_with_code(&error, zipError);
        std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        return refuse("cannot open the archive: " + text);
    }
    zip_set_default_password(archive.archive, password.c_str());
    const zip_int64_t count = zip_get_num_entries(archive.archive, 0);
    if (count < 0 || uint64_t(count) != raw.size()) return refuse("refused the archive: inconsistent entry count");

    // First pass: every entry's kind and declared size, before anything is written.
    bool allUnderRoot = count > 0;
    uint64_t declaredTotal = 0;
    std::vector<std::string> fileNames;
    std::vector<zip_uint64_t> sizes(size_t(count), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const std::string& name = raw[size_t(i)].name;
        zip_stat_t st;
        zip_stat_init(&st);
        const char* libName = zip_get_name(archive.archive, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        if (zip_stat_index(archive.archive, zip_uint64_t(i), ZIP_FL_ENC_RAW, &st) != 0 || !libName || name != libName ||
            !(st.valid & ZIP_STAT_SIZE) || st.size != raw[size_t(i)].uncompressedSize)
            return refuse("refused entry \"" + printableZipName(name) + "\": inconsistent with the central directory");
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(archive.archive, zip_uint64_t(i), 0, &opsys, &attributes) == 0 &&
            opsys == ZIP_OPSYS_UNIX) {
            const mode_t type = mode_t(attributes >> 16) & S_IFMT;
            if (type == S_IFLNK) return refuse("refused entry \"" + printableZipName(name) + "\": a symbolic link");
            if (type != 0 && type != S_IFREG && type != S_IFDIR)
                return refuse("refused entry \"" + printableZipName(name) + "\": not a regular file");
        }
        const bool isDir = name.back() == '/';
        if (isDir && st.size != 0)
            return refuse("refused entry \"" + printableZipName(name) + "\": a folder with data");
        sizes[size_t(i)] = st.size;
        if (st.size > limits.maxTotalBytes - std::min(declaredTotal, limits.maxTotalBytes))
            return refuse("refused the archive: it would inflate past " + std::to_string(limits.maxTotalBytes) +
                          " bytes");
        declaredTotal += st.size;
        if (name.compare(0, std::strlen(kArchiveRoot), kArchiveRoot) != 0) allUnderRoot = false;
        if (isDir) continue;
        // Refused before libzip is asked to open it (libzip 1.7.3 leaks when it refuses one itself).
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE &&
            !zip_encryption_method_supported(st.encryption_method, 0))
            return refuse("refused entry \"" + printableZipName(name) + "\": an encryption method that cannot be read");
        // The game's archive encrypts every file with AES; libzip checks the password on opening.
        const bool aes = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) &&
                         (st.encryption_method == ZIP_EM_AES_128 || st.encryption_method == ZIP_EM_AES_192 ||
                          st.encryption_method == ZIP_EM_AES_256);
        if (limits.requireEncryption && !aes)
            return refuse("refused the archive: entry \"" + printableZipName(name) + "\" is " +
                          (st.encryption_method == ZIP_EM_NONE ? "not encrypted" : "not AES-encrypted") +
                          " (not the game's archive)");
        fileNames.push_back(name);
    }
    if (fileNames.empty()) return refuse("refused the archive: it holds no files");
    if (!limits.requiredFiles.empty()) {
        std::vector<std::string> inSet = fileNames;
        if (allUnderRoot)
            for (std::string& name : inSet) name.erase(0, std::strlen(kArchiveRoot));
        std::sort(inSet.begin(), inSet.end());
        std::vector<std::string> missing;
        for (const std::string& name : limits.requiredFiles)
            if (!std::binary_search(inSet.begin(), inSet.end(), name)) missing.push_back(name);
        if (!missing.empty()) {
            std::string shown;
            for (size_t k = 0; k < missing.size() && k < 3; ++k)
                shown += (k ? ", \"" : "\"") + printableZipName(missing[k]) + "\"";
            if (missing.size() > 3) shown += ", ...";
            return refuse("refused the archive: it lacks " + std::to_string(missing.size()) + " of the game's " +
                          std::to_string(limits.requiredFiles.size()) + " files (" + shown + ")");
        }
    }

    // Second pass: extract into a fresh work folder.
    std::string workTemplate = cacheDir + kWorkPrefix + "XXXXXX";
    if (!::mkdtemp(workTemplate.data())) return refuse("cannot create a work folder: " + errnoText());
    const std::string workDir = workTemplate + "/";
    struct WorkGuard {
        std::string path;
        bool keep = false;
        ~WorkGuard() {
            std::error_code ignored;
            if (!keep) fs::remove_all(path, ignored);
        }
    } guard{workTemplate};
    FdCloser workFd;
    workFd.fd = ::open(workTemplate.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (workFd.fd < 0) return refuse("cannot open the work folder");

    // The folders first, in the archive's order; then the files, on as many threads as the process has
    // cores, each with a handle on the archive of its own: most of the time goes to each entry's AES
    // key derivation, which entries do not share.
    std::vector<size_t> files;
    for (zip_int64_t i = 0; i < count; ++i) {
        std::string name = raw[size_t(i)].name;
        if (allUnderRoot) name.erase(0, std::strlen(kArchiveRoot));
        if (name.empty()) continue; // the root folder itself
        const std::string shown = printableZipName(raw[size_t(i)].name);
        if (!makeParents(workFd.fd, name)) return refuse("cannot create the folders of \"" + shown + "\"");
        if (name.back() == '/') {
            if (::mkdirat(workFd.fd, name.substr(0, name.size() - 1).c_str(), 0755) != 0 && errno != EEXIST)
                return refuse("cannot create the folder \"" + shown + "\"");
            continue;
        }
        files.push_back(size_t(i));
    }
    // The largest first, so that the last entry to end is a small one.
    std::stable_sort(files.begin(), files.end(), [&](size_t a, size_t b) { return sizes[a] > sizes[b]; });

    struct Extraction {
        std::atomic<size_t> next{0};
        std::atomic<bool> stop{false};
        std::atomic<uint64_t> inflated{0};
        std::mutex mutex; // the rest
        size_t failedEntry = SIZE_MAX;
        UnpackResult failed;
        size_t files = 0;
        uint64_t bytes = 0;
    } run;
    // The first entry (in the archive's order) that went wrong is the one reported.
    auto fail = [&](size_t entry, UnpackResult why) {
        std::lock_guard<std::mutex> runLock(run.mutex);
        if (entry < run.failedEntry) {
            run.failedEntry = entry;
            run.failed = std::move(why);
        }
        run.stop = true;
    };
    auto extract = [&](zip_t* handle) {
        std::vector<char> buffer(1 << 16);
        for (size_t k; !run.stop && (k = run.next.fetch_add(1)) < files.size();) {
            const size_t i = files[k];
            std::string name = raw[i].name;
            if (allUnderRoot) name.erase(0, std::strlen(kArchiveRoot));
            const std::string shown = printableZipName(raw[i].name);
            EntryCloser entry;
            entry.file = zip_fopen_index(handle, zip_uint64_t(i), 0);
            if (!entry.file) return fail(i, refuse("cannot read entry \"" + shown + "\": " + zip_strerror(handle)));
            FdCloser out;
            out.fd = ::openat(workFd.fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            if (out.fd < 0)
                return fail(i, refuse("cannot write \"" + shown + "\": " + errnoText() +
                                      (errno == EEXIST ? " (the archive holds it twice)" : "")));
            uint64_t written = 0;
            while (true) {
                if (hooks.cancel && hooks.cancel->load()) return fail(0, failure("unpacking cancelled"));
                if (run.stop) return;
                const zip_int64_t n = zip_fread(entry.file, buffer.data(), buffer.size());
                if (n < 0)
                    return fail(i, refuse("entry \"" + shown + "\" is damaged: " + zip_file_strerror(entry.file)));
                if (n == 0) break;
                written += uint64_t(n);
                if (written > sizes[i])
                    return fail(i, refuse("entry \"" + shown + "\" inflates past its declared size"));
                if (run.inflated.fetch_add(uint64_t(n)) + uint64_t(n) > limits.maxTotalBytes)
                    return fail(i, refuse("refused the archive: too many bytes inflated"));
                if (!writeAll(out.fd, buffer.data(), size_t(n)))
                    return fail(i, refuse("cannot write \"" + shown + "\": " + errnoText()));
            }
            if (written != sizes[i])
                return fail(i, refuse("entry \"" + shown + "\" is shorter than its declared size"));
            const int closed = zip_fclose(entry.file);
            entry.file = nullptr;
            if (closed != 0) return fail(i, refuse("entry \"" + shown + "\" is damaged"));
            const int closedOut = ::close(out.fd);
            out.fd = -1;
            if (closedOut != 0) return fail(i, refuse("cannot write \"" + shown + "\": " + errnoText()));
            std::lock_guard<std::mutex> runLock(run.mutex);
            ++run.files;
            run.bytes += written;
            if (hooks.afterFile) hooks.afterFile(run.files);
        }
    };
    std::vector<std::unique_ptr<ArchiveCloser>> handles;
    std::vector<std::thread> workers;
    const size_t threads = std::min(files.size(), extractionThreads());
    for (size_t t = 1; t < threads; ++t) {
        auto handle = std::make_unique<ArchiveCloser>();
        handle->archive = reopenArchive(archiveFd.fd, archivePath, archiveStat, password);
        if (!handle->archive) break; // fewer threads, then
        zip_t* za = handle->archive;
        handles.push_back(std::move(handle));
        try {
            workers.emplace_back([&extract, za] { extract(za); });
        } catch (const std::system_error&) {
            break;
        }
    }
    extract(archive.archive);
    for (std::thread& worker : workers) worker.join();
    if (run.stop) return std::move(run.failed);
    UnpackResult result;
    result.files = run.files;
    result.bytes = run.bytes;
    if (result.bytes != declaredTotal) return refuse("the unpacked set is incomplete");

    // The set is complete: make it durable, then swap it in with one rename.
    if (::syncfs(workFd.fd) != 0) return refuse("cannot flush the unpacked set: " + errnoText());
    const std::string setPath = cacheDir + kSetName;
    if (::renameat2(AT_FDCWD, workTemplate.c_str(), AT_FDCWD, setPath.c_str(), RENAME_EXCHANGE) != 0) {
        // No old set to exchange with (or a file system without exchange): move it into place. The
        // old set is not complete while it goes, so its marker goes first.
        if (fs::exists(fs::symlink_status(setPath, ec))) {
            ::unlink(markerPath.c_str());
            fs::remove_all(setPath, ec);
        }
        if (::rename(workTemplate.c_str(), setPath.c_str()) != 0)
            return failure("cannot move the unpacked set into place: " + errnoText());
    }
    // The work path now holds the old set (after an exchange) or nothing: the guard removes it.
    {
        FdCloser cacheFd;
        cacheFd.fd = ::open(cacheDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (cacheFd.fd >= 0) ::fsync(cacheFd.fd);
    }
    const std::string stamp = marker + "files=" + std::to_string(result.files) +
                              "\nbytes=" + std::to_string(result.bytes) + "\n";
    result.status = UnpackResult::Status::Unpacked;
    result.resourcesDir = setDir;
    result.message = "unpacked " + std::to_string(result.files) + " files (" + std::to_string(result.bytes) +
                     " bytes) into " + setDir;
    // The new set is in place and complete; without its marker the next start unpacks it again.
    if (!engine::FileUtils::writeFileAtomically(markerPath, stamp.data(), stamp.size()))
        result.message += " (the marker " + markerPath + " could not be written: it is unpacked again next time)";
    return result;
}

const std::vector<std::string>& shippedResourceFiles() {
    // The build writes the list (assets/CMakeLists.txt) as one quoted name a line.
    static const std::vector<std::string> files = {
#include "ShippedResources.inc"
    };
    return files;
}

} // namespace desktop
