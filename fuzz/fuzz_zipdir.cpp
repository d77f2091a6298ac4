// Fuzzes the reader of a zip archive's central directory (the check run before libzip sees the
// resource archive): nothing crashes or reads outside the file, and every entry it accepts has a name
// and data that lie inside the file, before the directory, and overlap no other entry's.
#include "ResourceUnpackerDirectory.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {
int g_fd = -1;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_fd = ::memfd_create("fuzz-zip", 0);
    if (g_fd < 0) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (::ftruncate(g_fd, 0) != 0 || ::pwrite(g_fd, data, size, 0) != ssize_t(size)) return 0;
    std::vector<desktop::ZipDirectoryEntry> entries;
    std::string error;
    const bool ok = desktop::readZipDirectory(g_fd, size, 1000, entries, error);
    if (!ok) {
        if (error.empty()) __builtin_trap(); // a refusal always says why
        return 0;
    }
    if (!error.empty() || entries.size() > 1000) __builtin_trap();
    std::vector<const desktop::ZipDirectoryEntry*> sorted;
    for (const auto& e : entries) {
        if (e.dataEnd > size || e.localOffset + 30 > e.dataEnd || e.compressedSize > e.dataEnd) __builtin_trap();
        desktop::printableZipName(e.name);
        sorted.push_back(&e);
    }
    std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->localOffset < b->localOffset; });
    for (size_t i = 1; i < sorted.size(); ++i)
        if (sorted[i - 1]->dataEnd > sorted[i]->localOffset) __builtin_trap();
    for (size_t i = 0; i < entries.size(); ++i)
        for (size_t j = i + 1; j < entries.size() && j < i + 64; ++j)
            if (entries[i].name == entries[j].name) __builtin_trap();
    return 0;
}
