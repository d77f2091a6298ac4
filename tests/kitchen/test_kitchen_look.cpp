// The kitchen's art as the player sees it, drawn with a real GL context: the pointing hand and the
// spoon show whole (nothing of them cut flat at the edge of their pictures), and the butter, once
// melted, leaves nothing behind where the piece was stirred away (not a speck on the bowl's rim when
// the kitchen has moved on to the bowl).
#include "KitchenPlayer.h"
#include "Screen.h"

#include <cmath>
#include <string>

using namespace engine;
using kitchen_test::KitchenPlayer;

namespace {

struct KitchenLook : ::testing::Test, KitchenPlayer {
    void SetUp() override {
        game_test::GameOptions options;
        options.gl = true;
        game = std::make_unique<game_test::GameHarness>(options);
        gameState().cake = cakeKind(1);
        Director::getInstance().replaceScene(BatterKitchen::createScene());
        h().step();
        k = game->layer<BatterKitchen>();
        ASSERT_NE(k, nullptr);
        built = h().now();
    }
    void TearDown() override { close(); }

    // The pixels the frame shows of `sprite` must all lie inside its picture's rectangle on the
    // screen, away from its edges: what reaches an edge is cut flat there.
    void expectWhole(Sprite* sprite, const char* what) {
        Image with, without;
        ASSERT_TRUE(harness::frameWithAndWithout(h(), sprite, with, without));
        const harness::Shown shown = harness::shownPixels(with, without);
        ASSERT_GT(shown.count, 500) << what << " does not show";
        const Rect box = harness::onScreen(sprite);
        int atEdge = 0;
        for (int row = 0; row < shown.height; ++row)
            for (int col = 0; col < shown.width; ++col) {
                if (!shown.at(col, row)) continue;
                const float x = float(col) + 0.5f, y = float(shown.height - row) - 0.5f;
                if (x < box.getMinX() + 1.5f || x > box.getMaxX() - 1.5f || y < box.getMinY() + 1.5f ||
                    y > box.getMaxY() - 1.5f)
                    ++atEdge;
            }
        EXPECT_EQ(atEdge, 0) << what << ": " << atEdge << " of its " << shown.count
                             << " pixels on screen lie at the edge of its picture";
    }
};

TEST_F(KitchenLook, ThePointingHandShowsWholeCuffIncluded) {
    HARNESS_REQUIRE_GL(h());
    wait(1.0);
    // The hand held still and opaque over the tiles (no hint running).
    k->hideHint();
    k->hintHand()->stopAllActions();
    k->hintHand()->setOpacity(255);
    k->hintHand()->setVisible(true);
    k->hintHand()->setPosition(Vec2(300, 760));
    expectWhole(k->hintHand(), "the hand");
}

TEST_F(KitchenLook, TheSpoonShowsWholeHandleIncluded) {
    HARNESS_REQUIRE_GL(h());
    wait(1.0);
    k->spoon()->stopAllActions();
    k->spoon()->setPosition(Vec2(250, 700));
    expectWhole(k->spoon(), "the spoon");
}

TEST_F(KitchenLook, TheMeltedButterLeavesNothingBehind) {
    HARNESS_REQUIRE_GL(h());
    stepTo(built, 1.0);
    turnGas();
    placePan();
    addButter();
    waitIdle(k->butterPiece());
    // Where the piece lies in the pan, on the screen.
    const Vec2 inPan = k->convertToWorldSpace(k->butterPiece()->getPosition());
    melt();
    waitForTheBowl(); // the kitchen has moved on to the bowl, at the same place on the screen
    wait(0.5);
    k->hideHint(); // nothing moves near that place between the two frames
    k->hintHand()->stopAllActions();
    k->hintHand()->setVisible(false);
    Image with, without;
    ASSERT_TRUE(harness::frameWithAndWithout(h(), k->butterPiece(), with, without));
    const harness::Shown shown = harness::shownPixels(with, without, 2);
    // Around where the piece melted (the size of the whole piece).
    int left = 0;
    for (int row = 0; row < shown.height; ++row)
        for (int col = 0; col < shown.width; ++col)
            if (shown.at(col, row) && std::fabs(float(col) + 0.5f - inPan.x) < 60.f &&
                std::fabs(float(shown.height - row) - 0.5f - inPan.y) < 45.f)
                ++left;
    EXPECT_EQ(left, 0) << "the melted butter piece still shows " << left << " pixel(s) where it melted, about ("
                       << int(inPan.x) << ", " << int(float(shown.height) - inPan.y) << ") from the top left";
}

} // namespace
