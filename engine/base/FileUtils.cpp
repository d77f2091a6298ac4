/*
 * Finds, reads and writes files, sending each path either to the installed packaged-files reader
 * or to the POSIX file system. setPackagedFiles() fixes the root prefix that isPackagedPath()
 * tests; existence checks and reads branch on that test and hand the reader the name left after
 * the root. Lookups walk the search paths and cache their hits until the root or the list changes.
 * The writable folder is worked out on request: the one set outright, then the platform's answer,
 * then the environment.
 */
#include "engine/base/FileUtils.h"

#include "engine/base/Log.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace {

// An empty path stays empty instead of becoming "/", so callers can still use emptiness to mean
// that no folder is set.
std::string withSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

bool isAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

bool statRegular(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool readWholeFile(const std::string& path, std::vector<uint8_t>& out) {
    out.clear();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    // fread returns 0 both at the end of the file and on an error; ferror tells them apart and has
    // to be asked before the stream is closed.
    const bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok) out.clear();
    return ok;
}

// The desktop's packaged files: a folder, read with the file system.
class FolderPackagedFiles : public PackagedFiles {
public:
    explicit FolderPackagedFiles(std::string root) : _root(std::move(root)) {}
    const std::string& root() const override { return _root; }
    bool exists(const std::string& name) const override { return statRegular(_root + name); }
    bool read(const std::string& name, std::vector<uint8_t>& out) const override {
        return readWholeFile(_root + name, out);
    }

private:
    std::string _root;
};

std::string defaultWritablePath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return withSlash(xdg) + "tovanelle/";
    const char* home = std::getenv("HOME");
    if (home && *home) return withSlash(home) + ".local/share/tovanelle/";
    return "/tmp/tovanelle/";
}

} // namespace

std::unique_ptr<PackagedFiles> createFolderPackagedFiles(const std::string& folder) {
    // Kept absolute, so resolved paths never depend on being looked up a second time.
    std::string root = folder;
    if (!isAbsolute(root)) {
        char cwd[4096];
        if (::getcwd(cwd, sizeof cwd)) root = withSlash(cwd) + root;
    }
    return std::make_unique<FolderPackagedFiles>(withSlash(root));
}

FileUtils& FileUtils::getInstance() {
    static FileUtils instance;
    return instance;
}

FileUtils::FileUtils() { setDefaultResourceRootPath("Resources/"); }

void FileUtils::setDefaultResourceRootPath(const std::string& path) {
    setPackagedFiles(createFolderPackagedFiles(path));
}

// The search list is reset to the new root alone, so setSearchPaths() has to be called after this,
// not before.
void FileUtils::setPackagedFiles(std::unique_ptr<PackagedFiles> reader) {
    _packaged = reader ? std::move(reader) : createFolderPackagedFiles("Resources/");
    _defaultRoot = withSlash(_packaged->root());
    _searchPaths.assign(1, _defaultRoot);
    _lookupCache.clear();
}

bool FileUtils::isPackagedPath(const std::string& path) const {
    // The size test is strict so that the name left after the root is never empty; the root itself
    // is therefore not a packaged path.
    return path.size() > _defaultRoot.size() && path.compare(0, _defaultRoot.size(), _defaultRoot) == 0;
}

// An empty entry becomes the packaged root and "img" becomes the root followed by "img/", so
// setSearchPaths() can recognise the root by plain comparison.
std::string FileUtils::normaliseEntry(const std::string& entry) const {
    std::string full = isAbsolute(entry) ? entry : _defaultRoot + entry;
    return withSlash(full);
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    _searchPaths.clear();
    bool hasRoot = false;
    for (const std::string& entry : paths) {
        std::string full = normaliseEntry(entry);
        if (full == _defaultRoot) hasRoot = true;
        _searchPaths.push_back(full);
    }
    if (!hasRoot) _searchPaths.push_back(_defaultRoot);
    _lookupCache.clear();
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) return {};
    if (isAbsolute(filename)) return isFileExist(filename) ? filename : std::string();
    auto cached = _lookupCache.find(filename);
    if (cached != _lookupCache.end()) {
        // A hit is checked again because the file may have gone; a stale one is dropped and the
        // search runs afresh. A hit that still exists wins even if an earlier folder has since
        // gained the same name, until the cache is cleared.
        if (isFileExist(cached->second)) return cached->second;
        _lookupCache.erase(cached);
    }
    for (const std::string& dir : _searchPaths) {
        std::string candidate = dir + filename;
        if (isFileExist(candidate)) {
            _lookupCache.emplace(filename, candidate);
            return candidate;
        }
    }
    return {};
}

void FileUtils::purgeCachedEntries() { _lookupCache.clear(); }

std::string FileUtils::getWritablePath() const {
    std::string path = _writablePath;
    if (path.empty()) {
        std::lock_guard<std::mutex> lock(_writableMutex);
        if (!_writableAsked && _writableSource) {
            // Set before the call and left set when the answer is empty, so the default serves
            // from then on without asking again. The mutex is held during the call, so the source
            // must not call getWritablePath() itself.
            _writableAsked = true;
            _askedWritablePath = withSlash(_writableSource());
            if (_askedWritablePath.empty())
                log("the platform gave no writable folder; using %s", defaultWritablePath().c_str());
        }
        path = _askedWritablePath.empty() ? defaultWritablePath() : _askedWritablePath;
    }
    const_cast<FileUtils*>(this)->createDirectories(path);
    return path;
}

void FileUtils::setWritablePath(const std::string& path) { _writablePath = withSlash(path); }

void FileUtils::setWritableFolderSource(WritableFolderSource source) {
    std::lock_guard<std::mutex> lock(_writableMutex);
    _writableSource = std::move(source);
    _writableAsked = false;
    _askedWritablePath.clear();
}

bool FileUtils::isFileExist(const std::string& path) const {
    if (isPackagedPath(path)) return _packaged->exists(path.substr(_defaultRoot.size()));
    return statRegular(path);
}

bool FileUtils::isDirectoryExist(const std::string& path) const {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileUtils::removeFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

// Makes each parent in turn and accepts those already there. For "/a/b/" the calls are "/a",
// "/a/b" and "/a/b/"; searching from pos + 1 steps over the leading slash.
bool FileUtils::createDirectories(const std::string& path) {
    if (path.empty()) return false;
    std::string partial;
    size_t pos = 0;
    while (pos != std::string::npos) {
        pos = path.find('/', pos + 1);
        partial = path.substr(0, pos);
        if (partial.empty()) continue;
        if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    // mkdir reports EEXIST for a plain file of that name too, so the end result is checked.
    return isDirectoryExist(path);
}

bool FileUtils::getDataFromFile(const std::string& filename, std::vector<uint8_t>& out) const {
    out.clear();
    std::string path = isAbsolute(filename) ? filename : fullPathForFilename(filename);
    if (path.empty() && isFileExist(filename)) path = filename; // already a path relative to here
    if (path.empty()) return false;
    if (isPackagedPath(path)) return _packaged->read(path.substr(_defaultRoot.size()), out);
    return readWholeFile(path, out);
}

std::string FileUtils::getStringFromFile(const std::string& filename) const {
    std::vector<uint8_t> data;
    if (!getDataFromFile(filename, data)) return {};
    return std::string(data.begin(), data.end());
}

bool FileUtils::writeFileAtomically(const std::string& path, const void* data, size_t size) {
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    std::string tmpl = path + ".tmp-XXXXXX";
    // mkstemp fills in the X's in place, so it needs a writable, zero-terminated buffer, which
    // afterwards holds the real temporary name for rename and unlink.
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        log("cannot write %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    const char* p = static_cast<const char*>(data);
    size_t left = size;
    bool ok = true;
    while (left > 0) {
        const ssize_t w = ::write(fd, p, left);
        if (w < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        p += w;
        left -= static_cast<size_t>(w);
    }
    // The data is synced before the rename, since otherwise a crash could leave the final name on
    // an incomplete file. mkstemp creates the file for its owner alone, so the mode is widened
    // before the new name appears.
    if (ok && ::fsync(fd) != 0) ok = false;
    ::fchmod(fd, 0644);
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(name.data(), path.c_str()) != 0) ok = false;
    if (!ok) {
        log("cannot write %s: %s", path.c_str(), std::strerror(errno));
        ::unlink(name.data());
        return false;
    }
    // Syncing the folder makes the rename itself last through a crash. A failure here does not
    // change the result, as the new file is already in place.
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

} // namespace engine
