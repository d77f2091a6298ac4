// Frames drawn only where they changed, over a whole cake: every few frames of a played cake, the frame
// as the renderer left it (the frame before, redrawn only where quads moved, or not at all) is read
// back, then the same frame is drawn whole and read back again; the two must agree to the last bit.
// The scenes' own motion (idle pulses, particles, the confetti, the hint hand, fades and strips that
// scroll) is what drives the partial frames here.
#include "Autoplay.h"
#include "GameHarness.h"

#include "engine/render/GLRenderer.h"
#include "workshop/CakeReady.h"
#include "cakes/Cakes.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace engine;

namespace {

// Fixed 1/60 s frames, checking every `every`-th one.
class CheckedFrames : public autoplay::FixedFrames {
public:
    CheckedFrames(harness::Harness& h, int every) : _h(h), _every(every) {}

    bool frame() override {
        if (!FixedFrames::frame()) return false;
        if (++_count % _every != 0) return true;
        auto* renderer = dynamic_cast<GLRenderer*>(Director::getInstance().getRenderer());
        if (!renderer) return true;
        Image asLeft, whole;
        if (!_h.readPixels(asLeft)) return true;
        renderer->invalidateFrame();
        Director::getInstance().drawCurrentFrame();
        if (!_h.readPixels(whole)) return true;
        ++checked;
        if (asLeft.rgba.size() != whole.rgba.size() ||
            std::memcmp(asLeft.rgba.data(), whole.rgba.data(), whole.rgba.size()) != 0) {
            size_t pixels = 0;
            for (size_t i = 0; i + 3 < whole.rgba.size() && i < asLeft.rgba.size(); i += 4)
                if (std::memcmp(&whole.rgba[i], &asLeft.rgba[i], 4) != 0) ++pixels;
            ADD_FAILURE() << "frame " << _count << " (" << autoplay::stageName(autoplay::currentStage())
                          << ") differs from the whole frame in " << pixels << " pixels";
            ++differing;
        }
        return true;
    }

    int checked = 0;
    int differing = 0;

private:
    harness::Harness& _h;
    int _every;
    int _count = 0;
};

struct DrawnInParts : ::testing::TestWithParam<int> {
    void TearDown() override { CakeReady::clearSkeletonCache(); }
};

} // namespace

TEST_P(DrawnInParts, EveryCheckedFrameOfACakeIsTheWholeFrame) {
    game_test::GameOptions options;
    options.gl = true;
    game_test::GameHarness game(options);
    HARNESS_REQUIRE_GL(game.h());
    game.reachMainMenu();
    auto* renderer = dynamic_cast<GLRenderer*>(Director::getInstance().getRenderer());
    ASSERT_NE(renderer, nullptr);
    const unsigned long long inPartsBefore = renderer->framesDrawnInParts();
    const unsigned long long skippedBefore = renderer->framesSkipped();
    CheckedFrames frames(game.h(), 7);
    autoplay::Player player(frames);
    ASSERT_NO_THROW(player.playCake(GetParam()));
    EXPECT_GT(frames.checked, 100);
    EXPECT_EQ(frames.differing, 0);
    // The cake gave the renderer both kinds of frames to leave work out of.
    EXPECT_GT(renderer->framesDrawnInParts() - inPartsBefore, 100u);
    EXPECT_GT(renderer->framesSkipped() - skippedBefore, 10u);
}

INSTANTIATE_TEST_SUITE_P(EachCake, DrawnInParts, ::testing::ValuesIn(cakeNumbers()));
