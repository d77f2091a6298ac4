// The app's packaged files: the read-only resources shipped inside the app, which the file utilities
// search last. Each platform fills this contract with its own reader: a folder on the desktop (the
// default), the app package's assets on Android (through the host's asset reader), the preloaded
// bundle on the web. The game never sees a reader; it names files and the search paths find them.
//
// Names are relative to the package's root, '/'-separated, without a leading '/'. A reader may be
// called from any thread (decode threads read pictures), so an implementation keeps no unguarded
// state.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class PackagedFiles {
public:
    virtual ~PackagedFiles() = default;

    // The path prefix under which packaged files appear in full paths, ending with "/" (a real folder
    // on the desktop; a prefix no real file has elsewhere). fullPathForFilename() answers
    // root() + name for a file found here, and the file utilities send any path under it back here.
    virtual const std::string& root() const = 0;
    // True when `name` is a regular file of the package.
    virtual bool exists(const std::string& name) const = 0;
    // The whole file; false (and `out` empty) when it is missing or cannot be read.
    virtual bool read(const std::string& name, std::vector<uint8_t>& out) const = 0;
};

// Packaged files kept in a folder (desktop, tests): `folder` made absolute against the working
// directory and given a trailing "/".
std::unique_ptr<PackagedFiles> createFolderPackagedFiles(const std::string& folder);

} // namespace engine
