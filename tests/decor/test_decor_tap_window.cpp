// The triple tap that removes a placed decorative, at the edge of its window: three taps within 0.4 s
// of the first remove the decorative under the third; a third tap a frame after 0.4 s starts counting
// again. Each series starts on a fresh table, so no reset left pending by an earlier series can decide
// it.
#include "DecorFixture.h"

using namespace engine;
using decor_test::DecorTable;

namespace {

constexpr double kWindow = 0.4; // seconds from the first tap
constexpr double kFrame = 1.0 / 60.0;

struct DecorTapWindow : DecorTable {
    Vec2 at{330, 640};
    void placeOne() {
        open(1);
        openCategory(deco->decorButton());
        choose(deco->decorThumbs()[0]);
        ASSERT_NE(decor(0), nullptr);
        carryDecor(0, at);
        h().advance(1.0); // every reset of the placing and carrying taps long gone
    }
    // A touch down (dispatched on the next frame), then its touch up on the frame after.
    double tap() {
        h().touchDown(deco, at);
        h().step();
        const double t = h().now();
        h().touchUp(deco, at);
        h().step();
        return t;
    }
    // Three taps, the third dispatched `third` seconds after the first.
    void threeTaps(double third) {
        const double first = tap();
        tap();
        while (h().now() + kFrame < first + third - 1e-9) h().step();
        h().touchDown(deco, at);
        h().step();
        ASSERT_NEAR(h().now() - first, third, 1e-6);
        h().touchUp(deco, at);
        h().step();
    }
};

TEST_F(DecorTapWindow, ThreeTapsJustInsideTheWindowRemoveTheDecorative) {
    placeOne();
    threeTaps(kWindow - kFrame);
    EXPECT_EQ(decor(0), nullptr) << "three taps within " << kWindow << " s did not remove it";
}

TEST_F(DecorTapWindow, AThirdTapJustAfterTheWindowCountsAsAFirst) {
    placeOne();
    threeTaps(kWindow + kFrame);
    EXPECT_NE(decor(0), nullptr) << "taps spread over more than " << kWindow << " s removed it";
    EXPECT_EQ(deco->tapCount(), 1);
    // The counting started again at that tap: two more quick ones remove it.
    tap();
    tap();
    EXPECT_EQ(decor(0), nullptr);
}

} // namespace
