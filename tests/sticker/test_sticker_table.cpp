// The sticker table through touches: what the build lays out for each cake, which categories each
// cake offers, choosing items (the apply delay, a second tap inside it), the birthday tag's drag and
// turns, the doll and photo staying put, the next button, and the covering layer.
#include "StickerFixture.h"

#include "shell/GameState.h"
#include "cakes/Cakes.h"

#include <cmath>

using namespace engine;
// The tests live in the fixture's namespace: its name is the game class's too (::StickerTable).
namespace sticker_test {

namespace {

void expectAt(const Node* node, const Vec2& p, const char* what) {
    ASSERT_NE(node, nullptr) << what;
    EXPECT_NEAR(node->getPositionX(), p.x, 0.01f) << what;
    EXPECT_NEAR(node->getPositionY(), p.y, 0.01f) << what;
}

float scaleOf(const Node* node) { return node->getScaleX(); }

} // namespace

TEST_F(StickerTable, BuildsTheCakeAndItsMenuForEachCake) {
    struct Row {
        int cake;
        Vec2 cream, pattern, decor, tag, doll, photo;
        Vec2 photoButton, dollButton, tagButton;
    };
    const Vec2 parked(500000.f, 500000.f);
    const Row rows[] = {
        {1,
         {383.5f, 697},
         {384.5f, 768.5f},
         {380, 510},
         {385, 766},
         {379.5f, 770.5f},
         {50000, -48976},
         parked,
         {242.42f, 218},
         {522.31f, 136.54f}},
        {2,
         {384.5f, 626},
         {384, 623.5f},
         {386.5f, 515},
         {384.5f, 623},
         {50000, -48976},
         {50000, -48976},
         parked,
         parked,
         {395.31f, 136.54f}},
        {3,
         {383, 613.5f},
         {382, 605},
         {385, 509},
         {382, 606},
         {50000, -498976},
         {382, 605},
         {242.42f, 197.5f},
         parked,
         {522.31f, 136.54f}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.cake);
        start(r.cake, false, true, [] {
            gameState().cream = 4;
            gameState().pattern = 3;
        });
        ::StickerTable* t = table;
        EXPECT_EQ(t->creamSprite()->getFileName(), "s_" + std::to_string(r.cake) + "_c_4.png");
        EXPECT_EQ(t->patternSprite()->getFileName(), "s_" + std::to_string(r.cake) + "_p_3.png");
        ASSERT_NE(t->decorSnapshot(), nullptr);
        EXPECT_EQ(t->decorSnapshot()->getFileName(), h().writableDir() + "my_cakemacker.png");
        expectAt(t->creamSprite(), r.cream, "cream");
        expectAt(t->patternSprite(), r.pattern, "pattern");
        expectAt(t->decorSnapshot(), r.decor, "decoratives");
        expectAt(t->tagSprite(), r.tag, "tag");
        expectAt(t->dollSprite(), r.doll, "doll");
        expectAt(t->photoSprite(), r.photo, "photo");
        for (const Sprite* item : {t->tagSprite(), t->dollSprite(), t->photoSprite()}) EXPECT_FALSE(item->isVisible());
        // Cake layers in drawing order: cream, photo, pattern, decoratives, tag, doll (all z 5).
        std::vector<const Node*> cakeLayers;
        t->sortAllChildren();
        for (const Node* c : t->getChildren())
            if (c->getLocalZOrder() == 5) cakeLayers.push_back(c);
        const std::vector<const Node*> expected = {t->creamSprite(),   t->photoSprite(), t->patternSprite(),
                                                   t->decorSnapshot(), t->tagSprite(),   t->dollSprite()};
        EXPECT_EQ(cakeLayers, expected);

        expectAt(t->stickerMenu(), Vec2::ZERO, "sticker menu slid in");
        expectAt(t->photoButton(), r.photoButton, "photo button");
        expectAt(t->dollButton(), r.dollButton, "doll button");
        expectAt(t->tagButton(), r.tagButton, "tag button");
        expectAt(t->nextButton(), Vec2(720, 966.931f + 168), "next");
        expectAt(t->closeButton(), Vec2(727, 291.5f - 500), "close, below the screen");
        EXPECT_FALSE(t->nextButton()->isVisible());
        EXPECT_FALSE(t->rotateLeftButton()->isVisible());
        EXPECT_FALSE(t->rotateRightButton()->isVisible());
        expectAt(t->itemScroll(), Vec2(384, -500), "strip below the screen");
        EXPECT_NEAR(t->itemScroll()->getContentSize().width, 256 * 3.2f, 0.01f);
        EXPECT_NEAR(t->itemScroll()->getContentSize().height, 150 + 50, 0.01f);
        for (int n = 1; n <= 10; ++n) {
            EXPECT_EQ(t->photoThumbs()[n - 1]->getTag(), 500 + n);
            EXPECT_EQ(t->dollThumbs()[n - 1]->getTag(), 700 + n);
            EXPECT_EQ(t->tagThumbs()[n - 1]->getTag(), 1300 + n);
            EXPECT_EQ(scaleOf(t->tagThumbs()[n - 1]), 0.f);
            EXPECT_NEAR(t->tagThumbs()[n - 1]->getPositionX(), 256 * 3.2f / 5 + 210.f * float(n - 1), 0.01f);
        }
        EXPECT_EQ(t->lastButton(), std::nullopt);
        EXPECT_FLOAT_EQ(t->getScaleY(), 0.75f);
        EXPECT_EQ(game->host().callsTo("analyticsSetScreen").back().arg,
                  "Tovanelle : CakeDecoreWithSicker|Tovanelle : CakeDecoreWithSicker");
    }
}

TEST_F(StickerTable, RemovesALeftoverTreePictureAndGoesOnWithoutTheDecoratives) {
    game_test::GameOptions o;
    game = std::make_unique<game_test::GameHarness>(o);
    const std::string tree = h().writableDir() + "my_tree.png";
    ASSERT_TRUE(game_test::writeFixturePng(tree, 4, 4));
    gameState().cake = cakeKind(2);
    h().runScene(::StickerTable::createScene());
    table = game->layer<::StickerTable>();
    ASSERT_NE(table, nullptr);
    EXPECT_FALSE(FileUtils::getInstance().isFileExist(tree));
    EXPECT_FALSE(table->decorSnapshot()->hasTexture()); // no decoratives picture: an empty sprite
    EXPECT_TRUE(Director::getInstance().getEventDispatcher().isEnabled());
}

TEST_F(StickerTable, EachCakeOffersItsOwnCategories) {
    // Cake 2: only birthday tags. Where the other cakes show the doll and photo buttons nothing answers.
    start(2);
    for (Vec2 spot : {Vec2(242.42f, 218), Vec2(242.42f, 197.5f)}) {
        h().tap(table, spot);
        h().step();
        EXPECT_TRUE(table->itemScroll()->getPosition().y < -400.f) << "a panel opened on cake 2";
    }
    EXPECT_EQ(effects("btn.mp3"), 0u);
    open(table->tagButton());
    for (int n = 0; n < 10; ++n) {
        EXPECT_FLOAT_EQ(scaleOf(table->tagThumbs()[n]), 1.f);
        EXPECT_FLOAT_EQ(scaleOf(table->dollThumbs()[n]), 0.f);
        EXPECT_FLOAT_EQ(scaleOf(table->photoThumbs()[n]), 0.f);
    }
    // The parked photo and doll layers stand far outside the screen (no thumbnail can put one on).
    for (const Sprite* s : {table->dollSprite(), table->photoSprite()}) EXPECT_GT(s->getPositionX(), 10000.f);

    // Cake 1: dolls; its doll thumbnails open, thumbnail 1 bobs on a fresh start.
    start(1);
    open(table->dollButton());
    EXPECT_FLOAT_EQ(scaleOf(table->dollThumbs()[0]), 1.f);
    EXPECT_TRUE(table->isThumbBobbing(::StickerTable::Button::Doll, 1)) << "the current doll bobs";
    EXPECT_FALSE(table->isThumbBobbing(::StickerTable::Button::Doll, 2));
    EXPECT_FLOAT_EQ(scaleOf(table->photoThumbs()[0]), 0.f);

    // Cake 3: photos.
    start(3);
    open(table->photoButton());
    EXPECT_FLOAT_EQ(scaleOf(table->photoThumbs()[0]), 1.f);
    EXPECT_FLOAT_EQ(scaleOf(table->dollThumbs()[0]), 0.f);
}

TEST_F(StickerTable, OpeningAndClosingThePanel) {
    start(1);
    press(table->tagButton());
    EXPECT_EQ(table->lastButton(), ::StickerTable::Button::Tag);
    EXPECT_TRUE(table->isPanelOpen());
    EXPECT_TRUE(table->rotateLeftButton()->isVisible());
    EXPECT_TRUE(table->rotateRightButton()->isVisible());
    EXPECT_EQ(effects("Select the best tag.mp3"), 1u);
    // While the panel moves every press is ignored.
    h().advance(0.5);
    h().clearLog();
    press(table->closeButton());
    EXPECT_NE(table->lastButton(), ::StickerTable::Button::Close);
    EXPECT_TRUE(table->isPanelOpen());
    h().advance(1.2);
    expectAt(table->itemScroll(), Vec2(364, 152), "strip open");
    expectAt(table->closeButton(), Vec2(727, 291.5f), "close in view");
    EXPECT_LT(table->tagButton()->getPositionY(), -300.f);
    // Strip: slid back to its first items.
    EXPECT_NEAR(table->itemScroll()->getInnerContainerPosition().x, 0.f, 0.5f);
    close();
    expectAt(table->itemScroll(), Vec2(384, -500), "strip closed");
    expectAt(table->tagButton(), Vec2(522.31f, 136.54f), "tag button back");
    EXPECT_FLOAT_EQ(scaleOf(table->tagThumbs()[0]), 1.f) << "thumbnails keep their scale";
}

// As on the decorating table: the close button lifted over the bottom edge by the menu's overshoot
// does not answer, so the category buttons stay where a finger can reach them.
TEST_F(StickerTable, TheCloseButtonPeepingInDuringTheSlideInDoesNotAnswer) {
    slideIn = 0.0;
    start(1);
    auto closeBox = [&] {
        Rect box = table->closeButton()->getBoundingBox();
        box.origin = box.origin + table->stickerMenu()->getPosition();
        return box;
    };
    const float screenBottom = -512.f / 3.f;
    for (int frame = 0; frame < 60 && closeBox().getMaxY() < screenBottom + 10.f; ++frame) h().step();
    ASSERT_GT(closeBox().getMaxY(), screenBottom + 10.f) << "the close button never showed";
    h().tap(table, Vec2(closeBox().getMidX(), closeBox().getMaxY() - 5.f));
    EXPECT_NE(table->lastButton(), ::StickerTable::Button::Close);
    h().advance(1.2);
    expectAt(table->tagButton(), Vec2(522.31f, 136.54f), "the tag button stays in view");
    expectAt(table->closeButton(), Vec2(727, 291.5f - 500), "the close button stays below");
    EXPECT_LT(closeBox().getMaxY(), screenBottom) << "at rest the close button is out of sight";

    open(table->tagButton());
    close();
    EXPECT_EQ(table->lastButton(), ::StickerTable::Button::Close);
    EXPECT_FALSE(table->isPanelOpen());
    expectAt(table->tagButton(), Vec2(522.31f, 136.54f), "tag button back");
    expectAt(table->itemScroll(), Vec2(384, -500), "strip closed");
}

TEST_F(StickerTable, ChoosingATagShowsItAndTheNextButton) {
    start(2);
    open(table->tagButton());
    tapThumb(table->tagThumbs()[1]);
    EXPECT_EQ(gameState().sticker, 2) << "the tap writes the choice at once";
    EXPECT_FALSE(table->tagSprite()->isVisible()) << "applied 0.2 s later";
    h().advance(0.2);
    EXPECT_TRUE(table->tagSprite()->isVisible());
    EXPECT_EQ(table->tagSprite()->getFileName(), "birthday_tag_2.png");
    expectAt(table->tagSprite(), Vec2(383, 740), "cake 2's tag point");
    EXPECT_TRUE(table->nextButton()->isVisible());
    EXPECT_EQ(effects("particle.mp3"), 1u);

    // A second tap inside the 0.5 s bobs its thumbnail but applies nothing.
    tapThumb(table->tagThumbs()[2]);
    EXPECT_TRUE(table->isThumbBobbing(::StickerTable::Button::Tag, 3));
    EXPECT_FALSE(table->isThumbBobbing(::StickerTable::Button::Tag, 2));
    h().advance(0.6);
    EXPECT_EQ(gameState().sticker, 2);
    EXPECT_EQ(table->tagSprite()->getFileName(), "birthday_tag_2.png");
    EXPECT_EQ(effects("particle.mp3"), 1u);
    // Afterwards taps apply again.
    choose(table->tagThumbs(), 4);
    EXPECT_EQ(table->tagSprite()->getFileName(), "birthday_tag_4.png");
}

TEST_F(StickerTable, TheTagIsDraggedAndTurned) {
    start(1);
    open(table->tagButton());
    choose(table->tagThumbs(), 1);
    close();
    // The preview hides the rotate buttons for good; a drag brings them back on its first move.
    ASSERT_TRUE(table->rotateLeftButton()->isVisible());
    press(table->toolbar().settingsButton());
    h().advance(1.2);
    press(table->toolbar().previewToggle());
    EXPECT_FALSE(table->stickerMenu()->isVisible());
    press(table->toolbar().previewToggle());
    ASSERT_TRUE(table->stickerMenu()->isVisible());
    ASSERT_FALSE(table->rotateLeftButton()->isVisible());
    ASSERT_FALSE(table->rotateRightButton()->isVisible());

    const Sprite* tag = table->tagSprite();
    const Vec2 from = tag->getPosition();
    h().touchDown(table, from + Vec2(20, 10));
    h().step();
    EXPECT_EQ(tag->getOpacity(), 254);
    EXPECT_EQ(tag->getLocalZOrder(), 6);
    h().touchMove(table, from + Vec2(25, 10));
    h().step();
    EXPECT_TRUE(table->rotateLeftButton()->isVisible());
    EXPECT_TRUE(table->rotateRightButton()->isVisible());
    // The tag's centre follows the finger exactly, anywhere on the layer.
    const Vec2 to(300, 420);
    h().touchMove(table, to);
    h().step();
    h().touchUp(table, to);
    h().step();
    expectAt(tag, to, "dragged tag");
    EXPECT_EQ(tag->getOpacity(), 255);
    EXPECT_EQ(tag->getLocalZOrder(), 5);
    EXPECT_EQ(table->touchPoint(), to);
    // After the drag it draws over the other cake layers (the doll included).
    table->sortAllChildren();
    const auto& kids = table->getChildren();
    EXPECT_GT(std::find(kids.begin(), kids.end(), tag) - kids.begin(),
              std::find(kids.begin(), kids.end(), table->dollSprite()) - kids.begin());

    // Four turns to the left: -40 degrees.
    for (int i = 0; i < 4; ++i) {
        press(table->rotateLeftButton());
        h().advance(0.2);
    }
    EXPECT_NEAR(tag->getRotation(), -40.f, 0.01f);
    press(table->rotateRightButton());
    h().advance(0.2);
    EXPECT_NEAR(tag->getRotation(), -30.f, 0.01f);

    // A new tag goes back to the cake's tag point, upright.
    open(table->tagButton());
    choose(table->tagThumbs(), 3);
    expectAt(tag, Vec2(385, 766), "new tag at the tag point");
    EXPECT_EQ(tag->getRotation(), 0.f);
    EXPECT_EQ(tag->getFileName(), "birthday_tag_3.png");
}

// A turn of the tag leaves the open category alone: with the doll strip (cake 1) or the photo strip
// (cake 3) open, a turn and then a thumbnail put that doll or photo on the cake, and the tag keeps its
// picture and its angle.
TEST_F(StickerTable, ATurnOfTheTagLeavesTheOpenCategoryAlone) {
    struct Row {
        int cake;
        const MenuItemImage* (::StickerTable::*category)() const;
        std::vector<const ui::Button*> (::StickerTable::*thumbs)() const;
        const Sprite* (::StickerTable::*item)() const;
        const char* image;
    };
    const Row rows[] = {
        {1, &::StickerTable::dollButton, &::StickerTable::dollThumbs, &::StickerTable::dollSprite, "s_1_d_3.png"},
        {3, &::StickerTable::photoButton, &::StickerTable::photoThumbs, &::StickerTable::photoSprite, "s_3_d_3.png"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.cake);
        start(r.cake);
        open(table->tagButton());
        choose(table->tagThumbs(), 2);
        close();
        open((table->*r.category)());
        ASSERT_TRUE(table->rotateRightButton()->isVisible()) << "the turn buttons stay once shown";
        press(table->rotateRightButton());
        h().advance(0.3);
        choose((table->*r.thumbs)(), 3);
        const Sprite* item = (table->*r.item)();
        EXPECT_TRUE(item->isVisible());
        EXPECT_EQ(item->getOpacity(), 255);
        EXPECT_EQ(item->getFileName(), r.image);
        EXPECT_EQ(table->tagSprite()->getFileName(), "birthday_tag_2.png") << "the thumbnail became a tag";
        EXPECT_NEAR(table->tagSprite()->getRotation(), 10.f, 0.01f);
    }
}

TEST_F(StickerTable, ATouchThatStartsOutsideTheTagMovesNothing) {
    start(3);
    open(table->tagButton());
    choose(table->tagThumbs(), 1);
    close();
    // The preview hides the rotate buttons for good (until the tags open or the tag is dragged).
    press(table->toolbar().settingsButton());
    h().advance(1.2);
    press(table->toolbar().previewToggle());
    press(table->toolbar().previewToggle());
    ASSERT_FALSE(table->rotateLeftButton()->isVisible());
    const Sprite* tag = table->tagSprite();
    const Vec2 at = tag->getPosition();
    // From beside the cake, across the tag, and away.
    h().drag(table, Vec2(650, at.y), Vec2(100, at.y), 12);
    expectAt(tag, at, "tag not moved");
    EXPECT_EQ(tag->getOpacity(), 255);
    EXPECT_FALSE(table->rotateLeftButton()->isVisible());
}

TEST_F(StickerTable, TheInvisibleTagIsPickedUpAtItsBuildPlace) {
    start(1);
    // Nothing applied: the hit test ignores visibility, so the rotate buttons come on the first move.
    const Vec2 at = table->tagSprite()->getPosition();
    h().touchDown(table, at);
    h().step();
    h().touchMove(table, at + Vec2(5, 5));
    h().step();
    EXPECT_TRUE(table->rotateLeftButton()->isVisible());
    h().touchUp(table, at + Vec2(5, 5));
    h().step();
    EXPECT_FALSE(table->tagSprite()->isVisible());
}

TEST_F(StickerTable, DollAndPhotoStayWhereTheyAreShown) {
    struct Row {
        int cake;
        ::StickerTable::Button category;
        Vec2 grab; // a point on the item and off the tag's box
    };
    // The doll's head; the photo's box just below the tag's (the photo stands on the cake's front face,
    // nearly all of it under the invisible tag's box at its build place).
    for (const Row& r : {Row{1, ::StickerTable::Button::Doll, Vec2(379.5f, 975)},
                         Row{3, ::StickerTable::Button::Photo, Vec2(382, 515)}}) {
        SCOPED_TRACE(r.cake);
        start(r.cake);
        const bool doll = r.category == ::StickerTable::Button::Doll;
        open(doll ? table->dollButton() : table->photoButton());
        choose(doll ? table->dollThumbs() : table->photoThumbs(), 2);
        const Sprite* item = doll ? table->dollSprite() : table->photoSprite();
        EXPECT_TRUE(item->isVisible());
        EXPECT_EQ(item->getFileName(), doll ? "s_1_d_2.png" : "s_3_d_2.png");
        EXPECT_EQ(doll ? gameState().doll : gameState().photo, 2);
        close();
        const Vec2 at = item->getPosition();
        ASSERT_TRUE(item->getBoundingBox().containsPoint(r.grab));
        ASSERT_FALSE(table->tagSprite()->getBoundingBox().containsPoint(r.grab));
        h().drag(table, r.grab, Vec2(600, 300), 8);
        expectAt(item, at, "item not moved");
        EXPECT_EQ(item->getRotation(), 0.f);
        EXPECT_EQ(item->getOpacity(), 255);
        EXPECT_FALSE(table->rotateLeftButton()->isVisible());
        EXPECT_FALSE(table->nextButton()->isVisible()) << "only a birthday tag offers next";
    }
}

TEST_F(StickerTable, NextWritesThePictureAndLaysTheCakeReadyLayerOver) {
    start(1);
    ASSERT_FALSE(table->nextButton()->isVisible());
    open(table->tagButton());
    choose(table->tagThumbs(), 1);
    close();
    game->audio().clear();
    press(table->nextButton());
    const double pressed = h().now(); // the frame the finger lifted
    EXPECT_EQ(table->nextButton()->getOpacity(), 250);
    EXPECT_FALSE(Director::getInstance().getEventDispatcher().isEnabled());
    EXPECT_FALSE(table->toolbar().mapButton()->isEnabled());
    EXPECT_EQ(effects("btn.mp3"), 2u) << "the press, and again after every effect stopped";
    // A second press while the first is handled is ignored.
    press(table->nextButton());
    ASSERT_TRUE(h().stepUntil([&] { return h().logged("filepath : " + h().writableDir() + "my_cake.png"); }));
    while (!table->isCakeReadyShown() && h().now() < pressed + 3.0) h().step();
    EXPECT_NEAR(h().now() - pressed, 1.5, 1.01 * harness::Harness::kFrame) << "the layer comes 1.5 s after next";
    auto* ready = coverOn<CakeReady>(table);
    ASSERT_NE(ready, nullptr);
    EXPECT_EQ(ready->getLocalZOrder(), 9999);
    EXPECT_TRUE(Director::getInstance().getEventDispatcher().isEnabled());
    EXPECT_EQ(h().countLogged("filepath : " + h().writableDir() + "my_cake.png"), 1u);

    // Covered: the table ignores its buttons, thumbnails and touches.
    const Vec2 at = table->tagSprite()->getPosition();
    h().drag(table, at, at + Vec2(60, 0), 4);
    expectAt(table->tagSprite(), at, "covered tag");
    h().clearLog();
    const float turned = table->tagSprite()->getRotation();
    press(table->rotateLeftButton());
    h().advance(0.3);
    EXPECT_EQ(table->tagSprite()->getRotation(), turned);
    EXPECT_EQ(gameState().sticker, 1);
}

// Next pressed with the tags' strip still open: under the cake-ready layer a tap on a tag thumbnail
// (one in the strip's window, where a player taps) changes neither the tag on the cake nor the one the
// next cake starts with.
TEST_F(StickerTable, TheCakeReadyLayerKeepsTheOpenStripFromChangingTheTag) {
    start(2);
    open(table->tagButton());
    choose(table->tagThumbs(), 2);
    ASSERT_EQ(gameState().sticker, 2);
    press(table->nextButton());
    ASSERT_TRUE(h().stepUntil([&] { return table->isCakeReadyShown(); }, 200));
    h().advance(0.5);
    const ui::Button* other = table->tagThumbs()[0];
    ASSERT_TRUE(table->itemScroll()->isInVisibleArea(other->getParent()->convertToWorldSpace(other->getPosition())));
    game->audio().clear();
    tapThumb(other);
    h().advance(0.5);
    EXPECT_EQ(gameState().sticker, 2) << "the covered strip changed the tag";
    EXPECT_EQ(table->tagSprite()->getFileName(), "birthday_tag_2.png");
    EXPECT_TRUE(game->audio().effectsPlayed("particle.mp3").empty());
}

} // namespace sticker_test
