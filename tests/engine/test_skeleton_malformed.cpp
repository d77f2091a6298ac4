// Broken skeletons and atlases: no data, an empty node, no crash, and a log line naming the file.
#include "FxRecorder.h"
#include "Harness.h"
#include "engine/nodes/SkeletonAnimation.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace engine;
using harness::Harness;

namespace {

// The page is 64 by 32 and holds one region, "red", at x 0 to 32. There is no "green" here, and
// the test for a missing region depends on that.
const char* kGoodAtlas = "skel.png\nsize: 64,32\nred\n  xy: 0, 0\n  size: 32, 32\n";

// Both arguments are pasted in unescaped and unchecked, which lets a case pass broken JSON
// straight through. `rest` must be empty or start with a comma, since it directly follows the
// value of "bones".
std::string skeletonWith(const std::string& bones, const std::string& rest = "") {
    return "{\"bones\":" + bones + rest + "}";
}

// The parent is listed before its child, the order that the "parent_after_child" case breaks.
// Cases that use these bones go wrong somewhere else in the text.
const std::string kBones = "[{\"name\":\"root\"},{\"name\":\"arm\",\"parent\":\"root\"}]";
const std::string kSlots = ",\"slots\":[{\"name\":\"s\",\"bone\":\"arm\",\"attachment\":\"red\"}]";

// The atlas is the good one throughout, so a refusal has to come from the skeleton text. The
// case's name is also passed as the file name, which ties the log line to the case.
TEST(SkeletonMalformed, BrokenSkeletonsLogAndGiveEmptyNodes) {
    harness::Options options;
    options.resources = fxtest::fixtures();
    Harness h(options);
    struct Case {
        const char* name;
        std::string json;
    };
    // "truncated" keeps 40 characters and so ends just after `"name":"arm",` with the object and
    // array still open. The numbers fail at different widths: 1e300 fits a double but not a float,
    // while 1e400 is past a double too. "deep_nesting" has balanced brackets, so its depth of
    // 100,000 must not exhaust the stack of whatever reads it.
    const Case cases[] = {
        {"empty", ""},
        {"not_json", "bones: root"},
        {"truncated", skeletonWith(kBones, kSlots).substr(0, 40)},
        {"top_is_array", "[1, 2, 3]"},
        {"no_bones", "{\"slots\":[]}"},
        {"bones_not_array", "{\"bones\":{\"root\":{}}}"},
        {"bone_without_name", skeletonWith("[{\"x\":1}]")},
        {"bone_number_is_text", skeletonWith("[{\"name\":\"root\",\"x\":\"left\"}]")},
        {"parent_after_child", skeletonWith("[{\"name\":\"root\"},{\"name\":\"a\",\"parent\":\"b\"},"
                                            "{\"name\":\"b\",\"parent\":\"root\"}]")},
        {"two_roots", skeletonWith("[{\"name\":\"root\"},{\"name\":\"other\"}]")},
        {"duplicate_bone", skeletonWith("[{\"name\":\"root\"},{\"name\":\"root\",\"parent\":\"root\"}]")},
        {"slot_unknown_bone", skeletonWith(kBones, ",\"slots\":[{\"name\":\"s\",\"bone\":\"leg\"}]")},
        {"slot_bad_colour", skeletonWith(kBones, ",\"slots\":[{\"name\":\"s\",\"bone\":\"arm\",\"color\":\"red\"}]")},
        {"slot_bad_blend", skeletonWith(kBones, ",\"slots\":[{\"name\":\"s\",\"bone\":\"arm\",\"blend\":\"glow\"}]")},
        {"skin_unknown_slot", skeletonWith(kBones, kSlots + ",\"skins\":{\"default\":{\"t\":{\"red\":{}}}}")},
        {"skin_attachment_not_object",
         skeletonWith(kBones, kSlots + ",\"skins\":[{\"name\":\"default\",\"attachments\":{\"s\":{\"red\":3}}}]")},
        {"animation_unknown_bone",
         skeletonWith(kBones, ",\"animations\":{\"bum\":{\"bones\":{\"leg\":{\"rotate\":[{\"time\":0}]}}}}")},
        {"animation_unknown_slot",
         skeletonWith(kBones, ",\"animations\":{\"bum\":{\"slots\":{\"t\":{\"color\":[{\"time\":0}]}}}}")},
        {"keys_out_of_order", skeletonWith(kBones, ",\"animations\":{\"bum\":{\"bones\":{\"arm\":{\"rotate\":"
                                                   "[{\"time\":1,\"angle\":5},{\"time\":0.5,\"angle\":0}]}}}}")},
        {"negative_time",
         skeletonWith(kBones, ",\"animations\":{\"bum\":{\"bones\":{\"arm\":{\"rotate\":[{\"time\":-1}]}}}}")},
        {"timeline_not_array",
         skeletonWith(kBones, ",\"animations\":{\"bum\":{\"bones\":{\"arm\":{\"rotate\":{\"time\":0}}}}}")},
        {"bad_curve_name", skeletonWith(kBones, ",\"animations\":{\"bum\":{\"bones\":{\"arm\":{\"rotate\":"
                                                "[{\"time\":0,\"curve\":\"wobbly\"},{\"time\":1}]}}}}")},
        {"short_bezier", skeletonWith(kBones, ",\"animations\":{\"bum\":{\"bones\":{\"arm\":{\"rotate\":"
                                              "[{\"time\":0,\"curve\":[0.5,0]},{\"time\":1}]}}}}")},
        // A handle past a float's range has no float value: refused before the conversion.
        {"bezier_past_a_float", skeletonWith(kBones, ",\"animations\":{\"bum\":{\"bones\":{\"arm\":{\"rotate\":"
                                                     "[{\"time\":0,\"curve\":[0.5,1e300,0.5,1]},{\"time\":1}]}}}}")},
        {"bezier_number_past_a_float", skeletonWith(kBones, ",\"animations\":{\"bum\":{\"bones\":{\"arm\":{\"rotate\":"
                                                            "[{\"time\":0,\"curve\":-1e300},{\"time\":1}]}}}}")},
        {"huge_number", skeletonWith("[{\"name\":\"root\",\"x\":1e400}]")},
        {"deep_nesting", std::string(100000, '[') + std::string(100000, ']')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing here means the last log line printed on a failure belongs to this case and not
        // to the one before.
        h.clearLog();
        SkeletonData* data = SkeletonData::createFromText(c.json, kGoodAtlas, fxtest::fixtures(), 1.f, c.name);
        EXPECT_EQ(data, nullptr);
        // The null from the refused load is passed on deliberately: the factory must still return
        // a node, because the next line dereferences it.
        auto* node = SkeletonAnimation::createWithData(data);
        EXPECT_TRUE(node->isEmpty());
        bool named = false;
        // Searching backwards from position 0 can match only at the start of the line, so this is
        // a prefix test. The reason after the name and colon is not compared, so its wording may
        // change without breaking this test.
        for (const std::string& line : h.logLines())
            if (line.rfind(std::string("skeleton: cannot load ") + c.name + ": ", 0) == 0) named = true;
        // The check for an empty log comes first because calling back() on an empty vector is
        // undefined.
        EXPECT_TRUE(named) << (h.logLines().empty() ? "(no log)" : h.logLines().back());
    }
}

TEST(SkeletonMalformed, BrokenAtlasesLogAndGiveEmptyNodes) {
    harness::Options options;
    options.resources = fxtest::fixtures();
    Harness h(options);
    // One skeleton text serves all the cases, so they differ only in their atlas.
    const std::string json = skeletonWith(kBones, kSlots + ",\"skins\":{\"default\":{\"s\":{\"red\":{}}}}");
    struct Case {
        const char* name;
        std::string atlas;
    };
    // "region_outside_page" reaches x 40 + 32 = 72 on a page 64 wide. "rotated_outside_page" would
    // fit as written, 48 by 16, but turned it stands 48 high on a page 32 high. The number in
    // "huge_number" has twenty digits and is past any 64-bit integer.
    const Case cases[] = {
        {"empty", ""},
        {"field_before_page", "size: 64,32\nskel.png\n"},
        {"bad_page_size", "skel.png\nsize: wide,tall\n"},
        {"bad_xy", "skel.png\nsize: 64,32\nred\n  xy: 0\n  size: 32, 32\n"},
        {"region_without_size", "skel.png\nsize: 64,32\nred\n  xy: 0, 0\n"},
        {"region_outside_page", "skel.png\nsize: 64,32\nred\n  xy: 40, 0\n  size: 32, 32\n"},
        {"rotated_outside_page", "skel.png\nsize: 64,32\nred\n  rotate: true\n  xy: 0, 0\n  size: 48, 16\n"},
        {"bad_rotate", "skel.png\nsize: 64,32\nred\n  rotate: sideways\n  xy: 0, 0\n  size: 32, 32\n"},
        {"huge_number", "skel.png\nsize: 99999999999999999999,32\n"},
        {"short_bounds", "skel.png\nsize: 64,32\nred\n  bounds: 0, 0, 32\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.clearLog();
        SkeletonData* data = SkeletonData::createFromText(json, c.atlas, fxtest::fixtures(), 1.f, c.name);
        EXPECT_EQ(data, nullptr);
        EXPECT_TRUE(SkeletonAnimation::createWithData(data)->isEmpty());
        bool named = false;
        for (const std::string& line : h.logLines())
            if (line.rfind(std::string("skeleton: cannot load ") + c.name + ": ", 0) == 0) named = true;
        EXPECT_TRUE(named) << (h.logLines().empty() ? "(no log)" : h.logLines().back());
    }
}

TEST(SkeletonMalformed, MissingRegionOrPageImageDrawsTheRestAndLogs) {
    harness::Options options;
    options.resources = fxtest::fixtures();
    Harness h(options);
    // Two slots hang on the same bone, one asking for "red" and one for "green", so a single load
    // covers both a region that is found and one that is not.
    const std::string json = skeletonWith(kBones,
                                          ",\"slots\":[{\"name\":\"a\",\"bone\":\"arm\",\"attachment\":\"red\"},"
                                          "{\"name\":\"b\",\"bone\":\"arm\",\"attachment\":\"green\"}],"
                                          "\"skins\":{\"default\":{\"a\":{\"red\":{}},\"b\":{\"green\":{}}}}");
    SkeletonData* data = SkeletonData::createFromText(json, kGoodAtlas, fxtest::fixtures(), 1.f, "partial.json");
    // Unlike the malformed cases, a missing region must not refuse the skeleton: it still loads
    // and logs what it lacks.
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(h.logged("skeleton: partial.json: no atlas region \"green\""));
    auto* node = SkeletonAnimation::createWithData(data);
    fxtest::RecordingRenderer r;
    node->visit(r, AffineTransform::IDENTITY);
    // One quad for "red" and none for "green".
    EXPECT_EQ(r.quadCount(), 1u);

    h.clearLog();
    // The atlas text itself is well formed, with an 8 by 8 region inside its page; what fails is
    // the page's image file.
    SkeletonData* noPage = SkeletonData::createFromText(json, "gone.png\nsize: 64,32\nred\n  xy: 0,0\n  size: 8,8\n",
                                                        fxtest::fixtures(), 1.f, "nopage.json");
    ASSERT_NE(noPage, nullptr);
    EXPECT_TRUE(h.logged("skeleton: nopage.json: page image gone.png missing"));
    // A second recorder keeps the quad from the first drawing out of this count, which has to be
    // zero.
    fxtest::RecordingRenderer r2;
    SkeletonAnimation::createWithData(noPage)->visit(r2, AffineTransform::IDENTITY);
    EXPECT_EQ(r2.quadCount(), 0u);
}

// A chain of `count` bones, each the parent of the next, with a slot, an attachment and a rotate
// timeline on every bone: every name is looked up while reading.
std::string boneChain(size_t count, size_t padTo = 0) {
    // The first bone is written outside the loop because it has no parent, so even a count of 0
    // gives one bone.
    std::string bones = "[{\"name\":\"b0\"}", slots, skin, timelines;
    for (size_t i = 1; i < count; ++i)
        bones += ",{\"name\":\"b" + std::to_string(i) + "\",\"parent\":\"b" + std::to_string(i - 1) + "\"}";
    bones += "]";
    // Slots, skins and timelines stop at 10,000 to keep the 60,000-bone text at roughly 3.4 MB.
    // With them on all its bones it would pass 4 MB and be refused for its size instead of its
    // bone count.
    for (size_t i = 0; i < count && i < 10000; ++i) {
        const std::string n = std::to_string(i);
        slots += std::string(i ? "," : "") + "{\"name\":\"s" + n + "\",\"bone\":\"b" + n + "\",\"attachment\":\"red\"}";
        skin += std::string(i ? "," : "") + "\"s" + n + "\":{\"red\":{}}";
        timelines += std::string(i ? "," : "") + "\"b" + n + "\":{\"rotate\":[{\"time\":0},{\"time\":1,\"angle\":5}]}";
    }
    std::string json = skeletonWith(bones, ",\"slots\":[" + slots + "],\"skins\":{\"default\":{" + skin +
                                               "}},\"animations\":{\"bum\":{\"bones\":{" + timelines + "}}}");
    // Spaces go in before the closing brace, where JSON allows them, and bring the text to exactly
    // `padTo` bytes. Text already that long is left alone, and the comparison keeps the unsigned
    // subtraction from wrapping.
    if (json.size() < padTo) json.insert(json.size() - 1, padTo - json.size(), ' ');
    return json;
}

// Large skeletons are read in one pass (names looked up through indexes) up to 10,000 bones and
// 4 MB of text; past either the file is refused at once with the reason, and the node is empty.
TEST(SkeletonMalformed, LargeSkeletonsLoadUpToTheCapsAndAreRefusedPastThem) {
    harness::Options options;
    options.resources = fxtest::fixtures();
    Harness h(options);
    struct Case {
        const char* name;
        std::string json;
        const char* refusal; // null: loads
    };
    // The cases sit on both sides of each cap: 10,000 and 10,001 bones, 4,194,304 and 4,194,305
    // bytes. "bones_200000" breaks both limits and expects the size message, so the size has to be
    // tested before the bones are counted.
    const Case cases[] = {
        {"bones_10000", boneChain(10000), nullptr},
        {"bones_10001", boneChain(10001), "more than 10000 bones"},
        {"text_4mb", boneChain(100, size_t(4) << 20), nullptr},
        {"text_4mb_and_a_byte", boneChain(100, (size_t(4) << 20) + 1), "larger than 4 MB"},
        {"bones_60000", boneChain(60000), "more than 10000 bones"},
        {"bones_200000", boneChain(200000), "larger than 4 MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.clearLog();
        SkeletonData* data = SkeletonData::createFromText(c.json, kGoodAtlas, fxtest::fixtures(), 1.f, c.name);
        if (!c.refusal) {
            ASSERT_NE(data, nullptr);
            const SkeletonModel& m = data->getModel();
            const size_t last = m.bones.size() - 1;
            EXPECT_EQ(m.findBone("b" + std::to_string(last)), int(last));
            // Bones keep the order of the text, so for 10,000 bones b9999 has index 9999 and
            // parent 9998.
            EXPECT_EQ(m.bones[last].parent, int(last) - 1);
            EXPECT_EQ(m.findSlot("s" + std::to_string(m.slots.size() - 1)), int(m.slots.size()) - 1);
            EXPECT_EQ(m.slots.back().setupAttachment, 0);
            ASSERT_NE(m.findAnimation("bum"), nullptr);
            // Slots and timelines come from the same loop in boneChain, so their counts must
            // agree.
            EXPECT_EQ(m.findAnimation("bum")->boneTimelines.size(), m.slots.size());
            // This name is one past the end of the chain, and a lookup that fails gives -1.
            EXPECT_EQ(m.findBone("b" + std::to_string(last + 1)), -1);
            continue;
        }
        EXPECT_EQ(data, nullptr);
        EXPECT_TRUE(SkeletonAnimation::createWithData(data)->isEmpty());
        const std::string said = std::string("skeleton: cannot load ") + c.name + ": " + c.refusal;
        bool named = false;
        // Here the whole line must match, reason included, so rewording a refusal means changing
        // the table as well.
        for (const std::string& line : h.logLines()) named |= line == said;
        EXPECT_TRUE(named) << (h.logLines().empty() ? "(no log)" : h.logLines().back());
    }
}

// An atlas with many regions is matched to its attachments through an index, and one past 4 MB of
// text is refused.
TEST(SkeletonMalformed, LargeAtlasesAreIndexedAndCapped) {
    std::string atlas = "skel.png\nsize: 2048,2048\n";
    // The regions all lie on the same texel; overlapping is allowed, and only the names matter
    // here.
    for (int i = 0; i < 50000; ++i) atlas += "r" + std::to_string(i) + "\n  xy: 0, 0\n  size: 1, 1\n";
    AtlasData data;
    std::string why;
    // A second "r7" is appended after the 50,000 regions, at another place and size. It goes into
    // a temporary string, so `atlas` itself stays without it.
    ASSERT_TRUE(parseTextureAtlas(atlas + "r7\n  xy: 5, 5\n  size: 2, 2\n", data, why)) << why;
    ASSERT_NE(data.findRegion("r49999"), nullptr);
    // The result points into `regions`, so subtracting the start of the vector gives the index.
    EXPECT_EQ(data.findRegion("r49999") - data.regions.data(), 49999);
    // The first "r7" has x 0 and the appended one x 5, so the value shows which was found.
    EXPECT_EQ(data.findRegion("r7")->x, 0) << "the first region of a name is the one found";
    EXPECT_EQ(data.findRegion("r50000"), nullptr);
    // The text is about 1.5 MB at this point, so the resize lengthens it with blank lines to one
    // byte past the cap, leaving size as the reason to refuse it.
    atlas.resize((size_t(4) << 20) + 1, '\n');
    EXPECT_FALSE(parseTextureAtlas(atlas, data, why));
    EXPECT_EQ(why, "larger than 4 MB");
}

} // namespace
