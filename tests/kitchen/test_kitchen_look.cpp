// The kitchen's art as the player sees it, drawn with a real GL context: the pointing hand and the
// spoon show whole (nothing of them cut flat at the edge of their pictures), and the butter, once
// melted, leaves nothing behind where the piece was stirred away (not a speck on the bowl's rim when
// the kitchen has moved on to the bowl). The kitchen is only played, never held still by hand.
#include "KitchenPlayer.h"
#include "Screen.h"

#include <cmath>
#include <string>

using namespace engine;
using Item = BatterKitchen::Item;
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

    // The frame as drawn now (nothing held still by hand: the kitchen runs as it does for the player).
    Image frame() {
        Image image;
        h().step();
        EXPECT_TRUE(h().readPixels(image));
        return image;
    }

    // The pixels that differ between a frame with an item at its place and one without it must all lie
    // inside the item's picture on the screen (`box`, world points), away from its edges: what reaches
    // an edge is cut flat there. Only pixels within `margin` of the box are looked at (the rest of the
    // kitchen may move in between).
    void expectWhole(const Image& with, const Image& without, const Rect& box, const char* what, float margin = 12.f) {
        const harness::Shown shown = harness::shownPixels(with, without);
        int inside = 0, atEdge = 0;
        for (int row = 0; row < shown.height; ++row)
            for (int col = 0; col < shown.width; ++col) {
                if (!shown.at(col, row)) continue;
                const float x = float(col) + 0.5f, y = float(shown.height - row) - 0.5f;
                if (x < box.getMinX() - margin || x > box.getMaxX() + margin || y < box.getMinY() - margin ||
                    y > box.getMaxY() + margin)
                    continue;
                ++inside;
                if (x < box.getMinX() + 1.5f || x > box.getMaxX() - 1.5f || y < box.getMinY() + 1.5f ||
                    y > box.getMaxY() - 1.5f)
                    ++atEdge;
            }
        ASSERT_GT(inside, 500) << what << " does not show";
        EXPECT_EQ(atEdge, 0) << what << ": " << atEdge << " of its " << inside
                             << " pixels on screen lie at the edge of its picture";
    }
    bool handOpaque() const {
        const BatterKitchen::Look hand = k->look(Item::HintHand);
        return hand.visible && hand.opacity == 255;
    }
};

// The first hint blinks on the gas knob (its way starts and ends there) while nothing else moves: the
// frame in the middle of a blink against the frame between two blinks.
TEST_F(KitchenLook, ThePointingHandShowsWholeCuffIncluded) {
    HARNESS_REQUIRE_GL(h());
    ASSERT_TRUE(h().stepUntil([&] { return handOpaque(); }, 300)) << "the hand never showed";
    h().step(20); // mid-blink
    ASSERT_TRUE(handOpaque());
    const Rect box = k->look(Item::HintHand).onScreen;
    const Image with = frame();
    ASSERT_TRUE(h().stepUntil([&] { return k->look(Item::HintHand).opacity == 0; }, 300));
    h().step(20); // between two blinks
    ASSERT_EQ(k->look(Item::HintHand).opacity, 0);
    ASSERT_EQ(k->look(Item::HintHand).onScreen.origin, box.origin) << "the hand waits where it showed";
    expectWhole(with, frame(), box, "the hand");
}

// The spoon carried by the finger over the bare wall, and then carried far away from there.
TEST_F(KitchenLook, TheSpoonShowsWholeHandleIncluded) {
    HARNESS_REQUIRE_GL(h());
    stepTo(built, 1.0);
    turnGas();
    placePan();
    addButter();
    waitIdle(Item::Spoon);
    down(k->look(Item::Spoon).position);
    move(Vec2(150, 800));
    ASSERT_EQ(k->stateOf(Item::Spoon), BatterKitchen::ToolState::Held);
    ASSERT_FALSE(k->isHintShowing()) << "the pick-up put the hand away";
    const Rect box = k->look(Item::Spoon).onScreen;
    const Image with = frame();
    move(Vec2(600, 250));
    ASSERT_LT(k->look(Item::Spoon).position.distance(Vec2(600, 250)), 0.5f) << "the spoon under the finger";
    expectWhole(with, frame(), box, "the spoon");
    up(Vec2(600, 250));
}

// The melted piece has shrunk a step past nothing: its picture is nowhere on the screen once the
// kitchen has moved on to the bowl.
TEST_F(KitchenLook, TheMeltedButterLeavesNothingBehind) {
    stepTo(built, 1.0);
    turnGas();
    placePan();
    addButter();
    waitIdle(Item::ButterPiece);
    const Rect inPan = k->look(Item::ButterPiece).onScreen;
    ASSERT_GT(inPan.size.width, 20.f) << "the piece shows in the pan before the stirring";
    melt();
    waitForTheBowl(); // the kitchen has moved on to the bowl, at the same place on the screen
    wait(0.5);
    const BatterKitchen::Look piece = k->look(Item::ButterPiece);
    const Rect window(0, 0, 768, 1024);
    EXPECT_FALSE(piece.visible && piece.onScreen.intersectsRect(window))
        << "the melted butter piece still shows at (" << piece.onScreen.origin.x << ", " << piece.onScreen.origin.y
        << "), " << piece.onScreen.size.width << " x " << piece.onScreen.size.height;
}

} // namespace
