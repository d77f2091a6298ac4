// The oven drawn with a real GL context: the tray is seen inside the open oven, through the closed door's
// tinted glass while the cake bakes (not in its own colours), and at the end the baked cake is seen inside
// the open oven. The save and share
// buttons write a picture of the oven and hand it to the host; the saved notice does not stop the oven.
#include "OvenFixture.h"

#include "Screen.h"

#include "engine/base/FileUtils.h"
#include "toolkit/SavePopup.h"
#include "toolkit/Snapshot.h"

#include <cmath>
#include <functional>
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
            if (c.a == 255 && flat(x, y, c))
                probes.push_back({Vec2(float(x) + 0.5f, float(image.height - y) - 0.5f), c});
        }
    return probes;
}


struct OvenDrawn : OvenTest {
    // The share of probes whose frame pixel matches the sprite's own colour.
    double shareShowing(const std::vector<Probe>& probes, const Sprite* cake) {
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
        const Sprite* baked = oven->bakedCake();
        ASSERT_NE(baked, nullptr);
        const std::vector<Probe> probes = flatProbes(baked->getFileName());
        ASSERT_GT(probes.size(), 20u) << "the cake's picture has too few opaque pixels to look at";

        // The mould's front rim is the tray's top picture: in view once the tray is in the open oven,
        // hidden by the closed door while the cake bakes.
        const Sprite* rim = oven->mouldFront();
        ASSERT_NE(rim, nullptr);
        const std::vector<Probe> rimProbes = flatProbes(rim->getFileName());
        ASSERT_GT(rimProbes.size(), 20u);
        // The closed door before the tray goes in (the hand not yet shown): what the glass shows of an
        // empty oven.
        Image without;
        h().step();
        ASSERT_TRUE(h().readPixels(without));
        // Tapped after the first hint came, as a player would: a hint still pending at the tap would
        // show the hand over the tray.
        const double opened = tapAtTime(oven->ovenDoorClosed()->getPosition(), built + 0.5);
        h().advance(opened + 1.0 - h().now());
        EXPECT_GT(shareShowing(rimProbes, rim), 0.9);
        const double closed = tapOn(oven->ovenDoorOpen());
        const double dial = tapAtTime(oven->timerDial()->getPosition(), closed + 0.2 + kFrame);
        ASSERT_EQ(oven->dialState(), Oven::TapState::Done);
        EXPECT_LT(shareShowing(rimProbes, rim), 0.2);
        EXPECT_LT(shareShowing(probes, baked), 0.2);
        // ...but seen through its glass: the closed door with the tray inside differs from the closed
        // door of the empty oven over a good part of it (the dial and the timer bar move meanwhile:
        // only the door is looked at).
        Image with;
        h().step();
        ASSERT_TRUE(h().readPixels(with));
        const harness::Shown seen = harness::shownPixels(with, without);
        const Rect door = harness::onScreen(oven->ovenDoorClosed());
        int left = 0, top = 0, right = 0, bottom = 0;
        harness::toPixel(Vec2(door.getMinX(), door.getMaxY()), with.height, left, top);
        harness::toPixel(Vec2(door.getMaxX(), door.getMinY()), with.height, right, bottom);
        int throughGlass = 0;
        for (int row = top; row <= bottom; ++row)
            for (int col = left; col <= right; ++col) throughGlass += seen.at(col, row) ? 1 : 0;
        EXPECT_GT(throughGlass, 4000) << "the cake is not seen through the closed door";

        h().advance(8.5 - since(dial));
        // The door is open; the cake sits in the oven, fully there, at the oven's middle.
        const Vec2 centre = h().nodeToView(baked, Vec2(baked->getContentSize().width / 2.f, 0.f));
        const Vec2 ovenLeft = h().nodeToView(oven, Vec2(oven->oven()->getBoundingBox().getMinX(), 0.f));
        const Vec2 ovenRight = h().nodeToView(oven, Vec2(oven->oven()->getBoundingBox().getMaxX(), 0.f));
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

bool readPicture(const std::string& path, Image& out) {
    std::vector<uint8_t> bytes;
    return FileUtils::getInstance().getDataFromFile(path, bytes) && !bytes.empty() &&
           decodeImage(bytes.data(), bytes.size(), out);
}

// The share of probes of `sprite` (a child of the layer) whose colour is in the picture, which shows the
// layer unsqueezed: layer point (x, y) is picture pixel (x, 1024 - y).
double shareInPicture(const Image& picture, const std::vector<Probe>& probes, const Sprite* sprite) {
    const Vec2 origin = sprite->getPosition() -
                        Vec2(sprite->getContentSize().width / 2.f, sprite->getContentSize().height / 2.f);
    size_t matching = 0;
    for (const Probe& p : probes) {
        const Vec2 at = origin + p.local;
        if (close(harness::Harness::pixelAt(picture, int(at.x), int(1024.f - at.y)), p.want, 24)) ++matching;
    }
    return probes.empty() ? -1.0 : double(matching) / double(probes.size());
}

TEST_F(OvenDrawn, SaveAndShareHandThePictureToTheHost) {
    game_test::GameOptions options;
    options.gl = true;
    start(2, options);
    HARNESS_REQUIRE_GL(h());
    auto& host = game->host();
    const std::string path = h().writableDir() + kSnapshotFile;
    const std::vector<Probe> door = flatProbes("cm_oven_closed.png");
    ASSERT_GT(door.size(), 20u);

    tapAt(oven->toolbar().settingsSlot());
    h().advance(0.6);
    const double shared = tapAt(oven->toolbar().shareSlot());
    EXPECT_FALSE(isLayerCovered(oven)); // no notice for a share
    ASSERT_TRUE(h().stepUntil([&] { return host.count("OpenShareActivityWithScore") == 1; }));
    EXPECT_GT(host.callsTo("OpenShareActivityWithScore")[0].time, shared);
    EXPECT_EQ(host.count("saveImageToLibrary"), 0u);
    EXPECT_TRUE(h().logged("filepath : " + path));
    Image picture;
    ASSERT_TRUE(readPicture(path, picture));
    EXPECT_EQ(picture.width, 768);
    EXPECT_EQ(picture.height, 1024);
    EXPECT_GT(shareInPicture(picture, door, oven->ovenDoorClosed()), 0.9) << "the closed oven is in the picture";
    EXPECT_FLOAT_EQ(oven->getScaleY(), 0.75f);

    h().advance(0.5);
    const double saved = tapAt(oven->toolbar().saveSlot());
    const auto* popup = coverOn<SavePopup>(oven);
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(h().stepUntil([&] { return host.count("saveImageToLibrary") == 1; }));
    EXPECT_GT(host.callsTo("saveImageToLibrary")[0].time, saved);

    // Under the notice the oven still takes its taps (the toolbar does not).
    tapAt(oven->ovenDoorClosed()->getPosition());
    EXPECT_TRUE(oven->ovenDoorOpen()->isVisible());
    EXPECT_EQ(played("oven_open.mp3"), 1u);
    h().advance(1.1);
    const size_t clicks = played("btn.mp3");
    tapAt(oven->toolbar().shareSlot());
    h().step(2);
    EXPECT_EQ(played("btn.mp3"), clicks);
    EXPECT_EQ(host.count("OpenShareActivityWithScore"), 1u);
}

// Mean colour difference of a square patch (centre x, y from the top, half size r) between two images.
double patchDifference(const Image& a, const Image& b, int x, int y, int r) {
    double sum = 0;
    int n = 0;
    for (int j = y - r; j <= y + r; ++j)
        for (int i = x - r; i <= x + r; ++i) {
            const Color4B p = harness::Harness::pixelAt(a, i, j), q = harness::Harness::pixelAt(b, i, j);
            sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
            ++n;
        }
    return sum / (3.0 * n);
}

// The pointing hand is on screen but not in the picture, as in the kitchen's: the hand blinks over the
// closed door from the start; shot once while it is fully shown and once while it has nearly faded,
// the two pictures match where it is, though the two screens differ there.
TEST_F(OvenDrawn, ThePictureLeavesOutThePointingHand) {
    game_test::GameOptions options;
    options.gl = true;
    start(1, options);
    HARNESS_REQUIRE_GL(h());
    auto& host = game->host();
    const std::string path = h().writableDir() + kSnapshotFile;
    tapAt(oven->toolbar().settingsSlot());
    h().advance(0.6);

    const Sprite* hand = oven->hintHand();
    auto shotAt = [&](const std::function<bool()>& when, int shot, Image& screen, Image& picture) {
        ASSERT_TRUE(h().stepUntil(when, 60));
        ASSERT_TRUE(h().readPixels(screen));
        tapAt(oven->toolbar().shareSlot());
        ASSERT_TRUE(h().stepUntil([&] { return host.count("OpenShareActivityWithScore") == size_t(shot); }, 240));
        ASSERT_TRUE(readPicture(path, picture));
        h().advance(0.5); // the flash gone
    };
    Image screenWithHand, withHand, withoutHand, screenWithoutHand;
    shotAt([&] { return hand->getOpacity() == 255; }, 1, screenWithHand, withHand);
    const Vec2 handAt = hand->getPosition();
    ASSERT_GT(handAt.x, 0.f);
    ASSERT_LT(handAt.x, 768.f);
    shotAt([&] { return hand->getOpacity() <= 40; }, 2, screenWithoutHand, withoutHand);
    EXPECT_EQ(hand->getPosition(), handAt) << "the hand blinks where it was";
    ASSERT_EQ(withHand.width, 768);

    const Vec2 onScreen = h().nodeToView(oven, handAt);
    EXPECT_GT(patchDifference(screenWithHand, screenWithoutHand, int(onScreen.x), int(onScreen.y), 30), 8.0)
        << "the hand shows on screen";
    EXPECT_LT(patchDifference(withHand, withoutHand, int(handAt.x), 1024 - int(handAt.y), 30), 3.0)
        << "the hand is in the picture";
}

} // namespace
