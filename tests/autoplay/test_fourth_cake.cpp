// A fourth cake is one entry in the cake catalogue and its art: cake 1's numbered art copied under the
// number 4 (its creams, patterns, dolls, sponge, outline and flame), a catalogue of the three cakes and
// that one, and the autoplay plays it from the main menu through the selection's fourth page to the
// saved picture and home, as the shipped cakes are played. No scene is told about the new cake.
#include "Autoplay.h"
#include "GameHarness.h"

#include "front/MainScreen.h"
#include "shell/GameState.h"
#include "workshop/CakeReady.h"
#include "cakes/Cakes.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr int kFourth = 4;

// Cake 1's numbered art under the number 4, in `dir`.
void copyPrincessArtAsCakeFour(const std::string& dir) {
    namespace fs = std::filesystem;
    const std::string from = harness::Harness::repositoryResources();
    struct Series {
        const char* princess;
        const char* fourth;
        int count; // 0: a single file
    };
    const Series series[] = {
        {"s_1_c_%d.png", "s_4_c_%d.png", 10},
        {"s_1_p_%d.png", "s_4_p_%d.png", 7},
        {"thumb_s_1_p_%d.png", "thumb_s_4_p_%d.png", 7},
        {"thumb_s_1_pattern_cream_%d.png", "thumb_s_4_pattern_cream_%d.png", 10},
        {"s_1_d_%d.png", "s_4_d_%d.png", 10},
        {"thumb_s_1_d_%d.png", "thumb_s_4_d_%d.png", 10},
        {"shape_1.png", "shape_4.png", 0},
        {"btn_shape_1_pattern.png", "btn_shape_4_pattern.png", 0},
        {"white_bgDummy_1.png", "white_bgDummy_4.png", 0},
        {"cakeFlamePartical1.plist", "cakeFlamePartical4.plist", 0},
    };
    for (const Series& s : series) {
        const NumberedFile source(s.princess), target(s.fourth);
        for (int n = s.count ? 1 : 0; n <= s.count; ++n) {
            const std::string a = s.count ? source(n) : s.princess;
            const std::string b = s.count ? target(n) : s.fourth;
            fs::copy_file(from + a, dir + b, fs::copy_options::overwrite_existing);
        }
    }
}

// The catalogue the game ships, and one more entry in its description: the princess cake's entry
// under the number 4 with its numbered art's names, on the next page of the selection.
std::vector<CakeSpec> catalogueWithAFourthCake() {
    nlohmann::json doc = nlohmann::json::parse(shippedCakeData());
    nlohmann::json fourth = doc["cakes"][0];
    fourth["number"] = kFourth;
    fourth["name"] = "fourth cake";
    fourth["mould"]["flame"] = "cakeFlamePartical4.plist";
    nlohmann::json& table = fourth["creamTable"];
    table["shape"] = "shape_4.png";
    table["cream"] = "s_4_c_%d.png";
    table["pattern"] = "s_4_p_%d.png";
    table["patternThumb"] = "thumb_s_4_p_%d.png";
    table["patternThumbCream"] = "thumb_s_4_pattern_cream_%d.png";
    table["patternButton"] = "btn_shape_4_pattern.png";
    table["outline"] = "white_bgDummy_4.png";
    fourth["stickerTable"]["dolls"]["picture"] = "s_4_d_%d.png";
    fourth["stickerTable"]["dolls"]["thumb"] = "thumb_s_4_d_%d.png";
    doc["cakes"].push_back(fourth);
    const CakeCatalogueRead read = readCakeCatalogue(doc.dump());
    EXPECT_TRUE(read.ok()) << read.error;
    return read.cakes;
}

struct FourthCake : ::testing::Test {
    void TearDown() override {
        setCakeCatalogue({});
        CakeReady::clearSkeletonCache();
    }
};

TEST_F(FourthCake, IsPlayedFromTheSelectionToTheSavedPicture) {
    harness::TempDir art;
    copyPrincessArtAsCakeFour(art.path());
    setCakeCatalogue(catalogueWithAFourthCake());
    ASSERT_TRUE(isKnownCake(cakeKind(kFourth)));

    // The copied art is found through the host's cache folder, which comes first in the search paths.
    game_test::GameOptions options;
    options.cachePath = art.path();
    game_test::GameHarness game(options);
    game.reachMainMenu();

    autoplay::FixedFrames frames;
    autoplay::Player player(frames);
    std::vector<std::string> moments;
    std::vector<std::string> fourthArtSeen, princessArtSeen;
    player.onMoment = [&](autoplay::Stage, const std::string& m) {
        moments.push_back(m);
        Scene* scene = game.h().runningScene();
        if (!scene) return;
        // What the scene shows of the cake, at each moment: the fourth cake's art, never cake 1's.
        for (Node* node : harness::Harness::findAll(scene, [](Node* n) { return dynamic_cast<Sprite*>(n); })) {
            const std::string& file = static_cast<Sprite*>(node)->getFileName();
            for (const char* prefix : {"s_4_", "shape_4", "btn_shape_4", "thumb_s_4_"})
                if (file.rfind(prefix, 0) == 0) fourthArtSeen.push_back(m + ": " + file);
            for (const char* prefix : {"s_1_", "shape_1", "btn_shape_1", "thumb_s_1_"})
                if (file.rfind(prefix, 0) == 0) princessArtSeen.push_back(m + ": " + file);
        }
    };
    ASSERT_NO_THROW(player.playCake(kFourth));

    EXPECT_EQ(moments,
              (std::vector<std::string>{"main-menu", "cake-selection", "kitchen", "kitchen-batter-poured", "oven",
                                        "oven-baked", "decorating", "decorating-done", "sticker-table",
                                        "sticker-table-dressed", "cake-ready", "cake-ready-saved", "main-menu-home"}));
    EXPECT_NE(game.layer<MainScreen>(), nullptr);
    EXPECT_EQ(cakeNumber(gameState().cake), kFourth);
    EXPECT_TRUE(player.cakeSaved());
    EXPECT_EQ(game.host().count("saveImageToLibrary"), 1u);
    const std::string dir = game.h().writableDir();
    for (const char* file : {"my_cakemacker.png", "my_cake.png", "my_image.jpg"})
        EXPECT_TRUE(FileUtils::getInstance().isFileExist(dir + file)) << file;

    EXPECT_FALSE(fourthArtSeen.empty()) << "the tables never showed the fourth cake's art";
    EXPECT_TRUE(princessArtSeen.empty()) << princessArtSeen.front();
    // Every picture the fourth cake asked for was there.
    for (const std::string& line : game.h().logLines()) {
        EXPECT_EQ(line.find("image not found"), std::string::npos) << line;
        EXPECT_EQ(line.find("there is no cake"), std::string::npos) << line;
    }
}

TEST_F(FourthCake, TheShippedGameOffersTheDescribedCakesAndRefusesAnUnknownOne) {
    // The game offers the cakes of its description, in its order, and no other.
    const nlohmann::json doc = nlohmann::json::parse(shippedCakeData());
    std::vector<int> described;
    for (const nlohmann::json& cake : doc["cakes"]) described.push_back(cake["number"].get<int>());
    EXPECT_EQ(cakeNumbers(), described);
    EXPECT_FALSE(isKnownCake(cakeKind(kFourth)));
    game_test::GameHarness game;
    game.reachMainMenu();
    autoplay::FixedFrames frames;
    autoplay::Player player(frames);
    EXPECT_THROW(player.playCake(kFourth), std::invalid_argument);
}

} // namespace
