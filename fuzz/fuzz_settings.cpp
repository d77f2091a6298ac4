// Fuzzes the settings store's reader with whatever a damaged disk could leave as its file, then the
// game's own start on it (a float set, a flush) and the next start. Whatever the file held: nothing
// crashes, the file written is at most 64 KB and reads back whole (nothing more kept aside), and the
// game's own values come back as they were set.
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Settings.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string g_dir;

size_t countAside() {
    size_t n = 0;
    if (DIR* d = ::opendir(g_dir.c_str())) {
        while (dirent* e = ::readdir(d))
            if (std::string(e->d_name).rfind("settings.json.unreadable-", 0) == 0) ++n;
        ::closedir(d);
    }
    return n;
}

void clearFolder() {
    if (DIR* d = ::opendir(g_dir.c_str())) {
        while (dirent* e = ::readdir(d))
            if (e->d_name[0] != '.') ::unlink((g_dir + e->d_name).c_str());
        ::closedir(d);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogSink([](const std::string&) {});
    // In memory where there is a tmpfs: each input is written, synced and renamed several times.
    struct stat shm;
    std::string base = ::stat("/dev/shm", &shm) == 0 && S_ISDIR(shm.st_mode) ? "/dev/shm" : "/tmp";
    std::string tmpl = base + "/fuzz-settings-XXXXXX";
    const char* made = ::mkdtemp(tmpl.data());
    if (!made) std::abort();
    g_dir = std::string(made) + "/";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    clearFolder();
    const std::string path = g_dir + "settings.json";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    engine::Settings& s = engine::Settings::getInstance();
    s.keepKeys({"TotaleCoins", "ScaleRatio", "IasAppLoadeFirstTime"});
    s.setFilePath(path);
    const int coins = s.getIntegerForKey("TotaleCoins", 3);
    s.setFloatForKey("ScaleRatio", 1.f);
    s.setIntegerForKey("TotaleCoins", coins);
    s.setBoolForKey("IasAppLoadeFirstTime", true);
    if (!s.flush()) return 0;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || st.st_size > 64 * 1024) __builtin_trap();
    const size_t aside = countAside();

    s.setFilePath(path);
    if (countAside() != aside) __builtin_trap(); // what was written reads whole
    if (s.getIntegerForKey("TotaleCoins", coins + 1) != coins) __builtin_trap();
    if (s.getFloatForKey("ScaleRatio", 0.f) != 1.f) __builtin_trap();
    if (!s.getBoolForKey("IasAppLoadeFirstTime", false)) __builtin_trap();
    return 0;
}
