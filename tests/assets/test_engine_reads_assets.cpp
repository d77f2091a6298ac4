// The engine's own readers accept every data file we ship: each picture decodes with the image size
// the layout was checked against, each particle emitter parses with a usable texture, and the confetti
// skeleton parses with its atlas, every attachment finding its region and the "bum" animation present.
#include "engine/formats/ParticleConfig.h"
#include "engine/formats/Plist.h"
#include "engine/formats/SkeletonJson.h"
#include "engine/formats/TextureAtlasText.h"
#include "engine/render/Image.h"
#include "engine/render/PngSegments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Finds pictures and emitters by scanning the top level of Resources, so a new one is tested
// without being listed here, while the confetti files are opened by name. Each file is read whole
// into a string, and the engine's reader works on those bytes in memory. The tests share only this
// folder path and the two helpers below, so they can run in any order. An ASSERT ends its test at
// the first bad file, while an EXPECT records the failure and goes on.
const fs::path kResources = fs::path(TOVANELLE_SOURCE_DIR) / "Resources";

// A file that cannot be opened comes back as an empty string, not as an error, so the caller's
// next check has to notice it. Binary mode keeps the bytes exactly as they are on disk.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// `ext` includes the dot and must match case exactly. Subfolders are not entered. Directory order
// is unspecified, so the sort makes failures appear in the same order on each run.
std::vector<fs::path> filesEndingWith(const std::string& ext) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(kResources)) {
        if (e.is_regular_file() && e.path().extension() == ext) out.push_back(e.path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(ShippedAssets, EveryPictureDecodesWithTheSizeItsHeaderGives) {
    auto pngs = filesEndingWith(".png");
    // Without this floor, an empty folder would skip the loop and the test would pass having
    // checked nothing.
    ASSERT_GT(pngs.size(), 300u);
    for (const auto& p : pngs) {
        std::string data = slurp(p);
        const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
        int w = 0, h = 0;
        ASSERT_TRUE(engine::readImageSize(bytes, data.size(), w, h)) << p.filename();
        engine::Image img;
        std::string error;
        ASSERT_TRUE(engine::decodeImage(bytes, data.size(), img, &error)) << p.filename() << ": " << error;
        EXPECT_EQ(img.width, w) << p.filename();
        EXPECT_EQ(img.height, h) << p.filename();
    }
}

// The large pictures are written in restart segments so several threads can decode one of them; the
// segmented decode must give exactly what libpng gives, on the decode pool as well as on one thread.
TEST(ShippedAssets, LargePicturesDecodeInSegmentsToTheSamePixels) {
    size_t segmented = 0;
    for (const auto& p : filesEndingWith(".png")) {
        const std::string data = slurp(p);
        const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
        engine::PngSegmentPlan plan;
        if (!engine::planPngSegments(bytes, data.size(), plan)) {
            // The limit is 512 x 512 pixels: 512 x 511 gives 261632 and may stay unsegmented,
            // while 512 x 512 gives exactly 262144 and fails. The cast makes the product a size_t,
            // and the plan's size is read here even though planning was refused.
            EXPECT_LT(size_t(plan.width) * plan.height, 262144u) << p.filename() << " is large but not segmented";
            continue;
        }
        ++segmented;
        engine::Image plain, parts;
        ASSERT_TRUE(engine::decodeImage(bytes, data.size(), plain)) << p.filename();
        ASSERT_TRUE(engine::decodeSegmentedPng(bytes, data.size(), parts)) << p.filename();
        EXPECT_TRUE(parts.rgba == plain.rgba) << p.filename();

        // The task gets its own copy of the file's bytes. The last argument is the pixel count,
        // taken from the plain decode.
        auto task = engine::decodeImageAsync(std::vector<uint8_t>(data.begin(), data.end()), p.filename().string(),
                                             true, size_t(plain.width) * plain.height);
        EXPECT_EQ(task->partCount(), plan.segments.size());
        task->wait();
        ASSERT_TRUE(task->succeeded()) << p.filename() << ": " << task->error();
        // Changes `plain` in place, so the comparison with `parts` has to come before it and the
        // one with the task's image after it.
        engine::premultiplyAlpha(plain);
        EXPECT_TRUE(task->takeImage().rgba == plain.rgba) << p.filename() << " (premultiplied, on the pool)";
    }
    EXPECT_GE(segmented, 7u) << "every full-screen background is segmented";
}

TEST(ShippedAssets, EveryParticleEmitterParsesWithItsTexture) {
    auto plists = filesEndingWith(".plist");
    // An exact count: adding or removing an emitter means changing this number too.
    ASSERT_EQ(plists.size(), 7u);
    for (const auto& p : plists) {
        std::string data = slurp(p);
        engine::PlistValue root;
        std::string error;
        ASSERT_TRUE(engine::parsePlist(data.data(), data.size(), root, error)) << p.filename() << ": " << error;
        engine::ParticleConfig cfg;
        ASSERT_TRUE(engine::readParticleConfig(root, cfg, error)) << p.filename() << ": " << error;
        EXPECT_GT(cfg.maxParticles, 0) << p.filename();
        EXPECT_GT(cfg.life, 0.f) << p.filename();
        // The texture must exist as a file of its own, even though the emitter also embeds a
        // picture, which is decoded next.
        EXPECT_TRUE(fs::exists(kResources / cfg.textureFileName)) << p.filename() << " names " << cfg.textureFileName;
        engine::Image embedded;
        ASSERT_TRUE(engine::decodeEmbeddedParticleImage(cfg.textureImageData, embedded, error))
            << p.filename() << ": " << error;
        EXPECT_FALSE(embedded.empty());
    }
}

TEST(ShippedAssets, ConfettiSkeletonAndAtlasFitTogether) {
    engine::SkeletonModel model;
    std::string error;
    ASSERT_TRUE(engine::parseSkeletonJson(slurp(kResources / "confeti.json"), 1.0f, model, error)) << error;
    engine::AtlasData atlas;
    ASSERT_TRUE(engine::parseTextureAtlas(slurp(kResources / "confeti.atlas"), atlas, error)) << error;
    // Exactly one page is required before pages[0] is used below.
    ASSERT_EQ(atlas.pages.size(), 1u);
    EXPECT_EQ(atlas.pages[0].file, "confeti.png");
    std::string page = slurp(kResources / atlas.pages[0].file);
    int w = 0, h = 0;
    ASSERT_TRUE(engine::readImageSize(reinterpret_cast<const uint8_t*>(page.data()), page.size(), w, h));
    EXPECT_EQ(atlas.pages[0].width, w);
    EXPECT_EQ(atlas.pages[0].height, h);

    const engine::SkeletonAnimationData* bum = model.findAnimation("bum");
    // Has to be an ASSERT, because the pointer is dereferenced from here on.
    ASSERT_NE(bum, nullptr);
    EXPECT_GE(bum->duration, 2.0f);
    EXPECT_LE(bum->duration, 3.2f);
    EXPECT_FALSE(bum->boneTimelines.empty());
    EXPECT_FALSE(bum->colorTimelines.empty());
    EXPECT_FALSE(bum->attachmentTimelines.empty());
    size_t attachments = 0;
    for (const auto& slotAttachments : model.skin) {
        for (const auto& a : slotAttachments) {
            ++attachments;
            // The region is looked up by the attachment's path, and a.path is also what a failure
            // prints.
            EXPECT_NE(atlas.findRegion(a.path), nullptr) << a.path;
        }
    }
    // Compares totals over the whole skin: as many attachments as there are slots.
    EXPECT_EQ(attachments, model.slots.size());
    // Every attachment key names an attachment of its slot (or hides it).
    for (const auto& tl : bum->attachmentTimelines) {
        for (const auto& k : tl.keys) {
            if (!k.name.empty()) {
                EXPECT_GE(k.attachment, 0) << k.name;
            }
        }
    }
}

} // namespace
