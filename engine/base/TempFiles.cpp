/*
 * Recognises the left-over temporaries of atomic writes by their names and sweeps old ones out of
 * a folder. The sweep gathers the names that pass the caller's test, a file type check and an age
 * check, then deletes them through the same open directory handle.
 */
#include "engine/base/TempFiles.h"

#include "engine/base/Log.h"

#include <cctype>
#include <cstring>
#include <ctime>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

bool isTempName(const std::string& name, const std::string& prefix) {
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) return false;
    for (size_t i = prefix.size(); i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

std::string atomicWriteTarget(const std::string& name) {
    // The fixed tail is 11 characters: "my_image.jpg.tmp-Ab3dE9" has 23, so tag is 12 and the
    // target is the first 12. A bare ".tmp-Ab3dE9" gives tag 0 and so no target.
    const size_t tag = name.size() >= 11 ? name.size() - 11 : std::string::npos; // ".tmp-" + 6
    if (tag == std::string::npos || tag == 0) return {};
    const std::string target = name.substr(0, tag);
    return isTempName(name, target + ".tmp-") ? target : std::string();
}

int removeStaleTempFiles(const std::string& dir, const std::function<bool(const std::string& name)>& ours,
                         double olderThanSeconds) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return 0;
    // This descriptor belongs to d, so closedir has to wait until the last unlinkat.
    const int dirFd = ::dirfd(d);
    // Names are collected first because POSIX leaves open what readdir returns for entries deleted
    // during the walk.
    std::vector<std::string> stale;
    const std::time_t now = std::time(nullptr);
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (!ours(name)) continue;
        struct stat st;
        // A link is examined as itself, not as what it points to, so it fails the regular file
        // test. A file that vanished since readdir is skipped too.
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        if (std::difftime(now, st.st_mtime) > olderThanSeconds) stale.push_back(name);
    }
    int removed = 0;
    for (const std::string& name : stale) {
        if (::unlinkat(dirFd, name.c_str(), 0) == 0) {
            ++removed;
            const char* slash = !dir.empty() && dir.back() == '/' ? "" : "/";
            log("removed the left-over temporary file %s%s%s", dir.c_str(), slash, name.c_str());
        }
    }
    ::closedir(d);
    return removed;
}

} // namespace engine
