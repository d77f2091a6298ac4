// A new cake is one entry in the cake description and its art. Each cake of the catalogue in force is
// played from the main menu through its page of the selection to the saved picture and home, and what
// the scenes show of a cake is its own art, never another cake's. Run on the shipped description, this
// plays the three cakes; the fourth-cake test (fourth_cake.py) runs it again on a description with one
// more entry and its art, named by TOVANELLE_CAKES, and checks that the new cake was among those played.
#include "Autoplay.h"
#include "GameHarness.h"

#include "front/MainScreen.h"
#include "shell/GameState.h"
#include "workshop/CakeReady.h"
#include "cakes/Cakes.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Every file a cake's fields name past the selection (whose strip shows every cake): its mould, baked
// cake, sponge, creams, patterns, outline and what the sticker table offers.
std::set<std::string> filesOfCake(const CakeSpec& cake) {
    std::set<std::string> files;
    const auto name = [&](const std::string& file) {
        if (!file.empty()) files.insert(file);
    };
    const auto series = [&](const NumberedFile& pattern, int count) {
        if (pattern.empty()) return;
        for (int n = 1; n <= count; ++n) files.insert(pattern(n));
    };
    for (const std::string* f : {&cake.mould.mould, &cake.mould.paste, &cake.mould.front, &cake.mould.baked}) name(*f);
    const CakeSpec::CreamTableSpec& table = cake.creamTable;
    name(table.shape);
    name(table.patternButton);
    name(table.outline);
    series(table.cream, 10);
    series(table.pattern, table.patternCount);
    series(table.patternThumb, table.patternCount);
    series(table.patternThumbCream, 10);
    for (const StickerOffer* offer : {&cake.stickerTable.dolls, &cake.stickerTable.photos}) {
        series(offer->picture, 10);
        series(offer->thumb, 10);
    }
    return files;
}

// The text of the description in force: the folder's of TOVANELLE_CAKES, or the shipped one.
std::string descriptionInForce() {
    if (cakeArtFolder().empty()) return shippedCakeData();
    std::ifstream in(cakeArtFolder() + "cakes.json", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct EveryCake : ::testing::TestWithParam<int> {
    void TearDown() override { CakeReady::clearSkeletonCache(); }
};

TEST_P(EveryCake, IsPlayedFromTheSelectionToTheSavedPictureWithItsOwnArt) {
    const int number = GetParam();
    const CakeSpec& cake = cakeSpec(cakeKind(number));
    const std::set<std::string> own = filesOfCake(cake);
    std::set<std::string> others; // the other cakes' art that this one does not share
    for (const CakeSpec& other : cakeCatalogue())
        if (other.kind != cake.kind)
            for (const std::string& f : filesOfCake(other))
                if (!own.count(f)) others.insert(f);

    game_test::GameHarness game;
    game.reachMainMenu();

    autoplay::FixedFrames frames;
    autoplay::Player player(frames);
    std::vector<std::string> moments;
    std::set<std::string> ownSeen;
    std::vector<std::string> othersSeen;
    player.onMoment = [&](autoplay::Stage, const std::string& m) {
        moments.push_back(m);
        Scene* scene = game.h().runningScene();
        if (!scene) return;
        for (Node* node : harness::Harness::findAll(scene, [](Node* n) { return dynamic_cast<Sprite*>(n); })) {
            const std::string& file = static_cast<Sprite*>(node)->getFileName();
            if (own.count(file)) ownSeen.insert(file);
            if (others.count(file)) othersSeen.push_back(m + ": " + file);
        }
    };
    ASSERT_NO_THROW(player.playCake(number));

    EXPECT_EQ(moments,
              (std::vector<std::string>{"main-menu", "cake-selection", "kitchen", "kitchen-batter-poured", "oven",
                                        "oven-baked", "decorating", "decorating-done", "sticker-table",
                                        "sticker-table-dressed", "cake-ready", "cake-ready-saved", "main-menu-home"}));
    EXPECT_NE(game.layer<MainScreen>(), nullptr);
    EXPECT_EQ(cakeNumber(gameState().cake), number);
    EXPECT_TRUE(player.cakeSaved());
    EXPECT_EQ(game.host().count("saveImageToLibrary"), 1u);
    const std::string dir = game.h().writableDir();
    for (const char* file : {"my_cakemacker.png", "my_cake.png", "my_image.jpg"})
        EXPECT_TRUE(FileUtils::getInstance().isFileExist(dir + file)) << file;

    // The scenes showed the cake's own mould, sponge, cream and pattern, and nothing of another cake.
    for (const std::string& file :
         {cake.mould.mould, cake.mould.baked, cake.creamTable.shape, cake.creamTable.patternButton})
        EXPECT_TRUE(ownSeen.count(file)) << "the scenes never showed " << file;
    EXPECT_TRUE(othersSeen.empty()) << othersSeen.front();
    // Every picture the cake asked for was there.
    for (const std::string& line : game.h().logLines()) {
        EXPECT_EQ(line.find("image not found"), std::string::npos) << line;
        EXPECT_EQ(line.find("there is no cake"), std::string::npos) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(EachCake, EveryCake, ::testing::ValuesIn(cakeNumbers()));

TEST(CakesInForce, TheGameOffersTheDescribedCakesAndRefusesTheNextNumber) {
    // The game offers the cakes of its description, in its order, and no other.
    const nlohmann::json doc = nlohmann::json::parse(descriptionInForce());
    std::vector<int> described;
    for (const nlohmann::json& cake : doc["cakes"]) described.push_back(cake["number"].get<int>());
    EXPECT_EQ(cakeNumbers(), described);
    const int next = *std::max_element(described.begin(), described.end()) + 1;
    EXPECT_FALSE(isKnownCake(cakeKind(next)));
    game_test::GameHarness game;
    game.reachMainMenu();
    autoplay::FixedFrames frames;
    autoplay::Player player(frames);
    EXPECT_THROW(player.playCake(next), std::invalid_argument);
}

} // namespace
