// The cake-ready presentation over the sticker table: what it shows for each cake (the smaller, lower
// princess cake), the clean composition kept for pictures, the confetti from the cached skeleton (a
// second cake does not read the file again), the victory sound, home (blocked by the save popup, then
// to the main menu with input left on and the texture cache kept), and art that is missing.
#include "StickerFixture.h"

#include "GameHarness.h"
#include "front/MainScreen.h"
#include "shell/GameState.h"
#include "cakes/Cakes.h"
#include "toolkit/SavePopup.h"

using namespace engine;
// The tests live in the fixture's namespace: its name is the game class's too (::StickerTable).
namespace sticker_test {

namespace {

void expectAt(const Node* node, const Vec2& p, const char* what) {
    ASSERT_NE(node, nullptr) << what;
    EXPECT_NEAR(node->getPositionX(), p.x, 0.01f) << what;
    EXPECT_NEAR(node->getPositionY(), p.y, 0.01f) << what;
}

struct CakeReadyTest : StickerTable {
    // The table with a tag applied, then next: the presentation over it.
    const CakeReady* dressAndFinish(int cake) {
        start(cake);
        if (HasFatalFailure()) return nullptr;
        open(table->tagButton());
        choose(table->tagThumbs(), 1);
        close();
        game->audio().clear();
        game->host();
        return finish();
    }
};

} // namespace

TEST_F(CakeReadyTest, PresentsTheFinishedCakeOfEachCake) {
    struct Row {
        int cake;
        float y, scale;
        Vec2 sharePlace;
    };
    for (const Row& r : {Row{1, 1024 - 648.5f, 0.45f, {380, 510}}, Row{2, 1024 - 608.5f, 0.6f, {386.5f, 515}},
                         Row{3, 1024 - 608.5f, 0.6f, {385, 509}}}) {
        SCOPED_TRACE(r.cake);
        const CakeReady* ready = dressAndFinish(r.cake);
        ASSERT_NE(ready, nullptr);
        const std::string cakeFile = h().writableDir() + "my_cake.png";
        ASSERT_NE(ready->cakeImage(), nullptr);
        EXPECT_EQ(ready->cakeImage()->getFileName(), cakeFile);
        expectAt(ready->cakeImage(), Vec2(397.5f, r.y), "cake on the board");
        EXPECT_FLOAT_EQ(ready->cakeImage()->getScaleX(), r.scale);
        EXPECT_EQ(ready->cakeImage()->getLocalZOrder(), 1);
        expectAt(ready->overlaySprite(), Vec2(384, 512), "overlay");
        expectAt(ready->boardSprite(), Vec2(391.5f, 514), "board");
        EXPECT_EQ(ready->boardSprite()->getFileName(), "bg_ready_to_serve.png");
        expectAt(ready->homeButton(), Vec2(567.5f, 335.5f), "home");
        expectAt(ready->saveButton(), Vec2(188.5f, 335.5f), "save");
        expectAt(ready->shareButton(), Vec2(378.5f, 335.5f), "share");
        const std::vector<const Node*> order = {ready->homeButton(), ready->shareButton(), ready->saveButton()};
        const auto& children = ready->buttonMenu()->getChildren();
        EXPECT_EQ(std::vector<const Node*>(children.begin(), children.end()), order);
        EXPECT_EQ(ready->buttonMenu()->getLocalZOrder(), 3);

        // The clean composition: background, table, and the cake where the decoratives lay.
        ASSERT_NE(ready->shareLayer(), nullptr);
        EXPECT_FALSE(ready->shareLayer()->isVisible());
        EXPECT_EQ(ready->shareLayer()->getLocalZOrder(), 999);
        ASSERT_EQ(ready->shareLayer()->getChildrenCount(), 3u);
        const auto* cake = harness::Harness::findBySpriteFile(ready->shareLayer(), cakeFile);
        ASSERT_NE(cake, nullptr);
        expectAt(cake, r.sharePlace, "cake in the composition");
        expectAt(harness::Harness::findBySpriteFile(ready->shareLayer(), "cd_table_1.png"), Vec2(376, 508), "table");
        expectAt(harness::Harness::findBySpriteFile(ready->shareLayer(), "cd_bg.png"), Vec2(384, 512), "background");

        // Confetti: "bum" once, from the top edge; the victory sound once.
        ASSERT_NE(ready->confetti(), nullptr);
        EXPECT_FALSE(ready->confetti()->isEmpty());
        EXPECT_EQ(ready->confetti()->getCurrentAnimationName(0), "bum");
        expectAt(ready->confetti(), Vec2(384, 1024 + 168), "confetti");
        EXPECT_FLOAT_EQ(ready->confetti()->getScaleX(), 0.5f);
        EXPECT_EQ(ready->confetti()->getLocalZOrder(), 9999);
        EXPECT_EQ(effects("word complite win sound.mp3"), 1u);
        EXPECT_EQ(game->host().callsTo("analyticsSetScreen").back().arg, "Tovanelle : CakeReady|Tovanelle : CakeReady");
        // The table's 0.75 squeeze carries over.
        EXPECT_FLOAT_EQ(ready->getNodeToWorldTransform().d, 0.75f);
        h().advance(4.0);
        EXPECT_TRUE(ready->confetti()->isTrackComplete(0)) << "played once";
    }
}

TEST_F(CakeReadyTest, TouchesAreTakenAndDoNotReachTheTableUnderneath) {
    const CakeReady* ready = dressAndFinish(2);
    ASSERT_NE(ready, nullptr);
    h().tap(table, Vec2(100, 700));
    EXPECT_NEAR(ready->touchPoint().x, 100.f, 1e-3f);
    EXPECT_NEAR(ready->touchPoint().y, 700.f, 1e-3f);
    EXPECT_NE(table->touchPoint(), Vec2(100, 700)) << "the table under the layer handled the touch";
}

TEST_F(CakeReadyTest, HomeWaitsForTheSavePopupThenLeavesForTheMainMenu) {
    const CakeReady* ready = dressAndFinish(3);
    ASSERT_NE(ready, nullptr);
    press(ready->saveButton());
    auto* popup = coverOn<SavePopup>(ready);
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(h().stepUntil([&] { return game->host().count("saveImageToLibrary") == 1; }));

    game->audio().clear();
    press(ready->homeButton());
    h().advance(0.6);
    EXPECT_EQ(effects("btn.mp3"), 0u);
    EXPECT_NE(game->layer<::StickerTable>(), nullptr) << "home left while the save popup was open";

    press(popup->closeButton());
    h().advance(0.2);
    ASSERT_FALSE(isLayerCovered(ready));

    const size_t textures = TextureCache::getInstance().getTextureCount();
    game->audio().clear();
    press(ready->homeButton());
    EXPECT_EQ(effects("btn.mp3"), 1u);
    // Input stays on and the cache keeps its textures on this way out.
    EXPECT_TRUE(Director::getInstance().getEventDispatcher().isEnabled());
    EXPECT_GE(TextureCache::getInstance().getTextureCount(), textures);
    EXPECT_EQ(game->layer<MainScreen>(), nullptr);
    h().advance(0.55);
    EXPECT_NE(game->layer<MainScreen>(), nullptr) << "the main menu after a 0.5 s fade";
}

// Home at once, then play at once: the victory sound (2.66 s) is still ringing when the main menu's
// play button is pressed, and it is heard to its end over the fade to the cake selection, as is the
// play button's click.
TEST_F(CakeReadyTest, HomeThenPlayLetTheVictorySoundFinish) {
    const CakeReady* ready = dressAndFinish(2);
    ASSERT_NE(ready, nullptr);
    const auto victory = game->audio().effectsPlayed("word complite win sound.mp3");
    ASSERT_EQ(victory.size(), 1u);
    const size_t before = effects("btn.mp3");
    press(ready->homeButton());
    ASSERT_TRUE(h().stepUntil([&] { return game->layer<MainScreen>() != nullptr; }, 60));
    MainScreen* menu = game->layer<MainScreen>();
    h().tap(menu, menu->playButton()->getPosition());
    const auto clicks = game->audio().effectsPlayed("btn.mp3");
    ASSERT_EQ(clicks.size(), before + 2) << "home's click and play's click";
    ASSERT_LT(clicks.back().time - victory[0].time, 2.0) << "play came while the victory sound was ringing";
    h().advance(2.0);
    EXPECT_LT(game_test::effectCutAt(game->audio(), victory[0].handle), 0.0) << "the victory sound was cut";
    EXPECT_LT(game_test::effectCutAt(game->audio(), clicks.back().handle), 0.0) << "the click was cut";
}

TEST_F(CakeReadyTest, ASecondCakeUsesTheCachedConfetti) {
    SkeletonData::clearCache();
    CakeReady::clearSkeletonCache();
    const CakeReady* first = dressAndFinish(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(SkeletonData::parseCount("confeti.json"), 1u);
    SkeletonData* data = first->confetti()->getSkeletonData();
    ASSERT_NE(data, nullptr);

    // The engine's own cache forgets the file: only the game's cache can spare a second read.
    SkeletonData::clearCache();
    press(first->homeButton());
    h().advance(0.6);
    ASSERT_NE(game->layer<MainScreen>(), nullptr);
    h().runScene(::StickerTable::createScene());
    table = game->layer<::StickerTable>();
    ASSERT_NE(table, nullptr);
    h().advance(0.6);
    open(table->tagButton());
    choose(table->tagThumbs(), 2);
    close();
    const CakeReady* second = finish();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(SkeletonData::parseCount("confeti.json"), 0u) << "the skeleton was read again";
    EXPECT_EQ(second->confetti()->getSkeletonData(), data);
    EXPECT_EQ(second->confetti()->getCurrentAnimationName(0), "bum");
}

TEST_F(CakeReadyTest, WithoutArtThePresentationIsEmptyButWhole) {
    start(2, false, false);
    open(table->tagButton());
    choose(table->tagThumbs(), 1);
    close();
    CakeReady::clearSkeletonCache();
    SkeletonData::clearCache();
    harness::TempDir empty;
    FileUtils& files = FileUtils::getInstance();
    const std::string root = files.getDefaultResourceRootPath();
    const std::vector<std::string> paths = files.getSearchPaths();
    files.setDefaultResourceRootPath(empty.path());
    files.setSearchPaths({});
    files.purgeCachedEntries();
    TextureCache::getInstance().removeAllTextures();

    press(table->nextButton());
    ASSERT_TRUE(h().stepUntil([&] { return table->isCakeReadyShown(); }, 200));
    const auto* ready = coverOn<CakeReady>(table);
    ASSERT_NE(ready, nullptr);
    EXPECT_FALSE(ready->cakeImage()->hasTexture()) << "no my_cake.png could be made without its outline";
    ASSERT_NE(ready->confetti(), nullptr);
    EXPECT_TRUE(ready->confetti()->isEmpty());
    EXPECT_EQ(CakeReady::cachedSkeletons(), 0u) << "a failed load is not kept";
    h().advance(1.0);

    // Once the files are there again, the next presentation has its confetti.
    files.setDefaultResourceRootPath(root);
    files.setSearchPaths(paths);
    files.purgeCachedEntries();
    ready = dressAndFinish(2);
    ASSERT_NE(ready, nullptr);
    EXPECT_FALSE(ready->confetti()->isEmpty());
}

TEST_F(CakeReadyTest, DamagedPicturesGiveEmptyNodesAndTheGameGoesOn) {
    // A truncated decoratives picture: the cake is shown without decoratives.
    game_test::GameOptions o;
    game = std::make_unique<game_test::GameHarness>(o);
    gameState().cake = cakeKind(1);
    const std::string decor = h().writableDir() + "my_cakemacker.png";
    const char junk[] = "\x89PNG\r\n\x1a\n truncated";
    ASSERT_TRUE(FileUtils::writeFileAtomically(decor, junk, sizeof junk));
    h().runScene(::StickerTable::createScene());
    table = game->layer<::StickerTable>();
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->decorSnapshot(), nullptr);
    EXPECT_FALSE(table->decorSnapshot()->hasTexture());
    h().advance(0.6);
    open(table->tagButton());
    choose(table->tagThumbs(), 1);
    close();

    // The dressed-cake picture is damaged after it was written: the presentation shows no cake.
    press(table->nextButton());
    const std::string cake = h().writableDir() + "my_cake.png";
    ASSERT_TRUE(h().stepUntil([&] { return h().logged("filepath : " + cake); }));
    ASSERT_TRUE(FileUtils::writeFileAtomically(cake, junk, sizeof junk));
    TextureCache::getInstance().removeAllTextures();
    h().stepUntil([&] { return table->isCakeReadyShown(); }, 120);
    const auto* ready = coverOn<CakeReady>(table);
    ASSERT_NE(ready, nullptr);
    EXPECT_TRUE(!ready->cakeImage() || !ready->cakeImage()->hasTexture()) << "a cake shown from a damaged picture";
    for (const Node* n : ready->shareLayer()->getChildren()) {
        auto* s = static_cast<const Sprite*>(n);
        if (s->getFileName() != "cd_bg.png" && s->getFileName() != "cd_table_1.png") {
            EXPECT_FALSE(s->hasTexture());
        }
    }
    press(ready->homeButton());
    h().advance(0.6);
    EXPECT_NE(game->layer<MainScreen>(), nullptr);
}

} // namespace sticker_test
