// The first start's unpack of the shipped resource archive (AES zip), and what it costs the player.
//
//   bench_unpack [runs=7] [archive=<build>/package/resources.zip]
//
// 1. `tovanelle --unpack-only` into a new empty cache folder (the launcher as a process, every check,
//    the work folder, the sync and the marker), against two plain libzip loops in the same run that
//    extract the same archive with no checks at all: one thread with one handle (the old baseline),
//    and one thread a usable core with a handle each (the stronger peer). All read every entry to its
//    end, so all pay the AES key derivations, the decryption, the inflate and the writes. Goal: at most
//    0.5 of the one-thread loop, or 0.7 with two cores or fewer.
// 2. With a display ($DISPLAY): the launcher from its start to the main menu on the screen
//    (--exit-at-main-menu), a first start (empty cache) and a second one (resources unpacked)
//    alternating. Goal: the first start at most 30 ms behind the second.
// The first round of each part warms the page cache and is not counted.
#include "common/Spawn.h"

#include <zip.h>

#include <sched.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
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


// The entries `next` hands out, each read to its end (libzip checks the AES code on the way) and
// written as it comes, through one handle of its own per thread.
bool plainExtract(const std::string& archivePath, const std::string& dir, const std::string& password, size_t threads) {
    std::atomic<zip_int64_t> next{0};
    std::atomic<bool> ok{true};
    auto work = [&] {
        int error = 0;
        zip_t* za = zip_open(archivePath.c_str(), ZIP_RDONLY, &error);
        if (!za) {
            ok = false;
            return;
        }
        zip_set_default_password(za, password.c_str());
        std::vector<char> buffer(1 << 16);
        const zip_int64_t n = zip_get_num_entries(za, 0);
        for (zip_int64_t i; ok && (i = next.fetch_add(1)) < n;) {
            const char* name = zip_get_name(za, zip_uint64_t(i), 0);
            if (!name) continue;
            const std::string out = dir + "/" + name;
            std::error_code ec;
            if (out.back() == '/') {
                fs::create_directories(out, ec);
                continue;
            }
            fs::create_directories(fs::path(out).parent_path(), ec);
            zip_file_t* zf = zip_fopen_index(za, zip_uint64_t(i), 0);
            if (!zf) {
                ok = false;
                break;
            }
            std::ofstream file(out, std::ios::binary);
            zip_int64_t got;
            while ((got = zip_fread(zf, buffer.data(), buffer.size())) > 0)
                file.write(buffer.data(), std::streamsize(got));
            if (got < 0) ok = false;
            zip_fclose(zf);
        }
        zip_discard(za);
    };
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const std::string archive = argc > 2 ? argv[2] : std::string(TOVANELLE_BINARY_DIR) + "/package/resources.zip";
    const std::string launcher = std::string(TOVANELLE_BINARY_DIR) + "/host/desktop/tovanelle";
    if (!fs::exists(archive)) {
        std::fprintf(stderr, "no archive at %s (build the game first)\n", archive.c_str());
        return 1;
    }
    const std::string password = TOVANELLE_ARCHIVE_PASSWORD;
    const size_t cores = bench::usableCores();
    std::printf("first-start unpack of %s (%.1f MB), %d runs, %zu usable cores, load average %.1f\n", archive.c_str(),
                double(fs::file_size(archive)) / 1e6, runs, cores, bench::loadAverage());

    std::vector<double> unpackMs, plainMs, parallelMs;
    for (int r = 0; r < runs + 1; ++r) {
        const std::string a = newFolder(), b = newFolder(), c = newFolder();
        if (a.empty() || b.empty() || c.empty()) return 1;
        const bench::SpawnResult unpack = bench::spawnAndTime(
            {launcher, "--unpack-only", "--archive", archive, "--cache", a + "/cache"});
        const int status = unpack.status;
        const double unpacked = unpack.ms;
        Clock::time_point t0 = Clock::now();
        const bool plainOk = plainExtract(archive, b, password, 1);
        const double plain = msBetween(t0, Clock::now());
        t0 = Clock::now();
        const bool parallelOk = plainExtract(archive, c, password, cores);
        const double parallel = msBetween(t0, Clock::now());
        const bool complete = fs::exists(a + "/cache/.unpacked");
        std::error_code ec;
        for (const std::string& dir : {a, b, c}) fs::remove_all(dir, ec);
        if (status != 0 || !complete || !plainOk || !parallelOk) {
            std::fprintf(stderr, "an unpack failed (launcher status %d)\n", status);
            return 1;
        }
        if (r == 0) continue;
        unpackMs.push_back(unpacked);
        plainMs.push_back(plain);
        parallelMs.push_back(parallel);
    }
    const double u = median(unpackMs), p = median(plainMs), q = median(parallelMs);
    const double goal = cores > 2 ? 0.5 : 0.7;
    std::printf("  tovanelle --unpack-only:              median %8.2f ms (runs %.2f .. %.2f)\n", u,
                bench::minOf(unpackMs), bench::maxOf(unpackMs));
    std::printf("  plain libzip loop, one thread:        median %8.2f ms  ratio %.2f (goal %.1f or less)\n", p, u / p,
                goal);
    std::printf("  plain libzip loop, %2zu threads:        median %8.2f ms  ratio %.2f\n", cores, q, u / q);
    bool missed = u / p > goal;

    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::printf("the first and second starts were not compared: no display ($DISPLAY)\n");
        return missed ? 3 : 0;
    }
    std::vector<double> firstMs, secondMs;
    const std::string dir = newFolder();
    for (int r = 0; r < runs + 1; ++r) {
        std::error_code ec;
        fs::remove_all(dir + "/cache", ec);
        const std::vector<std::string> start = {launcher,  "--exit-at-main-menu", "--archive",  archive,
                                                "--cache", dir + "/cache",        "--writable", dir + "/writable"};
        const bench::SpawnResult firstRun = bench::spawnAndTime(start, "tovanelle: main menu shown");
        const bench::SpawnResult secondRun = bench::spawnAndTime(start, "tovanelle: main menu shown");
        const double first = firstRun.ms, second = secondRun.ms;
        if (first < 0 || second < 0 || firstRun.status != 0 || secondRun.status != 0) {
            std::fprintf(stderr, "a start did not reach the main menu\n");
            return 1;
        }
        if (r == 0) continue;
        firstMs.push_back(first);
        secondMs.push_back(second);
        std::printf("  start %d: first %7.1f ms, second %7.1f ms\n", r, first, second);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    const double first = median(firstMs), second = median(secondMs);
    std::printf("  to the main menu: first start %.1f ms, second start %.1f ms (medians): %+.1f ms (goal +30 or "
                "less); load average %.1f\n",
                first, second, first - second, bench::loadAverage());
    if (first - second > 30.0) missed = true;
    return missed ? 3 : 0;
}
