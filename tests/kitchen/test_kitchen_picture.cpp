// The kitchen drawn on a real (headless) GL context: the share picture leaves out the pointing hand
// that the player sees on screen.
#include "GameHarness.h"

#include "shell/GameState.h"
#include "cakes/Cakes.h"
#include "toolkit/Snapshot.h"
#include "workshop/BatterKitchen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

using namespace engine;

namespace {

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

bool readJpeg(const std::string& path, Image& out) {
    std::vector<uint8_t> bytes;
    return FileUtils::getInstance().getDataFromFile(path, bytes) && decodeImage(bytes.data(), bytes.size(), out);
}

struct KitchenPicture : ::testing::Test {
    std::unique_ptr<harness::Harness> h;
    std::unique_ptr<game_test::GrownUp> grownUp; // answers the grown-ups' gate before a share
    game_test::RecordingHostPort* host = nullptr;
    BatterKitchen* k = nullptr;

    void SetUp() override {
        harness::Options options;
        options.gl = true;
        h = std::make_unique<harness::Harness>(options);
        grownUp = std::make_unique<game_test::GrownUp>(*h);
        auto port = std::make_unique<game_test::RecordingHostPort>();
        host = port.get();
        NativeInterface::setHostPort(std::move(port));
        gameState().tallLayout = true; // as start-up leaves them
        gameState().edgeOffset = 168.f;
        gameState().cake = cakeKind(1);
        h->runScene(BatterKitchen::createScene());
        k = dynamic_cast<BatterKitchen*>(h->runningScene()->getChildren().front());
    }
    void TearDown() override {
        grownUp.reset();
        h.reset();
        NativeInterface::setHostPort(nullptr);
        resetGameState();
    }
};

// The first hint blinks on the gas knob: once with the hand showing the whole time the picture is
// drawn, once with it faded out the whole time (between two blinks). On screen the two differ where
// the hand is; the two pictures do not.
TEST_F(KitchenPicture, TheSharePictureLeavesOutThePointingHand) {
    HARNESS_REQUIRE_GL(*h);
    ASSERT_NE(k, nullptr);
    using Item = BatterKitchen::Item;
    h->advance(1.0);
    h->tap(k, k->toolbar().settingsSlot());
    h->advance(0.7);
    ASSERT_TRUE(k->toolbar().isSettingsOpen());

    auto handOpacity = [&] { return k->look(Item::HintHand).opacity; };
    auto handShown = [&] { return k->look(Item::HintHand).visible && handOpacity() == 255; };
    // Waits for the start of a phase of the blink (the hand shown, or faded out), then shares; the
    // phase must last while the picture is drawn.
    auto shareDuring = [&](bool shown, Image& screen, Image& picture) {
        auto inPhase = [&] { return shown ? handShown() : handOpacity() == 0; };
        while (inPhase()) h->step(); // a phase already under way is let go by
        ASSERT_TRUE(h->stepUntil(inPhase, 300));
        h->step();
        ASSERT_TRUE(h->readPixels(screen));
        const size_t before = host->count("OpenShareActivityWithScore");
        h->tap(k, k->toolbar().shareSlot());
        // The picture is drawn on the press: the phase held before and after it, so it held while the
        // picture was drawn.
        ASSERT_TRUE(inPhase()) << "the blink changed before the picture was drawn";
        ASSERT_TRUE(h->stepUntil([&] { return host->count("OpenShareActivityWithScore") > before; }, 600))
            << "the host was not asked to share";
        ASSERT_TRUE(readJpeg(FileUtils::getInstance().getWritablePath() + kSnapshotFile, picture));
    };
    Image screenWithHand, pictureWithHand, screenWithoutHand, pictureWithoutHand;
    const Vec2 handAt = k->look(Item::HintHand).position; // the knob hint waits and blinks in one place
    shareDuring(true, screenWithHand, pictureWithHand);
    h->advance(1.0); // the shot's white flash is over
    shareDuring(false, screenWithoutHand, pictureWithoutHand);
    ASSERT_EQ(k->look(Item::HintHand).position, handAt);
    ASSERT_EQ(pictureWithHand.width, 768);
    ASSERT_EQ(pictureWithHand.height, 1024);

    // On screen the hand shows (the layer is squeezed: layer height y is at 128 + 0.75 y)...
    const int x = static_cast<int>(handAt.x);
    const int screenY = 1024 - static_cast<int>(std::lround(128 + 0.75 * handAt.y));
    EXPECT_GT(patchDifference(screenWithHand, screenWithoutHand, x, screenY, 30), 8.0) << "hand on screen";
    // ...and in the picture (drawn unsqueezed) its place shows the stove.
    const int pictureY = 1024 - static_cast<int>(handAt.y);
    EXPECT_LT(patchDifference(pictureWithHand, pictureWithoutHand, x, pictureY, 30), 3.0) << "no hand in the picture";
}

} // namespace
