/*
 * Handles the desktop host's dealings with the Linux system: finding per-user folders, starting
 * other programs and saving pictures. The cache and pictures folders fall back on homeDir and come
 * out empty when no absolute path is known; copyPictureInto answers an empty folder with failure.
 * Programs start through posix_spawnp, and are either reaped by a background thread or read to the
 * end through a pipe. A picture is written to a temporary file first and gets its final name once
 * its data is flushed.
 */
#include "DesktopSystem.h"

#include "StoreLinks.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace desktop {
namespace {

namespace fs = std::filesystem;

bool isAbsolute(const char* path) { return path && path[0] == '/'; }

// "/home/a//" becomes "/home/a", while "/" stays as it is, so an absolute path remains absolute.
std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The pointers refer to the strings in `argv`, which must outlive the result and stay unchanged.
// The closing null is what the spawn call needs to find the end.
std::vector<char*> argvOf(const std::vector<std::string>& argv) {
    std::vector<char*> out;
    for (const std::string& arg : argv) out.push_back(const_cast<char*>(arg.c_str()));
    out.push_back(nullptr);
    return out;
}

// One write may take only part of the data, so the loop moves on by what was accepted. A result of
// 0 counts as failure, which keeps it from spinning.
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

} // namespace

std::string homeDir() {
    if (isAbsolute(std::getenv("HOME"))) return withoutTrailingSlash(std::getenv("HOME"));
    struct passwd pw;
    struct passwd* found = nullptr;
    char buf[4096];
    if (::getpwuid_r(::getuid(), &pw, buf, sizeof buf, &found) == 0 && found && isAbsolute(found->pw_dir))
        return withoutTrailingSlash(found->pw_dir);
    return {};
}

std::string userCacheDir() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (isAbsolute(xdg)) return withoutTrailingSlash(xdg) + "/tovanelle";
    const std::string home = homeDir();
    return home.empty() ? std::string() : home + "/.cache/tovanelle";
}

std::string userPicturesDir() {
    const std::string home = homeDir();
    std::string out;
    if (runForOutput({"xdg-user-dir", "PICTURES"}, out)) {
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
        out = withoutTrailingSlash(out);
        // Both paths have lost their trailing slashes, so "/home/a/" from the tool still equals a
        // home of "/home/a" and is passed over for ~/Pictures.
        if (isAbsolute(out.c_str()) && out != home && out.find('\n') == std::string::npos) return out;
    }
    return home.empty() ? std::string() : home + "/Pictures";
}

std::string executableDir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return "./";
    return exe.parent_path().string() + "/";
}

bool spawnDetached(const std::vector<std::string>& argv, std::function<void(int status)> failed) {
    if (argv.empty()) return false;
    std::vector<char*> args = argvOf(argv);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    const int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    // Waiting here keeps the child from staying a zombie. `failed` gets the raw waitpid status,
    // not the exit code: an exit code of 1 arrives as 256.
    std::thread([pid, failed = std::move(failed)] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        if (failed && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) failed(status);
    }).detach();
    return true;
}

bool runForOutput(const std::vector<std::string>& argv, std::string& output) {
    output.clear();
    if (argv.empty()) return false;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    std::vector<char*> args = argvOf(argv);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicate on standard output loses the close-on-exec flag, so it survives into the
    // program while both original pipe ends close there.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    const int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return false;
    }
    char buf[1024];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) != 0) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        // Past the 64 KiB limit the output is read but dropped, because a full pipe would block
        // the child and waitpid would then hang.
        if (output.size() < 65536) output.append(buf, size_t(n));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string desktopLinkFor(const std::string& link) { return browserLinkFor(link); }

std::string copyPictureInto(const std::string& source, const std::string& folderIn, std::time_t when) {
    if (folderIn.empty()) return {};
    const std::string folder = withoutTrailingSlash(folderIn);
    std::error_code ec;
    fs::create_directories(folder, ec);

    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return {};
    // The temporary file sits in the target folder because neither a hard link nor a rename can
    // cross file systems.
    std::string temp = folder + "/.Tovanelle-XXXXXX";
    const int out = ::mkostemp(temp.data(), O_CLOEXEC);
    if (out < 0) {
        ::close(in);
        return {};
    }
    bool ok = true;
    char buf[1 << 16];
    while (ok) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        ok = writeAll(out, buf, size_t(n));
    }
    ::close(in);
    // mkostemp creates the file readable by its owner alone, so the mode is widened here. The
    // flush comes before the final name exists.
    ok = ok && ::fchmod(out, 0644) == 0 && ::fsync(out) == 0;
    // The close comes first in the expression so that it also runs after an earlier failure.
    ok = ::close(out) == 0 && ok;
    std::string result;
    if (ok) {
        struct tm local;
        ::localtime_r(&when, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
        // A hard link never replaces an existing name, so a picture already there is never overwritten.
        for (int n = 1; n < 1000 && result.empty(); ++n) {
            // With n = 1 the name ends in "-140709.jpg" for 14:07:09, with n = 2 in
            // "-140709-2.jpg". If linking fails for a reason other than a taken name, a rename
            // that refuses to replace is tried instead.
            const std::string name = folder + "/Tovanelle-" + stamp +
                                     (n == 1 ? std::string() : "-" + std::to_string(n)) + ".jpg";
            if (::link(temp.c_str(), name.c_str()) == 0 ||
                (errno != EEXIST && ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0))
                result = name;
            else if (errno != EEXIST) break;
        }
    }
    ::unlink(temp.c_str());
    return result;
}

} // namespace desktop
