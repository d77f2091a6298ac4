// The pictures a scene is prepared with are the ones its build shows: every scene built as the game
// builds it (after a button emptied the texture cache), for each cake and for other choices and
// switches, and the files it loaded compared with its list. A list that misses a picture only costs
// speed, one with a picture too many only memory; both are caught here.
#include "GameHarness.h"

#include "front/MainScreen.h"
#include "front/Splash.h"
#include "shell/GameState.h"
#include "toolkit/ScenePictures.h"
#include "toolkit/SceneRoutes.h"
#include "workshop/BatterKitchen.h"
#include "workshop/CakeReady.h"
#include "workshop/CakeSelection.h"
#include "cakes/Cakes.h"
#include "workshop/CreamTable.h"
#include "workshop/Oven.h"
#include "workshop/StickerTable.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace engine;

namespace {

struct Choices {
    int cake, cream, pattern, sticker, doll, photo;
    bool music, effects;
};

// What the cache holds, as full paths, the writable folder's own pictures left out.
std::set<std::string> loaded() {
    const std::string writable = FileUtils::getInstance().getWritablePath();
    std::set<std::string> files;
    for (const std::string& key : TextureCache::getInstance().getTextureKeys())
        if (key.compare(0, writable.size(), writable) != 0) files.insert(key);
    return files;
}

std::set<std::string> listed(ScenePictures scene) {
    std::set<std::string> files;
    for (const std::string& name : picturesOfScene(scene)) {
        const std::string path = FileUtils::getInstance().fullPathForFilename(name);
        files.insert(path.empty() ? "(missing) " + name : path);
    }
    return files;
}

std::string difference(const std::set<std::string>& a, const std::set<std::string>& b) {
    std::string out;
    for (const std::string& f : a)
        if (!b.count(f)) out += " " + f.substr(f.rfind('/') + 1);
    return out.empty() ? " (none)" : out;
}

struct ScenePicturesTest : ::testing::TestWithParam<Choices> {
    void TearDown() override { CakeReady::clearSkeletonCache(); }
};

} // namespace

TEST_P(ScenePicturesTest, EachListIsWhatItsSceneShows) {
    const Choices c = GetParam();
    game_test::GameHarness game;
    GameState& state = gameState();
    state.cake = cakeKind(c.cake), state.cream = c.cream, state.pattern = c.pattern;
    state.sticker = c.sticker, state.doll = c.doll, state.photo = c.photo;
    state.musicOn = c.music, state.effectsOn = c.effects;
    struct Built {
        ScenePictures list;
        std::function<void()> build;
    };
    auto replaceWith = [&game](std::function<Scene*()> make) {
        return [&game, make] {
            leaveSceneByButton();
            Director::getInstance().replaceScene(make());
            game.h().step();
        };
    };
    const std::vector<Built> scenes = {
        {ScenePictures::Splash, replaceWith([] { return Splash::createScene(); })},
        {ScenePictures::MainMenu, replaceWith([] { return MainScreen::createScene(); })},
        {ScenePictures::CakeSelection, replaceWith([] { return CakeSelection::createScene(); })},
        {ScenePictures::Kitchen, replaceWith([] { return BatterKitchen::createScene(); })},
        {ScenePictures::Oven, replaceWith([] { return Oven::createScene(); })},
        {ScenePictures::Decorating, replaceWith([] { return CreamTable::createScene(); })},
        {ScenePictures::StickerTable, replaceWith([] { return StickerTable::createScene(); })},
    };
    for (const Built& scene : scenes) {
        SCOPED_TRACE("scene " + std::to_string(int(scene.list)));
        scene.build();
        const std::set<std::string> shown = loaded(), list = listed(scene.list);
        EXPECT_EQ(shown, list) << "shown, not listed:" << difference(shown, list)
                               << "\nlisted, not shown:" << difference(list, shown);
    }
    // The cake-ready layer over the live sticker table, as its next button adds it (a birthday tag
    // chosen, then next): what the layer loads is on its list (which holds the table's too, for them
    // to stay through the emptying).
    auto* table = game.layer<StickerTable>();
    ASSERT_NE(table, nullptr);
    harness::Harness& h = game.h();
    h.advance(0.6); // the sticker menu slides in
    h.tap(table, table->buttonPoint(StickerTable::Button::Tag));
    h.advance(1.7);
    const auto tags = table->shownThumbs(StickerTable::Button::Tag);
    ASSERT_FALSE(tags.empty());
    h.tap(table, tags.front().second);
    h.advance(0.6);
    ASSERT_TRUE(table->isTagOnCake());
    h.tap(table, table->buttonPoint(StickerTable::Button::Next));
    ASSERT_TRUE(h.stepUntil([&] { return table->isCakeReadyShown(); }, 200));
    h.step();
    const std::set<std::string> shown = loaded(), list = listed(ScenePictures::CakeReady);
    EXPECT_EQ(difference(shown, list), " (none)") << "shown by the cake-ready layer, not listed";
    EXPECT_EQ(difference(listed(ScenePictures::StickerTable), list), " (none)");
}

INSTANTIATE_TEST_SUITE_P(Choices, ScenePicturesTest,
                         ::testing::Values(Choices{1, 1, 1, 1, 1, 1, true, true}, Choices{2, 4, 9, 7, 3, 2, false, true},
                                           Choices{3, 10, 10, 10, 10, 10, true, false},
                                           Choices{1, 7, 7, 2, 8, 5, false, false}));

// Every cake of the catalogue in force (a new one included), with its first items.
std::vector<Choices> firstChoicesOfEachCake() {
    std::vector<Choices> rows;
    for (int cake : cakeNumbers()) rows.push_back(Choices{cake, 1, 1, 1, 1, 1, true, true});
    return rows;
}
std::string cakeName(const ::testing::TestParamInfo<Choices>& row) { return "Cake" + std::to_string(row.param.cake); }
INSTANTIATE_TEST_SUITE_P(EachCake, ScenePicturesTest, ::testing::ValuesIn(firstChoicesOfEachCake()), cakeName);
