// File utilities: the resource search paths, the writable directory and whole-file reads and writes.
//
// Search paths: every entry gets a trailing "/"; a relative entry is taken relative to the packaged
// resources root; the packaged root is searched last unless the list already holds it. A plain file
// name is looked up in the list in order, first match wins.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class FileUtils {
public:
    static FileUtils& getInstance();

    // The packaged resources root (the app's bundled files); a trailing "/" is added.
    void setDefaultResourceRootPath(const std::string& path);
    const std::string& getDefaultResourceRootPath() const { return _defaultRoot; }

    void setSearchPaths(const std::vector<std::string>& paths);
    const std::vector<std::string>& getSearchPaths() const { return _searchPaths; }

    // The first existing match of `filename` in the search paths; an absolute name that exists is
    // returned as it is. Empty when nothing matches.
    std::string fullPathForFilename(const std::string& filename) const;

    // The app's writable directory, always ending with "/"; created on first use.
    std::string getWritablePath() const;
    void setWritablePath(const std::string& path);

    bool isFileExist(const std::string& path) const;
    bool isDirectoryExist(const std::string& path) const;
    bool removeFile(const std::string& path);
    bool createDirectories(const std::string& path);

    // Whole-file reads. A name that is not absolute goes through the search paths.
    bool getDataFromFile(const std::string& filename, std::vector<uint8_t>& out) const;
    std::string getStringFromFile(const std::string& filename) const;

    // Writes under a temporary name in the same folder, syncs and renames over `path`, so a reader
    // sees either the old file or the complete new one. False (and no temporary left) on failure.
    static bool writeFileAtomically(const std::string& path, const void* data, size_t size);

    // Forgets cached lookups (files may have appeared, e.g. after unpacking).
    void purgeCachedEntries();

private:
    FileUtils();
    std::string normaliseEntry(const std::string& entry) const;

    std::string _defaultRoot;
    std::vector<std::string> _searchPaths;
    std::string _writablePath;
    mutable std::unordered_map<std::string, std::string> _lookupCache;
};

} // namespace engine
