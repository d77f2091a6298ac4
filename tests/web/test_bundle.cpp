// The browser's resource bundle unpacker (host/web/ResourceBundle), natively: a good bundle lands
// whole, and each hostile or damaged one is refused before anything is written.
#include "ResourceBundle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Builds ustar archives in memory, sound or damaged on purpose, and hands them to
// web::unpackBundle to see what reaches the disk. A test lists its entries as Item values,
// bundle() turns those into headers and padded data, and a Folder supplies a temporary directory
// that goes away with its scope. Damage comes in through the entries themselves or is done to the
// finished bytes. The tests then check the returned result against the files found in the
// directory.
struct Item {
    Item(std::string itemName, std::string itemData, char itemType = '0', std::string itemPrefix = {})
        : name(std::move(itemName)), data(std::move(itemData)), type(itemType), prefix(std::move(itemPrefix)) {}
    std::string name;
    std::string data;
    // The ustar type flag: '0' is a plain file, '5' a folder, '1' a hard link, '2' a symbolic link
    // and '3' a character device.
    char type;
    std::string prefix;
};

// A ustar bundle, as pack_bundle.py writes one (with whatever damage a case asks for).
std::vector<uint8_t> bundle(const std::vector<Item>& items, bool endMarker = true) {
    std::vector<uint8_t> out;
    for (const Item& item : items) {
        uint8_t h[512] = {};
        std::memcpy(h, item.name.data(), std::min<size_t>(item.name.size(), 100));
        std::snprintf(reinterpret_cast<char*>(h + 100), 8, "%07o", 0644);
        std::snprintf(reinterpret_cast<char*>(h + 108), 8, "%07o", 0);
        std::snprintf(reinterpret_cast<char*>(h + 116), 8, "%07o", 0);
        // Sizes are octal text, eleven digits and a closing zero: 70000 bytes become
        // "00000210560".
        std::snprintf(reinterpret_cast<char*>(h + 124), 12, "%011o", unsigned(item.data.size()));
        std::snprintf(reinterpret_cast<char*>(h + 136), 12, "%011o", 0);
        h[156] = uint8_t(item.type);
        // The literal is in two pieces because "\000" in one piece would be read as a single octal
        // escape, not a zero byte followed by two digits.
        std::memcpy(h + 257,
                    "ustar\0"
                    "00",
                    8);
        std::memcpy(h + 345, item.prefix.data(), std::min<size_t>(item.prefix.size(), 155));
        // The checksum is defined with its own eight bytes counted as spaces, so they are blanked
        // before the sum, and every other field must already be filled in.
        std::memset(h + 148, ' ', 8);
        unsigned sum = 0;
        for (uint8_t b : h) sum += b;
        // Writes six digits and a zero, which leaves the eighth byte as the space put there above.
        std::snprintf(reinterpret_cast<char*>(h + 148), 8, "%06o", sum);
        out.insert(out.end(), h, h + 512);
        out.insert(out.end(), item.data.begin(), item.data.end());
        // Pads to the next 512-byte block: a first entry with 4 bytes of data goes from 516 to
        // 1024, while an entry without data adds nothing after its header.
        out.resize((out.size() + 511) / 512 * 512, 0);
    }
    if (endMarker) out.resize(out.size() + 1024, 0);
    return out;
}

class Folder {
public:
    Folder() {
        // Must be a writable array, since mkdtemp replaces the X's in place.
        char tmpl[] = "/tmp/tovanelle-bundle-XXXXXX";
        path = ::mkdtemp(tmpl);
    }
    ~Folder() { fs::remove_all(path); }
    // Lists regular files only, relative to the folder, so an empty directory does not show.
    // Sorted because directory iteration has no set order.
    std::vector<std::string> files() const {
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(path))
            if (e.is_regular_file()) out.push_back(fs::relative(e.path(), path).string());
        std::sort(out.begin(), out.end());
        return out;
    }
    fs::path path;
};

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(WebBundle, UnpacksEveryFileWhole) {
    Folder dir;
    const std::string big(70000, 'x');
    const auto data = bundle(
        {{"btn.png", "PNG1"}, {"sub", "", '5'}, {"sub/confeti.json", big}, {"deep.mp3", "MP3", '0', "music"}});
    const web::BundleResult r = web::unpackBundle(data.data(), data.size(), dir.path.string() + "/cache");
    ASSERT_TRUE(r.ok) << r.message;
    // Four entries but three files: the "sub" folder is not counted. "music" has no entry of its
    // own, so the unpacker has to make that folder from the prefix.
    EXPECT_EQ(r.files, 3u);
    EXPECT_EQ(r.bytes, 4u + big.size() + 3u);
    EXPECT_EQ(read(dir.path / "cache/btn.png"), "PNG1");
    EXPECT_EQ(read(dir.path / "cache/sub/confeti.json"), big);
    EXPECT_EQ(read(dir.path / "cache/music/deep.mp3"), "MP3");
    EXPECT_EQ(dir.files(),
              (std::vector<std::string>{"cache/btn.png", "cache/music/deep.mp3", "cache/sub/confeti.json"}));
}

TEST(WebBundle, RefusesHostileOrDamagedBundlesBeforeWritingAnything) {
    // Comes first in nearly every case below, so an unpacker that wrote entries while still
    // checking later ones would leave first.png behind and fail the test.
    const Item good{"first.png", "GOOD"};
    std::vector<uint8_t> badSum = bundle({good, {"second.png", "B"}});
    badSum[512 + 512 + 10] ^= 1; // the second header's name, after its checksum was made
    std::vector<uint8_t> truncated = bundle({good, {"second.png", std::string(5000, 'y')}}, false);
    // Two headers and one data block take 1536 bytes, so only 1000 of the 5000 bytes the second
    // header promises are left.
    truncated.resize(512 + 512 + 512 + 1000);
    const struct {
        const char* what;
        std::vector<uint8_t> data;
        const char* why;
    } cases[] = {
        {"a parent step", bundle({good, {"../escaped.png", "x"}}), "not a plain relative path"},
        {"a parent step inside", bundle({good, {"a/../../escaped.png", "x"}}), "not a plain relative path"},
        {"a parent step in the prefix", bundle({good, {"escaped.png", "x", '0', ".."}}), "not a plain relative path"},
        {"an absolute path", bundle({good, {"/etc/escaped", "x"}}), "not a plain relative path"},
        {"an empty part", bundle({good, {"a//b.png", "x"}}), "not a plain relative path"},
        {"a backslash", bundle({good, {"a\\..\\b.png", "x"}}), "not a plain relative path"},
        {"a symbolic link", bundle({good, {"link.png", "", '2'}}), "not a plain file or folder"},
        {"a hard link", bundle({good, {"hard.png", "", '1'}}), "not a plain file or folder"},
        {"a device", bundle({good, {"dev", "", '3'}}), "not a plain file or folder"},
        {"the same name twice", bundle({good, {"first.png", "again"}}), "in the bundle twice"},
        {"a damaged header", badSum, "checksum"},
        {"data past the end", truncated, "past the end"},
        {"no end marker", bundle({good}, false), "before its end marker"},
        {"nothing at all", {}, "empty"},
    };
    for (const auto& c : cases) {
        Folder dir;
        // Unpacks one level below the temporary folder, so a "../escaped.png" that got through
        // would land inside it, where the checks can see it and the cleanup removes it.
        const web::BundleResult r = web::unpackBundle(c.data.data(), c.data.size(), dir.path.string() + "/cache");
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_NE(r.message.find(c.why), std::string::npos) << c.what << ": " << r.message;
        EXPECT_TRUE(dir.files().empty()) << c.what << " left files behind";
        EXPECT_FALSE(fs::exists(dir.path / "escaped.png")) << c.what;
    }
}

TEST(WebBundle, KeepsToItsLimits) {
    Folder dir;
    const auto data = bundle({{"a.png", std::string(600, 'a')}, {"b.png", std::string(600, 'b')}});
    web::BundleLimits few;
    few.maxEntries = 1;
    EXPECT_NE(web::unpackBundle(data.data(), data.size(), dir.path.string(), few).message.find("too many entries"),
              std::string::npos);
    web::BundleLimits small;
    // Each file's 600 bytes fit under 1000, and only their sum of 1200 goes over, so this tests
    // the running total.
    small.maxTotalBytes = 1000;
    EXPECT_NE(web::unpackBundle(data.data(), data.size(), dir.path.string(), small).message.find("too many bytes"),
              std::string::npos);
    EXPECT_TRUE(dir.files().empty());
}
