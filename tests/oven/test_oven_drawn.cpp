// The oven drawn with a real GL context: the tray is seen inside the open oven, the closed door hides it
// while the cake bakes, and at the end the baked cake is seen inside the open oven.
#include "OvenFixture.h"

#include "engine/base/FileUtils.h"

#include <cstdlib>

using namespace engine;
using namespace oven_test;

namespace {

struct Probe {
    Vec2 local; // in the baked cake's own pixels, origin bottom left
    Color4B want;
};

bool close(const Color4B& a, const Color4B& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// Pixels of a picture, in a coarse grid, that sit inside an opaque patch of one colour (so that drawing
// the picture squeezed to 0.75 of its height keeps that colour there), skipping its top rows where the
// flame rises.
std::vector<Probe> flatProbes(const std::string& file) {
    std::vector<Probe> probes;
    std::vector<uint8_t> bytes;
    Image image;
    if (!FileUtils::getInstance().getDataFromFile(file, bytes) || bytes.empty() ||
        !decodeImage(bytes.data(), bytes.size(), image))
        return probes;
    constexpr int kReach = 3;
    auto flat = [&](int x, int y, const Color4B& c) {
        for (int dy = -kReach; dy <= kReach; ++dy)
            for (int dx = -kReach; dx <= kReach; ++dx) {
                const Color4B n = harness::Harness::pixelAt(image, x + dx, y + dy);
                if (n.a != 255 || !close(n, c, 6)) return false;
            }
        return true;
    };
    for (int y = 24; y < image.height - kReach; y += 6)
        for (int x = kReach; x < image.width - kReach; x += 6) {
            const Color4B c = harness::Harness::pixelAt(image, x, y);
            if (c.a == 255 && flat(x, y, c)) probes.push_back({Vec2(x + 0.5f, float(image.height - y) - 0.5f), c});
        }
    return probes;
}


struct OvenDrawn : OvenTest {
    // The share of probes whose frame pixel matches the sprite's own colour.
    double shareShowing(const std::vector<Probe>& probes, Sprite* cake) {
        Image frame;
        if (!h().readPixels(frame)) return -1.0;
        size_t matching = 0;
        for (const Probe& p : probes) {
            const Vec2 v = h().nodeToView(cake, p.local);
            if (close(harness::Harness::pixelAt(frame, int(v.x), int(v.y)), p.want, 24)) ++matching;
        }
        return probes.empty() ? -1.0 : double(matching) / double(probes.size());
    }
};

TEST_F(OvenDrawn, TheBakedCakeShowsInsideTheOpenOven) {
    game_test::GameOptions options;
    options.gl = true;
    for (int cake : {1, 2, 3}) {
        SCOPED_TRACE(cake);
        start(cake, options);
        HARNESS_REQUIRE_GL(h());
        Sprite* baked = oven->bakedCakes[cake];
        ASSERT_NE(baked, nullptr);
        const std::vector<Probe> probes = flatProbes(baked->getFileName());
        ASSERT_GT(probes.size(), 20u) << "the cake's picture has too few opaque pixels to look at";

        // The mould's front rim is the tray's top picture: in view once the tray is in the open oven,
        // hidden by the closed door while the cake bakes.
        Sprite* rim = oven->mouldFronts[cake];
        ASSERT_NE(rim, nullptr);
        const std::vector<Probe> rimProbes = flatProbes(rim->getFileName());
        ASSERT_GT(rimProbes.size(), 20u);
        // Tapped after the first hint came, as a player would: a hint still pending at the tap would
        // show the hand over the tray.
        const double opened = tapAtTime(oven->ovenDoorClosed->getPosition(), built + 0.5);
        h().advance(opened + 1.0 - h().now());
        EXPECT_GT(shareShowing(rimProbes, rim), 0.9);
        const double closed = tapOn(oven->ovenDoorOpen);
        const double dial = tapAtTime(oven->timerDial->getPosition(), closed + 0.2 + kFrame);
        ASSERT_EQ(oven->timerDial->getTag(), OwenView::kDone);
        EXPECT_LT(shareShowing(rimProbes, rim), 0.2);
        EXPECT_LT(shareShowing(probes, baked), 0.2);

        h().advance(8.5 - since(dial));
        // The door is open; the cake sits in the oven, fully there, at the oven's middle.
        const Vec2 centre = h().nodeToView(baked, Vec2(baked->getContentSize().width / 2.f, 0.f));
        const Vec2 ovenLeft = h().nodeToView(oven, Vec2(oven->oven->getBoundingBox().getMinX(), 0.f));
        const Vec2 ovenRight = h().nodeToView(oven, Vec2(oven->oven->getBoundingBox().getMaxX(), 0.f));
        EXPECT_GT(centre.x, ovenLeft.x);
        EXPECT_LT(centre.x, ovenRight.x);
        const double shown = shareShowing(probes, baked);
        EXPECT_GT(shown, 0.9);
        if (shown <= 0.9) {
            const std::string shot = ::testing::TempDir() + "oven_baked_" + std::to_string(cake) + ".png";
            h().screenshot(shot);
            ADD_FAILURE() << "frame saved as " << shot;
        }
    }
}

} // namespace
