// The desktop launcher: sets up the desktop host and starts the game, or, with --unpack-only, just
// unpacks the resource archive into the cache folder and says what happened.
#include "DesktopHost.h"
#include "DesktopSystem.h"

#include "engine/base/FileUtils.h"
#include "engine/base/Settings.h"

#if __has_include("shell/GameApp.h")
#include "engine/platform/Platform.h"
#include "shell/GameApp.h"
#define TOVANELLE_HAS_GAME 1
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#ifndef TOVANELLE_ARCHIVE_PASSWORD
#error "TOVANELLE_ARCHIVE_PASSWORD must be defined by the build"
#endif
#ifndef TOVANELLE_PACKAGE_RELDIR
#define TOVANELLE_PACKAGE_RELDIR "package/"
#endif

namespace {

struct Options {
    std::string cacheDir;
    std::string archive;
    std::string writableDir;
    bool unpackOnly = false;
};

void printUsage(FILE* out) {
    std::fprintf(out,
                 "Usage: tovanelle [--cache DIR] [--archive FILE] [--writable DIR] [--unpack-only]\n"
                 "  --cache DIR     the cache folder the resources are unpacked into\n"
                 "                  (default: $XDG_CACHE_HOME/tovanelle or ~/.cache/tovanelle)\n"
                 "  --archive FILE  the resource archive to unpack instead of the shipped one\n"
                 "  --writable DIR  the folder for saved pictures and settings\n"
                 "  --unpack-only   unpack the archive, say what was done and exit\n"
                 "The archive password is the setting \"ArchivePassword\" (or the environment variable\n"
                 "TOVANELLE_ARCHIVE_PASSWORD); its default matches the shipped archive.\n");
}

// Returns 0 to go on, or the exit code.
int parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                std::fprintf(stderr, "tovanelle: %s needs a value\n", arg.c_str());
                return false;
            }
            out = argv[++i];
            return true;
        };
        if (arg == "--cache") {
            if (!value(options.cacheDir)) return 2;
        } else if (arg == "--archive") {
            if (!value(options.archive)) return 2;
        } else if (arg == "--writable") {
            if (!value(options.writableDir)) return 2;
        } else if (arg == "--unpack-only") {
            options.unpackOnly = true;
        } else if (arg == "--help" || arg == "-h") {
            printUsage(stdout);
            return -1;
        } else {
            std::fprintf(stderr, "tovanelle: unknown option %s\n", arg.c_str());
            printUsage(stderr);
            return 2;
        }
    }
    return 0;
}

std::string absolute(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::absolute(path, ec);
    return ec ? path : p.lexically_normal().string();
}

// The packaged root next to the executable: the build's package/ folder (holding resources.zip).
std::string findPackageDir() {
    const std::string exe = desktop::executableDir();
    const char* candidates[] = {TOVANELLE_PACKAGE_RELDIR, "package/", "../package/", "../share/tovanelle/"};
    for (const char* candidate : candidates) {
        const std::string dir = absolute(exe + candidate);
        if (std::filesystem::exists(dir + "/resources.zip")) return dir + "/";
    }
    return {};
}

std::string archivePassword() {
    if (const char* env = std::getenv("TOVANELLE_ARCHIVE_PASSWORD"); env && *env) return env;
    return engine::Settings::getInstance().getStringForKey("ArchivePassword", TOVANELLE_ARCHIVE_PASSWORD);
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (const int rc = parse(argc, argv, options); rc != 0) return rc < 0 ? 0 : rc;

    const std::string packageDir = findPackageDir();
    desktop::DesktopHostConfig config;
    config.cacheDir = options.cacheDir.empty() ? desktop::userCacheDir() : absolute(options.cacheDir);
    config.archivePath = !options.archive.empty() ? absolute(options.archive)
                         : packageDir.empty()     ? std::string()
                                                  : packageDir + "resources.zip";
    if (!options.writableDir.empty()) {
        config.writableDir = absolute(options.writableDir) + "/";
        engine::FileUtils::getInstance().setWritablePath(config.writableDir);
    }
    if (config.cacheDir.empty()) {
        std::fprintf(stderr, "tovanelle: no cache folder (set HOME or use --cache DIR)\n");
        return 1;
    }
    if (options.unpackOnly) {
        if (config.archivePath.empty()) {
            std::fprintf(stderr, "tovanelle: the resource archive was not found next to the executable "
                                 "(build the package, or use --archive FILE)\n");
            return 1;
        }
        const desktop::UnpackResult result =
            desktop::unpackResources(config.archivePath, config.cacheDir, archivePassword(), config.limits);
        std::fprintf(result.ok() ? stdout : stderr, "%s%s\n", result.ok() ? "" : "tovanelle: unpacking failed: ",
                     result.message.c_str());
        return result.ok() ? 0 : 1;
    }

#ifdef TOVANELLE_HAS_GAME
    // The packaged root: the build's package folder when there is one, else the default (the
    // Resources folder of the working directory, as when playing from a source tree).
    if (!packageDir.empty()) engine::FileUtils::getInstance().setDefaultResourceRootPath(packageDir);
    if (config.archivePath.empty())
        std::fprintf(stderr, "tovanelle: no resource archive next to the executable; the packaged resources "
                             "are used as they are\n");
    NativeInterface::setHostPort(std::make_unique<desktop::DesktopHost>(config));
    engine::PlatformOptions platform;
    if (!engine::installDesktopPlatform(platform)) {
        std::fprintf(stderr, "tovanelle: could not open the game window\n");
        NativeInterface::setHostPort(nullptr);
        return 1;
    }
    GameApp* app = gameAppMain();
    const int rc = engine::runMainLoop(*app);
    NativeInterface::setHostPort(nullptr); // cancels and waits for a running unpack
    GameAppOwner::destroy();
    return rc;
#else
    std::fprintf(stderr, "tovanelle: this build has no game yet; only --unpack-only works\n");
    return 1;
#endif
}
