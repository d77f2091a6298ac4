// The settings store and damaged files: an unreadable file is kept aside once and what can be read of
// it stays; values that do not fit the type asked for read as absent, and keys the game does not own
// are written back as they were read; an oversized file is not read.
#include "Harness.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>

namespace {

namespace fs = std::filesystem;
using engine::Settings;
using harness::Harness;
using harness::TempDir;

// Reads in binary so that comparisons see the exact bytes, zero bytes and line ends included. A
// file that cannot be opened gives an empty string, not a failure.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The stream is a temporary, destroyed at the end of the statement, so the text is flushed and the
// file closed before a caller loads it.
void writeAll(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The files kept aside from `path`, oldest first.
std::vector<std::string> keptAside(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("settings.json.unreadable-", 0) == 0) out.push_back(e.path().string());
    // directory_iterator promises no order. Sorting by path is oldest first only while later names
    // also sort later, which the tests rely on when they index the result.
    std::sort(out.begin(), out.end());
    return out;
}

// Each case is loaded three times: from the damaged text, from what that load left on disk, and
// from what flush() wrote. The same values must come back each time.
TEST(Settings, UnreadableFileIsKeptAsideOnceAndWhatCanBeReadStays) {
    struct Case {
        const char* what;
        std::string text;
        // A checked key that is missing from this map must read as absent, so an empty map means
        // that nothing survives.
        std::map<std::string, std::string> kept; // key -> string value (numbers as their text)
    };
    // The garbage text starts with a zero byte, so its length is given; built from the bare
    // literal, the string would be empty. In the bad key, \x28 cannot follow \xC3 in UTF-8. 1e400
    // is past the largest double, about 1.8e308.
    const Case cases[] = {
        {"cut short",
         "{\n  \"ArchivePassword\": \"pw\",\n  \"TotaleCoins\": 12,\n  \"MoreLink\": \"market://se",
         {{"ArchivePassword", "pw"}, {"TotaleCoins", "12"}}},
        {"one value not UTF-8",
         "{\"ArchivePassword\": \"pw\", \"Name\": \"caf\xE9\", \"TotaleCoins\": 7, \"MoreLink\": \"m\"}",
         {{"ArchivePassword", "pw"}, {"TotaleCoins", "7"}, {"MoreLink", "m"}}},
        {"a key not UTF-8",
         "{\"ArchivePassword\": \"pw\", \"\xC3\x28\": 1, \"TotaleCoins\": 7}",
         {{"ArchivePassword", "pw"}, {"TotaleCoins", "7"}}},
        {"a number past a double",
         "{\"TotaleCoins\": 7, \"Huge\": 1e400, \"ArchivePassword\": \"pw\"}",
         {{"ArchivePassword", "pw"}, {"TotaleCoins", "7"}}},
        {"garbage", std::string("\x00\x01 not json at all", 19), {}},
        {"an array", "[1, 2, 3]", {}},
        {"a string", "\"settings\"", {}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        Harness h;
        const std::string path = dir.path() + "settings.json";
        writeAll(path, c.text);
        // The store is one object shared by all cases and tests. Values of an earlier case that
        // outlived setFilePath() would show up in the absent checks below.
        Settings& s = Settings::getInstance();
        // Cleared just before the load, so the message looked for further down can only come from
        // this case.
        h.clearLog();
        s.setFilePath(path);
        auto expectKept = [&] {
            for (const char* key : {"ArchivePassword", "TotaleCoins", "MoreLink", "Name", "Huge"}) {
                const auto it = c.kept.find(key);
                if (it == c.kept.end()) {
                    // A lost key is asked for as text and as a number, so a leftover of either
                    // type is noticed.
                    EXPECT_EQ(s.getStringForKey(key, "absent"), "absent") << key;
                    EXPECT_EQ(s.getIntegerForKey(key, -1), -1) << key;
                } else if (std::string(key) == "TotaleCoins") {
                    // The coins are stored as a number, which getStringForKey() treats as absent,
                    // so the expected text is converted and compared as an integer.
                    EXPECT_EQ(s.getIntegerForKey(key, -1), std::stoi(it->second));
                } else {
                    EXPECT_EQ(s.getStringForKey(key), it->second) << key;
                }
            }
        };
        expectKept();
        const std::vector<std::string> aside = keptAside(dir.path());
        // Stops the test here if the count is wrong, because aside[0] is used next.
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(readAll(aside[0]), c.text) << "the file kept aside is the file as it was";
        EXPECT_NE(aside[0].find(".unreadable-2"), std::string::npos) << aside[0]; // ...-YYYYMMDD-HHMMSS
        bool said = false;
        for (const std::string& line : h.logLines())
            said |= line.find("is unreadable; kept aside as " + aside[0]) != std::string::npos;
        EXPECT_TRUE(said);

        // The next start reads a whole file again: the same values, nothing more kept aside.
        s.setFilePath(path);
        expectKept();
        EXPECT_EQ(keptAside(dir.path()).size(), 1u);
        // The game's own flush keeps them too.
        s.setBoolForKey("IasAppLoadeFirstTime", true);
        ASSERT_TRUE(s.flush());
        // Loading again makes the checks see what flush() put on disk, not what the store still
        // held in memory.
        s.setFilePath(path);
        expectKept();
        EXPECT_TRUE(s.getBoolForKey("IasAppLoadeFirstTime"));
    }
}

TEST(Settings, OnlyTheNewestFewUnreadableFilesAreKept) {
    TempDir dir;
    Harness h;
    const std::string path = dir.path() + "settings.json";
    for (int i = 0; i < 6; ++i) {
        writeAll(path, "broken " + std::to_string(i));
        Settings::getInstance().setFilePath(path);
    }
    const std::vector<std::string> aside = keptAside(dir.path());
    // Six loads set aside "broken 0" to "broken 5". With three kept, 0, 1 and 2 are gone, so the
    // oldest left is 3 and the newest is 5.
    ASSERT_EQ(aside.size(), 3u);
    EXPECT_EQ(readAll(aside[0]), "broken 3");
    EXPECT_EQ(readAll(aside[2]), "broken 5");
}

TEST(Settings, NumbersThatDoNotFitReadAsAbsentAndForeignValuesAreWrittenBackAsRead) {
    TempDir dir;
    Harness h;
    const std::string path = dir.path() + "settings.json";
    const std::string text = R"({
      "big": 1e300, "min": -9223372036854775808, "max": 18446744073709551615, "beyondInt": 3000000000,
      "tenth": 0.1, "negative": -2.5, "list": [1, {"x": 2}, "three"], "object": {"a": null, "b": [true]},
      "nothing": null, "TotaleCoins": 5, "ScaleRatio": 0.75, "IasAppLoadeFirstTime": true
    })";
    writeAll(path, text);
    Settings& s = Settings::getInstance();
    s.setFilePath(path);
    struct Read {
        const char* key;
        int asInt;     // with the default -1
        float asFloat; // with the default -1
    };
    // No key holds -1, so -1 means the default came back. 3000000000 is past an int's 2147483647
    // but fits a float; 1e300 fits neither. Fractions are cut toward zero: -2.5 reads as -2 and
    // 0.75 as 0.
    const Read reads[] = {
        {"big", -1, -1.f},     {"min", -1, -9.223372e18f}, {"max", -1, 1.8446744e19f}, {"beyondInt", -1, 3e9f},
        {"tenth", 0, 0.1f},    {"negative", -2, -2.5f},    {"list", -1, -1.f},         {"object", -1, -1.f},
        {"nothing", -1, -1.f}, {"TotaleCoins", 5, 5.f},    {"ScaleRatio", 0, 0.75f},   {"absent", -1, -1.f},
    };
    for (const Read& r : reads) {
        SCOPED_TRACE(r.key);
        EXPECT_EQ(s.getIntegerForKey(r.key, -1), r.asInt);
        EXPECT_FLOAT_EQ(s.getFloatForKey(r.key, -1.f), r.asFloat);
        EXPECT_EQ(s.getStringForKey(r.key, "d"), "d");
    }
    EXPECT_TRUE(s.getBoolForKey("IasAppLoadeFirstTime"));
    EXPECT_TRUE(keptAside(dir.path()).empty()) << "a whole file is not kept aside";

    // The game changes its own keys; every other key is written back as it was read.
    s.setIntegerForKey("TotaleCoins", 6);
    // 0.5 is exact in binary, so the float widens to the same double and the plain comparison
    // after the flush holds. 0.1f would not equal 0.1.
    s.setFloatForKey("ScaleRatio", 0.5f);
    ASSERT_TRUE(s.flush());
    nlohmann::json before = nlohmann::json::parse(text);
    nlohmann::json after = nlohmann::json::parse(readAll(path));
    EXPECT_EQ(after["TotaleCoins"], 6);
    EXPECT_EQ(after["ScaleRatio"], 0.5);
    // With the two changed keys removed from both sides, one comparison covers all the others,
    // nested values included.
    before.erase("TotaleCoins");
    before.erase("ScaleRatio");
    after.erase("TotaleCoins");
    after.erase("ScaleRatio");
    EXPECT_EQ(after, before) << readAll(path);
    const std::string written = readAll(path);
    // The parsed comparison treats 3000000000 and 3000000000.0 as equal, so the digits are checked
    // in the text too. "tenth" sorts last among the keys, so a line end and no comma follows it,
    // which also rules out extra digits after 0.1.
    for (const char* exact :
         {"-9223372036854775808", "18446744073709551615", "3000000000", "\"tenth\": 0.1\n", "1e+300"})
        EXPECT_NE(written.find(exact), std::string::npos) << exact;
}

// A file larger than 1 MB is not read: moved aside whole, and defaults are used.
TEST(Settings, OversizedFileIsNotRead) {
    struct Case {
        size_t bytes;
        bool read;
    };
    // 1 << 20 is 1048576 bytes, the largest size still read; one byte more is refused.
    for (const Case c : {Case{1 << 20, true}, Case{(1 << 20) + 1, false}, Case{8 << 20, false}}) {
        SCOPED_TRACE(c.bytes);
        TempDir dir;
        Harness h;
        const std::string path = dir.path() + "settings.json";
        const std::string head = "{\"TotaleCoins\": 9, \"padding\": \"";
        const std::string tail = "\"}";
        // The padding fills the file to exactly c.bytes: head is 31 characters and tail 2, so the
        // first case gets 1048543 x's. The text is valid JSON at each size, so only the size can
        // cause a refusal.
        writeAll(path, head + std::string(c.bytes - head.size() - tail.size(), 'x') + tail);
        Settings::getInstance().setFilePath(path);
        EXPECT_EQ(Settings::getInstance().getIntegerForKey("TotaleCoins", -1), c.read ? 9 : -1);
        const std::vector<std::string> aside = keptAside(dir.path());
        if (c.read) {
            EXPECT_TRUE(aside.empty());
        } else {
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_EQ(fs::file_size(aside[0]), c.bytes);
            // The file must be moved, not copied: nothing may remain at the original path.
            EXPECT_FALSE(fs::exists(path));
        }
    }
}

} // namespace
