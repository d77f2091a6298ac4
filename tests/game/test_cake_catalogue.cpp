// The cake catalogue as the game reads it from its description: the shipped one reads, and a fault
// in a description is refused with the cake and the field named, never a cake half read.
#include "cakes/Cakes.h"

#include "Harness.h"
#include "engine/base/Log.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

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

// TOVANELLE_CAKES names a folder with a description of its own: the game offers its cakes and looks for
// files in the folder; a folder without one, or with one that does not read, is an error line naming
// it and the shipped cakes. (The variable is read when the catalogue is read again.)
TEST(CakeCatalogue, AFolderNamedByTheEnvironmentReplacesTheShippedCakesOnlyWhenItsDescriptionReads) {
    const char* before = std::getenv("TOVANELLE_CAKES");
    const std::string saved = before ? before : "";
    std::vector<std::string> errors;
    engine::setLogSink([&](const std::string& line) { errors.push_back(line); });
    std::vector<int> shippedNumbers;
    const json described = shipped();
    for (const json& c : described["cakes"]) shippedNumbers.push_back(c["number"].get<int>());

    harness::TempDir dir;
    const std::string folder = dir.path();
    json doc = shipped();
    json one = doc["cakes"][1];
    one["number"] = 7;
    doc["cakes"] = json::array({one});
    std::ofstream(folder + "/cakes.json") << doc.dump();
    ::setenv("TOVANELLE_CAKES", folder.c_str(), 1);
    ASSERT_TRUE(setCakeCatalogue({}));
    EXPECT_EQ(cakeNumbers(), std::vector<int>{7});
    EXPECT_EQ(cakeArtFolder(), folder.back() == '/' ? folder : folder + "/");

    struct Bad {
        const char* what;
        std::string text; // empty: no file at all
        const char* error;
    };
    json twice = shipped();
    twice["cakes"][2]["number"] = 2;
    const Bad bad[] = {
        {"no description", "", "holds no readable cakes.json"},
        {"not JSON", "{\"cakes\": [", "the cake description is not JSON"},
        {"a number used twice", twice.dump(), "cake 2: number 2 is used by two cakes"},
    };
    for (const Bad& b : bad) {
        std::remove((folder + "/cakes.json").c_str());
        if (!b.text.empty()) std::ofstream(folder + "/cakes.json") << b.text;
        errors.clear();
        ASSERT_TRUE(setCakeCatalogue({}));
        EXPECT_EQ(cakeNumbers(), shippedNumbers) << b.what;
        EXPECT_EQ(cakeArtFolder(), "") << b.what;
        ASSERT_EQ(errors.size(), 1u) << b.what;
        EXPECT_NE(errors[0].find(b.error), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(folder), std::string::npos) << errors[0];
    }

    engine::setLogSink(nullptr);
    if (saved.empty()) ::unsetenv("TOVANELLE_CAKES");
    else ::setenv("TOVANELLE_CAKES", saved.c_str(), 1);
    ASSERT_TRUE(setCakeCatalogue({}));
}

} // namespace
