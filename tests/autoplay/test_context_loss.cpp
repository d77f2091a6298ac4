// The GL context lost and made again in every scene of a cake, as a phone or a browser does it: the
// context and everything in it destroyed, a new one made, the graphics made again in it. The frame
// drawn just after shows what the frame just before did, and the cake then plays on to saved pictures
// that are those of the same cake played without a loss.
#include "Autoplay.h"
#include "GameHarness.h"
#include "Pictures.h"

#include "engine/platform/headless/HeadlessPlatform.h"
#include "workshop/BatterKitchen.h"
#include "workshop/CakeReady.h"
#include "workshop/Oven.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace engine;
using Item = BatterKitchen::Item;

namespace {

constexpr int kCake = 1;
constexpr uint32_t kSeed = 29;
// What linear filtering and 8-bit rounding may move a channel by (the render tests' tolerance).
constexpr int kTolerance = 2;

// Pixels of `b` more than the tolerance away from `a` in any channel (all of them when the sizes differ).
long differingPixels(const Image& a, const Image& b) {
    if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size())
        return long(std::max(a.rgba.size(), b.rgba.size()) / 4);
    long n = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4)
        for (size_t c = 0; c < 4; ++c)
            if (std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])) > kTolerance) {
                ++n;
                break;
            }
    return n;
}

double meanBrightness(const Image& image) {
    if (image.rgba.empty()) return 0.0;
    double sum = 0.0;
    for (size_t i = 0; i < image.rgba.size(); i += 4)
        sum += (image.rgba[i] + image.rgba[i + 1] + image.rgba[i + 2]) / 3.0;
    return sum / double(image.rgba.size() / 4);
}

// Fixed frames with a look at the game after each one.
class WatchedFrames : public autoplay::FrameSource {
public:
    std::function<void()> afterFrame;
    bool frame() override {
        const bool ok = _frames.frame();
        if (ok && afterFrame) afterFrame();
        return ok;
    }

private:
    autoplay::FixedFrames _frames;
};

struct Loss {
    std::string scene;
    double before = 0.0, after = 0.0; // mean brightness
    long differing = 0;
    bool remade = false;
};

// Loses the context now: the frame the player saw, then the same frame drawn in the new context.
Loss loseContextIn(game_test::GameHarness& game, const std::string& scene) {
    Loss loss;
    loss.scene = scene;
    Image before, after;
    EXPECT_TRUE(game.h().readPixels(before));
    loss.remade = loseHeadlessContext();
    Director::getInstance().drawCurrentFrame();
    EXPECT_TRUE(game.h().readPixels(after));
    loss.before = meanBrightness(before);
    loss.after = meanBrightness(after);
    loss.differing = differingPixels(before, after);
    return loss;
}

struct CakeRun {
    std::vector<Loss> losses;
    Image cakePicture;  // "my_cake.png"
    Image savedPicture; // the cake-ready snapshot
};

// Plays cake kCake from the splash to its saved picture and home, with a real GL context; with
// `lose`, the context is lost once in every scene.
CakeRun playCake(bool lose) {
    CakeRun run;
    seedRandom(kSeed);
    game_test::GameOptions options;
    options.gl = true;
    game_test::GameHarness game(options);
    if (!game.h().hasGL()) return run;
    if (lose) {
        game.h().step(30);
        run.losses.push_back(loseContextIn(game, "splash"));
    }
    game.reachMainMenu();

    WatchedFrames frames;
    autoplay::Player player(frames);
    std::set<std::string> lostIn;
    auto loseOnce = [&](const std::string& scene) {
        if (!lose || !lostIn.insert(scene).second) return;
        run.losses.push_back(loseContextIn(game, scene));
    };
    // Mid-step: the kitchen with the gas on and the pan on it, the oven a while into the baking.
    int bakingFrames = 0;
    frames.afterFrame = [&] {
        if (auto* k = game.layer<BatterKitchen>())
            if (k->isGasOn() && k->stateOf(Item::FryPan) == BatterKitchen::ToolState::Placed &&
                !k->look(Item::NextButton).visible)
                loseOnce("kitchen in mid-step");
        if (auto* o = game.layer<Oven>()) {
            if (o->dialState() == Oven::TapState::Done && !o->nextButton()->isVisible()) ++bakingFrames;
            if (bakingFrames == 40) loseOnce("oven in mid-bake");
        }
    };
    player.onMoment = [&](autoplay::Stage, const std::string& moment) {
        if (moment == "main-menu") loseOnce("main menu");
        else if (moment == "cake-selection") loseOnce("cake selection");
        else if (moment == "decorating-done") loseOnce("cream table with decoratives");
        else if (moment == "sticker-table-dressed") loseOnce("sticker table with a tag");
        else if (moment == "cake-ready") loseOnce("cake ready");
    };
    EXPECT_NO_THROW(player.playCake(kCake));
    EXPECT_TRUE(player.cakeSaved());
    run.cakePicture = sticker_test::loadImage(game.h().writableDir() + "my_cake.png");
    run.savedPicture = sticker_test::loadImage(game.h().writableDir() + "my_image.jpg");
    CakeReady::clearSkeletonCache();
    return run;
}

} // namespace

TEST(ContextLoss, EverySceneOfACakeLooksTheSameAfterTheContextIsMadeAgain) {
    {
        harness::Options probe;
        probe.gl = true;
        harness::Harness h(probe);
        HARNESS_REQUIRE_GL(h);
    }
    const CakeRun plain = playCake(false);
    const CakeRun lost = playCake(true);

    const std::vector<std::string> scenes = {"splash",
                                             "main menu",
                                             "cake selection",
                                             "kitchen in mid-step",
                                             "oven in mid-bake",
                                             "cream table with decoratives",
                                             "sticker table with a tag",
                                             "cake ready"};
    std::vector<std::string> seen;
    for (const Loss& loss : lost.losses) seen.push_back(loss.scene);
    EXPECT_EQ(seen, scenes) << "the context was not lost in every scene";
    for (const Loss& loss : lost.losses) {
        SCOPED_TRACE(loss.scene);
        EXPECT_TRUE(loss.remade) << "the graphics were not made again";
        EXPECT_GT(loss.before, 20.0) << "the frame before the loss is dark already";
        EXPECT_EQ(loss.differing, 0) << "mean brightness " << loss.before << " before, " << loss.after << " after";
    }

    ASSERT_GT(plain.cakePicture.width, 0);
    ASSERT_GT(plain.savedPicture.width, 0);
    EXPECT_EQ(differingPixels(plain.cakePicture, lost.cakePicture), 0) << "my_cake.png differs after the losses";
    EXPECT_EQ(differingPixels(plain.savedPicture, lost.savedPicture), 0)
        << "the saved picture differs after the losses";
}
