// First-start unpack of the shipped resource archive (AES zip) with the desktop host's unpacker,
// against a plain libzip loop in the same run that extracts the same archive with no checks at all (no
// name checks, no size caps, no temporary folder, no marker, no fsync): the bare cost of AES and inflate
// and of writing the files.
//
//   bench_unpack [runs=7] [archive=<build>/package/resources.zip]
//
// Each run unpacks into a new empty folder under /tmp (so it is always a first start) and removes it.
#include "ResourceUnpacker.h"
#include "common/Stats.h"

#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifndef TOVANELLE_ARCHIVE_PASSWORD
#error "the game target defines TOVANELLE_ARCHIVE_PASSWORD"
#endif

using bench::Clock;
using bench::median;
using bench::msBetween;
namespace fs = std::filesystem;

namespace {

std::string newFolder() {
    char tmpl[] = "/tmp/tovanelle-unpack-bench-XXXXXX";
    const char* dir = ::mkdtemp(tmpl);
    return dir ? std::string(dir) : std::string();
}

// Every entry read to its end (libzip checks the AES code on the way) and written as it comes.
bool plainExtract(const std::string& archivePath, const std::string& dir, const std::string& password,
                  size_t& files, uint64_t& bytes) {
    int error = 0;
    zip_t* za = zip_open(archivePath.c_str(), ZIP_RDONLY, &error);
    if (!za) return false;
    zip_set_default_password(za, password.c_str());
    std::vector<char> buffer(1 << 16);
    const zip_int64_t n = zip_get_num_entries(za, 0);
    bool ok = true;
    for (zip_int64_t i = 0; i < n && ok; ++i) {
        const char* name = zip_get_name(za, zip_uint64_t(i), 0);
        if (!name) continue;
        const std::string out = dir + "/" + name;
        if (!out.empty() && out.back() == '/') {
            fs::create_directories(out);
            continue;
        }
        fs::create_directories(fs::path(out).parent_path());
        zip_file_t* zf = zip_fopen_index(za, zip_uint64_t(i), 0);
        if (!zf) {
            ok = false;
            break;
        }
        std::ofstream file(out, std::ios::binary);
        zip_int64_t got;
        while ((got = zip_fread(zf, buffer.data(), buffer.size())) > 0) {
            file.write(buffer.data(), std::streamsize(got));
            bytes += uint64_t(got);
        }
        if (got < 0) ok = false;
        zip_fclose(zf);
        ++files;
    }
    zip_close(za);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const std::string archive = argc > 2 ? argv[2] : std::string(TOVANELLE_BINARY_DIR) + "/package/resources.zip";
    if (!fs::exists(archive)) {
        std::fprintf(stderr, "no archive at %s (build the game first)\n", archive.c_str());
        return 1;
    }
    const std::string password = TOVANELLE_ARCHIVE_PASSWORD;
    std::vector<double> unpackMs, plainMs;
    size_t files = 0, plainFiles = 0;
    uint64_t bytes = 0;
    for (int r = 0; r < runs + 1; ++r) { // the first run warms the page cache and is not counted
        const std::string a = newFolder(), b = newFolder();
        if (a.empty() || b.empty()) return 1;
        const Clock::time_point t0 = Clock::now();
        const desktop::UnpackResult result = desktop::unpackResources(archive, a, password);
        const Clock::time_point t1 = Clock::now();
        size_t pf = 0;
        uint64_t pb = 0;
        const bool plainOk = plainExtract(archive, b, password, pf, pb);
        const Clock::time_point t2 = Clock::now();
        std::error_code ec;
        fs::remove_all(a, ec);
        fs::remove_all(b, ec);
        if (result.status != desktop::UnpackResult::Status::Unpacked || !plainOk) {
            std::fprintf(stderr, "unpack failed: %s\n", result.message.c_str());
            return 1;
        }
        files = result.files;
        bytes = result.bytes;
        plainFiles = pf;
        if (r == 0) continue;
        unpackMs.push_back(msBetween(t0, t1));
        plainMs.push_back(msBetween(t1, t2));
    }
    std::printf("first-start unpack of %s (%.1f MB on disk), %d runs\n", archive.c_str(),
                double(fs::file_size(archive)) / 1e6, runs);
    std::printf("  files: %zu (plain loop: %zu), bytes: %.1f MB\n", files, plainFiles, double(bytes) / 1e6);
    std::printf("  desktop::unpackResources:   median %8.2f ms (runs %.2f .. %.2f)\n", median(unpackMs),
                bench::minOf(unpackMs), bench::maxOf(unpackMs));
    std::printf("  plain libzip loop:          median %8.2f ms (runs %.2f .. %.2f)\n", median(plainMs),
                bench::minOf(plainMs), bench::maxOf(plainMs));
    std::printf("  ratio unpacker/plain:       %8.2f\n", median(unpackMs) / median(plainMs));
    return 0;
}
