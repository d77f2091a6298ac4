// The cake catalogue as the game reads it from its description: the shipped one reads, and a fault
// in a description is refused with the cake and the field named, never a cake half read.
#include "cakes/Cakes.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

using json = nlohmann::json;

json shipped() { return json::parse(shippedCakeData()); }

TEST(CakeCatalogue, TheShippedDescriptionReadsIntoPagesOfTheSelection) {
    const CakeCatalogueRead read = readCakeCatalogue(shippedCakeData());
    ASSERT_TRUE(read.ok()) << read.error;
    ASSERT_EQ(read.cakes.size(), shipped()["cakes"].size());
    // Each cake stands on its own page of the strip (768 wide, the first at 386), its name button
    // half a point to the right on the line at 145.
    for (size_t i = 0; i < read.cakes.size(); ++i) {
        EXPECT_FLOAT_EQ(read.cakes[i].selection.at.x, 386.f + 768.f * static_cast<float>(i)) << i;
        EXPECT_FLOAT_EQ(read.cakes[i].selection.nameButtonAt.x, 386.5f + 768.f * static_cast<float>(i)) << i;
        EXPECT_FLOAT_EQ(read.cakes[i].selection.nameButtonAt.y, 145.f) << i;
    }
}

// A description with one change to the second cake, and the error it must give.
struct Fault {
    const char* what;
    void (*plant)(json& cake);
    const char* error;
};

TEST(CakeCatalogue, AFaultyDescriptionIsRefusedNamingTheCakeAndTheField) {
    const Fault faults[] = {
        {"duplicate number", [](json& c) { c["number"] = 1; }, "cake 1: number 1 is used by two cakes"},
        {"missing number", [](json& c) { c.erase("number"); }, "the cake at place 2: number is missing"},
        {"number zero", [](json& c) { c["number"] = 0; }, "cake 0: number is not at least 1"},
        {"missing field", [](json& c) { c["creamTable"].erase("patternCount"); },
         "cake 2: creamTable.patternCount is missing"},
        {"missing table", [](json& c) { c.erase("mould"); }, "cake 2: mould is missing"},
        {"wrong kind", [](json& c) { c["selection"]["voiceSeconds"] = "long"; },
         "cake 2: selection.voiceSeconds is not a number"},
        {"empty file name", [](json& c) { c["mould"]["baked"] = ""; }, "cake 2: mould.baked is not a file name"},
        {"series without %d", [](json& c) { c["creamTable"]["cream"] = "s_2_c.png"; },
         "cake 2: creamTable.cream needs one %d"},
        {"bad point", [](json& c) { c["creamTable"]["shapeAt"] = json::array({1}); },
         "cake 2: creamTable.shapeAt is not a point [x, y]"},
        {"bad step",
         [](json& c) {
             c["creamTable"]["toolPath"][3] = json::array({1, 2});
         },
         "cake 2: creamTable.toolPath[3] is not [x, y, seconds]"},
        {"unknown reveal", [](json& c) { c["creamTable"]["reveal"] = "fromBelow"; },
         "cake 2: creamTable.reveal is not \"fromTop\" or \"fromLeft\""},
        {"half an offer",
         [](json& c) {
             c["stickerTable"]["dolls"] = {{"picture", "s_2_d_%d.png"}};
         },
         "cake 2: stickerTable.dolls.thumb is missing"},
    };
    for (const Fault& f : faults) {
        json doc = shipped();
        f.plant(doc["cakes"][1]);
        const CakeCatalogueRead read = readCakeCatalogue(doc.dump());
        EXPECT_EQ(read.error, f.error) << f.what;
        EXPECT_TRUE(read.cakes.empty()) << f.what;
    }
    EXPECT_EQ(readCakeCatalogue("{\"cakes\": [").error, "the cake description is not JSON");
    EXPECT_EQ(readCakeCatalogue("{\"cakes\": []}").error, "the cake description has no list \"cakes\"");
}

TEST(CakeCatalogue, SettingACatalogueWithOneNumberTwiceLeavesTheCatalogueAsItWas) {
    const std::vector<int> before = cakeNumbers();
    std::vector<CakeSpec> cakes = cakeCatalogue();
    ASSERT_GE(cakes.size(), 2u);
    cakes[1].kind = cakes[0].kind;
    EXPECT_FALSE(setCakeCatalogue(cakes));
    EXPECT_EQ(cakeNumbers(), before);
    EXPECT_TRUE(setCakeCatalogue({}));
    EXPECT_EQ(cakeNumbers(), before);
}

} // namespace
