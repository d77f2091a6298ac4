// The splash: what it shows, when it asks the host to unpack (and with which password), how it waits
// for the host's report and when it moves on to the main menu.
#include "GameHarness.h"

#include "engine/nodes/Label.h"
#include "front/MainScreen.h"
#include "front/Splash.h"
#include "shell/GameState.h"

#include <gtest/gtest.h>

#include <thread>

using namespace engine;
using game_test::GameHarness;
using game_test::GameOptions;

namespace {

struct Splash : ::testing::Test {
    std::unique_ptr<GameHarness> game;
    void SetUp() override {
        GameOptions o;
        game = std::make_unique<GameHarness>(o);
    }
    harness::Harness& h() { return game->h(); }
    game_test::RecordingHostPort& host() { return game->host(); }
    // Steps until the unpack request; when it came, counted from the splash's first frame.
    double stepToRequest() {
        for (int i = 0; i < 600 && host().count("unzipResources") == 0; ++i) h().step();
        if (host().count("unzipResources") == 0) return -1.0;
        return host().callsTo("unzipResources")[0].time - (game->launchTime() + harness::Harness::kFrame);
    }
};

TEST_F(Splash, BuildsThePictureAndTheCaption) {
    ::Splash* splash = game->layer<::Splash>();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->getScaleY(), 0.75f);
    EXPECT_EQ(splash->getScaleX(), 1.f);
    ASSERT_EQ(splash->getChildrenCount(), 2u);
    auto* picture = dynamic_cast<Sprite*>(splash->getChildren()[0]);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getFileName(), "splash_screen_android.png");
    EXPECT_EQ(picture->getPosition(), Vec2(384, 512));
    EXPECT_EQ(picture->getScaleX(), 1.f);
    EXPECT_EQ(picture->getScaleY(), 1.f);
    auto* caption = dynamic_cast<Label*>(splash->getChildren()[1]);
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->getString(), "Loading...");
    EXPECT_EQ(caption->getSystemFontSize(), 50.f);
    EXPECT_EQ(caption->getPosition(), Vec2(384, -168));
    EXPECT_EQ(caption->getAnchorPoint(), Vec2(0.5f, 0.f));
    EXPECT_EQ(caption->getTextColor(), Color4B(255, 255, 255, 255));
    EXPECT_EQ(caption->getLocalZOrder(), 0);
    // The caption's bottom edge shows 2 units above the bottom of the screen.
    EXPECT_NEAR(caption->convertToWorldSpace(Vec2::ZERO).y, 2.f, 1e-3);
    EXPECT_TRUE(game->host().callsTo("analyticsSetScreen").empty()); // the splash reports no screen
}

// The request comes 1.5 s after the splash first ran, with the archive password setting.
TEST_F(Splash, AsksTheHostToUnpackAfterOneAndAHalfSeconds) {
    EXPECT_NEAR(stepToRequest(), 1.5, 1e-4);
    auto calls = host().callsTo("unzipResources");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].arg, TOVANELLE_ARCHIVE_PASSWORD);
    EXPECT_EQ(calls[0].arg.size(), 38u);
    for (const std::string& line : h().logLines())
        EXPECT_EQ(line.find(TOVANELLE_ARCHIVE_PASSWORD), std::string::npos) << "the password was logged: " << line;
    h().advance(5.0);
    EXPECT_EQ(host().count("unzipResources"), 1u); // asked once, no retry
    EXPECT_NE(game->layer<::Splash>(), nullptr);
}

TEST_F(Splash, PasswordComesFromTheSettings) {
    Settings::getInstance().setStringForKey("ArchivePassword", "abc123");
    stepToRequest();
    ASSERT_EQ(host().count("unzipResources"), 1u);
    EXPECT_EQ(host().callsTo("unzipResources")[0].arg, "abc123");
}

// The frame after the report clears the flag; 0.2 s later the main menu replaces the splash, with no
// transition and not a frame earlier.
TEST_F(Splash, MovesOnToTheMainMenuAFifthOfASecondAfterTheReport) {
    stepToRequest();
    h().step(30);
    HostCallbacks::unzipFinished(true);
    EXPECT_EQ(gameState().resourcesUnpacked, 1);
    h().step();
    EXPECT_EQ(gameState().resourcesUnpacked, 0);
    const double seen = h().now();
    while (!Director::getInstance().isSceneReplacementPending() && h().now() < seen + 1.0) {
        EXPECT_NE(game->layer<::Splash>(), nullptr);
        h().step();
    }
    EXPECT_NEAR(h().now() - seen, 0.2, 1e-4);
    h().step();
    EXPECT_NE(game->layer<MainScreen>(), nullptr);
    EXPECT_EQ(dynamic_cast<TransitionScene*>(h().runningScene()), nullptr);
    EXPECT_TRUE(Director::getInstance().getEventDispatcher().isEnabled());
}

TEST_F(Splash, WaitsWithoutTheReport) {
    stepToRequest();
    h().advance(1.0);
    HostCallbacks::unzipFinished(false);
    h().advance(10.0);
    EXPECT_NE(game->layer<::Splash>(), nullptr);
    EXPECT_EQ(gameState().resourcesUnpacked, 0);
}

// A report before the request moves the splash on, and the request is then never made: the splash
// and its pending timer are gone.
TEST_F(Splash, EarlyReportMovesOnWithoutARequest) {
    h().advance(0.5);
    HostCallbacks::unzipFinished(true);
    h().advance(0.25);
    EXPECT_NE(game->layer<MainScreen>(), nullptr);
    h().advance(3.0);
    EXPECT_EQ(host().count("unzipResources"), 0u);
}

TEST_F(Splash, ReportFromAnotherThread) {
    stepToRequest();
    std::thread hostThread([] { HostCallbacks::unzipFinished(true); });
    hostThread.join();
    h().advance(0.25);
    EXPECT_NE(game->layer<MainScreen>(), nullptr);
}

// Touches only take the point where they landed, in layer units (the 0.75 undone), and speed nothing up.
TEST_F(Splash, TouchesTakeTheirPointAndChangeNothing) {
    ::Splash* splash = game->layer<::Splash>();
    auto expectAt = [splash](const Vec2& want) {
        EXPECT_NEAR(splash->touchPoint().x, want.x, 0.5f);
        EXPECT_NEAR(splash->touchPoint().y, want.y, 0.5f);
    };
    h().tap(nullptr, Vec2(384, 512)); // the screen centre, in GL units
    expectAt(Vec2(384, 512));
    h().tap(nullptr, Vec2(100, 2));
    expectAt(Vec2(100, -168));
    h().tap(splash, Vec2(700, 1100));
    expectAt(Vec2(700, 1100));
    for (int i = 0; i < 20; ++i) h().tap(splash, Vec2(384, 512));
    EXPECT_EQ(host().count("unzipResources"), 0u);
    EXPECT_NEAR(stepToRequest(), 1.5, 1e-4);
    EXPECT_NE(game->layer<::Splash>(), nullptr);
}

// Drawn for real: the picture fills the screen (three quarters of its 1365 rows) and the white
// caption sits just above the bottom edge, centred.
TEST(SplashDrawn, PictureAndCaptionOnScreen) {
    GameOptions o;
    o.gl = true;
    GameHarness game(o);
    HARNESS_REQUIRE_GL(game.h());
    game.h().step(2);
    Image frame;
    ASSERT_TRUE(game.h().readPixels(frame));
    ASSERT_EQ(frame.width, 768);
    ASSERT_EQ(frame.height, 1024);
    auto white = [&](int x, int y) {
        const Color4B c = harness::Harness::pixelAt(frame, x, y);
        return c.r > 245 && c.g > 245 && c.b > 245;
    };
    // Caption band: the bottom 50 rows of the screen, where the caption's 50-point text is drawn at 0.75.
    int inBand = 0, leftOfIt = 0;
    for (int y = 974; y < 1022; ++y)
        for (int x = 0; x < 768; ++x) {
            if (!white(x, y)) continue;
            if (x > 250 && x < 518) ++inBand;
            else ++leftOfIt;
        }
    EXPECT_GT(inBand, 500) << "no caption at the bottom centre";
    EXPECT_EQ(leftOfIt, 0);
    // No row of the screen is left undrawn by the picture (the clear colour would show).
    for (int y : {0, 1, 512, 1022, 1023}) {
        const Color4B c = harness::Harness::pixelAt(frame, 5, y);
        EXPECT_GT(int(c.r) + c.g + c.b, 300) << "row " << y;
    }
}

} // namespace
