// Packs a folder into a resource archive the way the game ships it: every file deflated and
// AES-256 encrypted under the archive password, names relative to the folder. Used by the tests and
// to make an archive by hand:  bridge_pack_resources <folder> <archive.zip> [password]
#include "ZipFixtures.h"

#include <cstdio>
#include <filesystem>

#ifndef TOVANELLE_ARCHIVE_PASSWORD
#define TOVANELLE_ARCHIVE_PASSWORD ""
#endif

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <folder> <archive.zip> [password]\n", argv[0]);
        return 2;
    }
    const std::string password = argc > 3 ? argv[3] : TOVANELLE_ARCHIVE_PASSWORD;
    zipfix::Files files;
    for (const auto& [name, data] : zipfix::listTree(argv[1]))
        if (name.back() != '/') files[name] = data;
    if (files.empty() || !zipfix::writeAesArchive(argv[2], files, password)) {
        std::fprintf(stderr, "%s: could not write %s\n", argv[0], argv[2]);
        return 1;
    }
    std::printf("packed %zu files into %s\n", files.size(), argv[2]);
    return 0;
}
