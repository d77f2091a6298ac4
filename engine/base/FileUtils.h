// File utilities: the resource search paths, the writable directory and whole-file reads and writes.
//
// Search paths: every entry gets a trailing "/"; a relative entry is taken relative to the packaged
// resources root; the packaged root is searched last unless the list already holds it. A plain file
// name is looked up in the list in order, first match wins.
//
// The packaged root is served by the platform's packaged-files reader (PackagedFiles.h): a path
// under its root() is checked and read through the reader, every other path on the file system. The
// writable folder comes from the platform's source (WritableFolder.h) unless it is set outright.
#pragma once

#include "engine/base/PackagedFiles.h"
#include "engine/base/WritableFolder.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class FileUtils {
public:
    static FileUtils& getInstance();

    // The packaged resources root as a folder (the app's bundled files); a trailing "/" is added.
    // Installs the folder reader on it.
    void setDefaultResourceRootPath(const std::string& path);
    // Installs the platform's packaged-files reader; its root() becomes the packaged root. Null
    // goes back to the folder reader on "Resources/".
    void setPackagedFiles(std::unique_ptr<PackagedFiles> reader);
    const PackagedFiles& getPackagedFiles() const { return *_packaged; }
    // True when `path` lies under the packaged root (and so is read through the reader).
    bool isPackagedPath(const std::string& path) const;
    const std::string& getDefaultResourceRootPath() const { return _defaultRoot; }

    void setSearchPaths(const std::vector<std::string>& paths);
    const std::vector<std::string>& getSearchPaths() const { return _searchPaths; }

    // The first existing match of `filename` in the search paths; an absolute name that exists is
    // returned as it is. Empty when nothing matches.
    std::string fullPathForFilename(const std::string& filename) const;

    // The app's writable directory, always ending with "/"; created on first use.
    std::string getWritablePath() const;
    // Sets the folder outright (launcher option, tests); "" goes back to the source or the default.
    void setWritablePath(const std::string& path);
    // The platform's way to ask its host for the folder; asked once, on the next getWritablePath()
    // that has no folder set outright. Null drops it.
    void setWritableFolderSource(WritableFolderSource source);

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
    std::unique_ptr<PackagedFiles> _packaged;
    std::vector<std::string> _searchPaths;
    std::string _writablePath;
    WritableFolderSource _writableSource;
    mutable bool _writableAsked = false;
    mutable std::string _askedWritablePath; // the source's answer, once asked
    mutable std::mutex _writableMutex;
    mutable std::unordered_map<std::string, std::string> _lookupCache;
};

} // namespace engine
