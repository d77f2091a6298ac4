// Broken particle files: each gives an empty emitter that emits and draws nothing, never a crash, and
// a log line that names the file.
#include "FxRecorder.h"
#include "Harness.h"
#include "engine/formats/TextureAtlasText.h"
#include "engine/nodes/ParticleSystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <zlib.h>

using namespace engine;
using harness::Harness;

namespace {

// The body goes straight into the root dict, so it must hold whole key and value pairs unless a
// case breaks that on purpose. The closing lines matter too: the 16 MB test finds its padding spot
// by counting back over the final "</plist>" and its newline.
std::string plistWith(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" + body +
           "</dict>\n</plist>\n";
}

const std::string kBasics = "<key>maxParticles</key><integer>10</integer>"
                            "<key>particleLifespan</key><real>1</real>"
                            "<key>speed</key><real>50</real>";

// The first bytes of a gzip stream (header and a little deflate data), cut off.
std::string truncatedGzipBase64() {
    return "H4sIAAAAAAAAA+sM8HPn5ZLiYmBg4OXw"; // a PNG's gzip, truncated after a few bytes
}

TEST(ParticlesMalformed, EveryBrokenFileGivesAnEmptyEmitterAndALogLine) {
    harness::Options options;
    options.resources = fxtest::fixtures();
    Harness h(options);
    Scene* scene = Scene::create();
    h.runScene(scene);

    struct Case {
        const char* name;
        std::string content;
    };
    // Most rows add one bad fragment to kBasics, while the others break the file's outer shape or
    // drop a needed key. In truncated.plist the wrapper's opening lines take 68 of the 90
    // characters, so the text ends 22 characters into the first key element, just short of the ">"
    // of its closing tag.
    const Case cases[] = {
        {"empty.plist", ""},
        {"truncated.plist", plistWith(kBasics).substr(0, 90)},
        {"not_xml.plist", "maxParticles = 10\n"},
        {"array_root.plist", "<plist><array><integer>1</integer></array></plist>"},
        {"no_max.plist", plistWith("<key>particleLifespan</key><real>1</real>")},
        {"no_life.plist", plistWith("<key>maxParticles</key><integer>10</integer>")},
        {"max_not_number.plist", plistWith("<key>maxParticles</key><string>lots</string>"
                                           "<key>particleLifespan</key><real>1</real>")},
        {"negative_max.plist", plistWith("<key>maxParticles</key><integer>-4</integer>"
                                         "<key>particleLifespan</key><real>1</real>")},
        {"bad_real.plist", plistWith(kBasics + "<key>angle</key><real>ninety</real>")},
        {"huge_real.plist", plistWith(kBasics + "<key>speed</key><real>1e400</real>")},
        {"bad_mode.plist", plistWith(kBasics + "<key>emitterType</key><integer>7</integer>")},
        {"bad_blend.plist", plistWith(kBasics + "<key>blendFuncSource</key><integer>12345</integer>")},
        // Past an int's range: refused before any conversion (the reader once converted first).
        {"blend_past_int.plist", plistWith(kBasics + "<key>blendFuncSource</key><real>1e15</real>")},
        {"blend_far_below.plist", plistWith(kBasics + "<key>blendFuncDestination</key><real>-3e12</real>")},
        {"key_without_value.plist", plistWith(kBasics + "<key>angle</key>")},
        {"unknown_element.plist", plistWith(kBasics + "<key>angle</key><complex>1</complex>")},
        {"texture_not_base64.plist", plistWith(kBasics + "<key>textureFileName</key><string>absent.png</string>"
                                                         "<key>textureImageData</key><string>@@not base64@@</string>")},
        {"texture_truncated_gzip.plist", plistWith(kBasics +
                                                   "<key>textureFileName</key><string>absent.png</string>"
                                                   "<key>textureImageData</key><string>" +
                                                   truncatedGzipBase64() + "</string>")},
        {"texture_not_image.plist",
         plistWith(kBasics + "<key>textureFileName</key><string>absent.png</string>"
                             "<key>textureImageData</key><string>aGVsbG8gd29ybGQ=</string>")},
        {"deep.plist", "<plist>" + std::string(2000, '<') + "</plist>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = h.writableDir() + c.name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before create() reads the file. Binary mode keeps the bytes as written.
        std::ofstream(path, std::ios::binary) << c.content;
        h.clearLog();
        auto* ps = ParticleSystemQuad::create(path);
        // The emitter has to be in the running scene: stepping and visiting the scene would not
        // reach a detached one, and the zero counts below would then say nothing about it.
        scene->addChild(ps);
        h.step(20);
        EXPECT_FALSE(ps->isLoaded());
        EXPECT_FALSE(ps->isActive());
        EXPECT_EQ(ps->getParticleCount(), 0);
        fxtest::RecordingRenderer r;
        scene->visit(r, AffineTransform::IDENTITY);
        EXPECT_EQ(r.quadCount(), 0u);
        // A single line must both begin with the prefix (find gives 0) and contain the full path.
        // The two found on separate lines would not count.
        bool named = false;
        for (const std::string& line : h.logLines())
            if (line.find("particles: cannot load") == 0 && line.find(path) != std::string::npos) named = true;
        EXPECT_TRUE(named) << (h.logLines().empty() ? "(no log)" : h.logLines().back());
        // Leaves the scene without emitters for the next case, so its quad count covers that
        // case's emitter alone.
        ps->removeFromParent();
    }

    // A file that is not there at all.
    h.clearLog();
    // Asked for by a bare name instead of a path in the writable folder, and the log is expected
    // to repeat the name just as it was given.
    auto* missing = ParticleSystemQuad::create("no_such_effect.plist");
    EXPECT_FALSE(missing->isLoaded());
    EXPECT_TRUE(h.logged("particles: cannot load no_such_effect.plist: file not found"));
}

// A particle file of many keys loads in one pass (a repeated key keeps its first value), and one past
// 16 MB is refused with the reason and an empty emitter.
TEST(ParticlesMalformed, LargeFilesLoadInOnePassAndAreCappedAt16MB) {
    harness::Options options;
    options.resources = fxtest::fixtures();
    Harness h(options);
    // maxParticles comes twice: 7 here, then 10 from kBasics. Reading 7 back shows that the later
    // value did not overwrite the first.
    std::string many = "<key>maxParticles</key><integer>7</integer>" + kBasics +
                       "<key>textureFileName</key><string>dot.png</string>";
    // Every key is different, so a reader that searched all earlier keys for each new one would
    // make about 5 billion comparisons (100000 squared, halved). No time is checked; such a reader
    // would show only as a very slow test.
    for (int i = 0; i < 100000; ++i) many += "<key>extra" + std::to_string(i) + "</key><real>1</real>";
    const std::string crowded = h.writableDir() + "crowded.plist";
    std::ofstream(crowded) << plistWith(many);
    auto* loaded = ParticleSystemQuad::create(crowded);
    EXPECT_TRUE(loaded->isLoaded());
    EXPECT_EQ(loaded->getTotalParticles(), 7) << "the first maxParticles is the one kept";

    struct Case {
        const char* name;
        size_t bytes;
        bool refused;
    };
    // The limit is inclusive: 16 << 20 is 16777216 bytes and still loads, and one byte more is
    // refused.
    for (const Case c :
         {Case{"at-16mb.plist", size_t(16) << 20, false}, Case{"past-16mb.plist", (size_t(16) << 20) + 1, true}}) {
        SCOPED_TRACE(c.name);
        h.clearLog();
        std::string text = plistWith(kBasics + "<key>textureFileName</key><string>dot.png</string>");
        // Pads with spaces between the closing dict and plist tags, where whitespace leaves the
        // XML well formed, so size is the only thing that differs between the two files. Both
        // size() calls are evaluated before the insert, so the count is exactly what is lacking to
        // reach c.bytes.
        text.insert(text.size() - std::strlen("</plist>\n"), c.bytes - text.size(), ' ');
        ASSERT_EQ(text.size(), c.bytes);
        const std::string path = h.writableDir() + c.name;
        std::ofstream(path, std::ios::binary) << text;
        auto* ps = ParticleSystemQuad::create(path);
        EXPECT_EQ(ps->isLoaded(), !c.refused);
        if (c.refused) {
            EXPECT_TRUE(h.logged("particles: cannot load " + path + ": larger than 16 MB"));
        }
    }
}

TEST(ParticlesMalformed, OutOfRangeCountsAreClampedNotAllocated) {
    harness::Options options;
    options.resources = fxtest::fixtures();
    Harness h(options);
    const std::string path = h.writableDir() + "greedy.plist";
    // Two billion still fits a 32-bit int (up to 2147483647), so this reaches the clamp and not
    // the refusal of values past an int's range. Unlike the negative count in the broken files,
    // too large a count still loads.
    std::ofstream(path) << plistWith("<key>maxParticles</key><integer>2000000000</integer>"
                                     "<key>particleLifespan</key><real>1</real>"
                                     "<key>textureFileName</key><string>dot.png</string>");
    auto* ps = ParticleSystemQuad::create(path);
    EXPECT_TRUE(ps->isLoaded());
    EXPECT_EQ(ps->getTotalParticles(), ParticleConfig::kMaxParticlesLimit);
}

TEST(ParticlesMalformed, TextureNamesCannotLeaveTheEffectFolder) {
    struct Case {
        const char* name;
        const char* safe;
    };
    // A relative name without ".." is kept whole, folders included. An absolute name, or one that
    // climbs, is cut to its last part, with a backslash also counting as a separator there; if
    // that last part is itself "..", nothing is left.
    const Case cases[] = {
        {"spark.png", "spark.png"},
        {"fx/spark.png", "fx/spark.png"},
        {"/Users/artist/effects/spark.png", "spark.png"}, // an editor's absolute path
        {"../../../../etc/spark.png", "spark.png"},
        {"fx/../../spark.png", "spark.png"},
        {"C:\\art\\spark.png", "C:\\art\\spark.png"}, // not absolute here, and no ".."
        {"..\\spark.png", "spark.png"},
        {"..", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(sanitizeDataFileName(c.name), c.safe) << c.name;

    harness::Options options;
    options.resources = fxtest::fixtures();
    Harness h(options);
    // Puts a copy of the texture beside the plist written below. The path check at the end then
    // tells this copy from the dot.png in the fixtures folder, which has the same file name.
    std::ifstream dot(fxtest::fixtures() + "dot.png", std::ios::binary);
    std::ofstream(h.writableDir() + "dot.png", std::ios::binary) << dot.rdbuf();
    const std::string path = h.writableDir() + "climbing.plist";
    std::ofstream(path) << plistWith(kBasics +
                                     "<key>textureFileName</key><string>../../../../../tmp/x/dot.png</string>");
    auto* ps = ParticleSystemQuad::create(path);
    ASSERT_TRUE(ps->isLoaded());
    ASSERT_NE(ps->getTexture(), nullptr);
    EXPECT_EQ(ps->getTexture()->getPath(), h.writableDir() + "dot.png");
}

TEST(ParticlesMalformed, ZipBombTextureIsRefused) {
    // 64 MiB of zeros deflates to a few tens of KiB: the inflater must stop at its cap.
    std::vector<uint8_t> zeros(64u << 20, 0);
    // compressBound gives the worst-case size for the buffer. compress takes packedSize as the
    // room available and overwrites it with the length used, hence the resize afterwards. It
    // writes a zlib stream, not a gzip one, so the decoder has to accept that wrapper to get as
    // far as its size cap.
    uLongf packedSize = compressBound(uLong(zeros.size()));
    std::vector<uint8_t> packed(packedSize);
    ASSERT_EQ(compress(packed.data(), &packedSize, zeros.data(), uLong(zeros.size())), Z_OK);
    packed.resize(packedSize);
    static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string b64;
    // Base64 by hand: three bytes become four characters of 6 bits each, and bytes lacking at the
    // end count as zero and show as "=". A lone last byte of 65 gives v = 0x410000, whose top two
    // groups are both 16, so it is written "QQ==".
    for (size_t i = 0; i < packed.size(); i += 3) {
        uint32_t v = uint32_t(packed[i]) << 16;
        if (i + 1 < packed.size()) v |= uint32_t(packed[i + 1]) << 8;
        if (i + 2 < packed.size()) v |= packed[i + 2];
        b64 += kAlphabet[(v >> 18) & 63];
        b64 += kAlphabet[(v >> 12) & 63];
        b64 += i + 1 < packed.size() ? kAlphabet[(v >> 6) & 63] : '=';
        b64 += i + 2 < packed.size() ? kAlphabet[v & 63] : '=';
    }
    Image image;
    std::string error;
    EXPECT_FALSE(decodeEmbeddedParticleImage(b64, image, error));
    // The exact text matters, since a false result could also come from bad base64 or from data
    // that is no image. Only this message shows that the size cap ended the decoding.
    EXPECT_EQ(error, "embedded texture: inflated data too large");
    EXPECT_TRUE(image.empty());
}

} // namespace
