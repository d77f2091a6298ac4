// The search paths' lookup cache never answers with a file that has gone: a picture removed from the
// first folder is found in the next one (the packaged art), and one removed everywhere is not found.
#include "Harness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

using namespace engine;
using harness::Harness;
using harness::TempDir;

namespace {

void writeFile(const std::string& path) { std::ofstream(path, std::ios::binary) << "x"; }

TEST(SearchCache, ARemovedFileIsFoundInTheNextFolderOrNotAtAll) {
    TempDir root, writable;
    harness::Options o;
    o.resources = root.path();
    Harness h(o);
    writeFile(root.path() + "cake.png");
    writeFile(writable.path() + "cake.png");
    writeFile(writable.path() + "my_cake.png");
    FileUtils& f = FileUtils::getInstance();
    f.setSearchPaths({writable.path()});

    ASSERT_EQ(f.fullPathForFilename("cake.png"), writable.path() + "cake.png");
    ASSERT_EQ(f.fullPathForFilename("my_cake.png"), writable.path() + "my_cake.png");
    std::remove((writable.path() + "cake.png").c_str());
    std::remove((writable.path() + "my_cake.png").c_str());
    EXPECT_EQ(f.fullPathForFilename("cake.png"), root.path() + "cake.png");
    EXPECT_EQ(f.fullPathForFilename("my_cake.png"), "");
    EXPECT_FALSE(f.isFileExist("my_cake.png"));

    // Written again: found again, where it now is.
    writeFile(writable.path() + "my_cake.png");
    EXPECT_EQ(f.fullPathForFilename("my_cake.png"), writable.path() + "my_cake.png");
}

} // namespace
