// The cake selection, played through real taps on the shipped art with the tall-screen layout in force
// (layer squeezed to 0.75, gameState().edgeOffset 168): the strip and its arrows, the busy rules of a scroll, choosing
// a cake by the cake or its name button (voice-over length, fade to the batter kitchen), more games,
// home, preview, and the picture its save button writes.
#include "GameHarness.h"

#include "front/MainScreen.h"
#include "shell/GameState.h"
#include "cakes/Cakes.h"
#include "toolkit/SavePopup.h"
#include "toolkit/Snapshot.h"
#include "workshop/BatterKitchen.h"
#include "workshop/CakeSelection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>

using namespace engine;
using game_test::RecordingHostPort;
using harness::Harness;

namespace {

// Each cake on the strip as the game is designed to have it: its place, its name button's, its
// picture, and its spoken name with the name's length.
struct DesignedCake {
    Vec2 at, nameButtonAt;
    const char* image;
    const char* voice;
    double voiceSeconds;
};
const DesignedCake kDesigned[] = {
    {{386, 683.5f}, {386.5f, 145}, "princess_birthday_cake.png", "Princess Birthday Cake.mp3", 1.93},
    {{1154, 577}, {1154.5f, 145}, "choco_brownie_birthday_cake.png", "ChocoBrownie Birthday Cake.mp3", 2.37},
    {{1922, 552.5f}, {1922.5f, 145}, "photo_birthday_cake.png", "Photo Birthday Cake.mp3", 1.84},
};

struct Selection : ::testing::Test {
    std::unique_ptr<Harness> hp;
    std::unique_ptr<game_test::GrownUp> grownUp; // answers the grown-ups' gate
    RecordingHostPort* host = nullptr;
    CakeSelection* sel = nullptr;

    Harness& h() { return *hp; }

    void SetUp() override { start(); }
    void TearDown() override {
        grownUp.reset();
        hp.reset();
        NativeInterface::setHostPort(nullptr);
        resetGameState();
    }

    // The game's start-up layout, then the cake selection as the first scene.
    void start(bool gl = false, const std::string& resources = {}) {
        grownUp.reset();
        hp.reset();
        NativeInterface::setHostPort(nullptr);
        resetGameState();
        harness::Options o;
        o.gl = gl;
        o.resources = resources;
        hp = std::make_unique<Harness>(o);
        grownUp = std::make_unique<game_test::GrownUp>(*hp);
        auto port = std::make_unique<RecordingHostPort>();
        host = port.get();
        NativeInterface::setHostPort(std::move(port));
        gameState().tallLayout = true;
        gameState().edgeOffset = 168.f;
        gameState().cake = cakeKind(3); // from an earlier round
        h().runScene(CakeSelection::createScene());
        sel = layer<CakeSelection>();
        ASSERT_NE(sel, nullptr);
    }

    template <typename T> T* layer() const {
        Scene* scene = hp->runningScene();
        if (!scene || scene->getChildren().empty()) return nullptr;
        return dynamic_cast<T*>(scene->getChildren().front());
    }

    size_t clicks() const { return hp->audio().effectsPlayed("btn.mp3").size(); }
    void tapAt(const Vec2& p) { h().tap(sel, p); }
    void tapOn(const Node* node) { tapAt(node->getPosition()); }
    // Forward one page and wait until every cake is at rest again.
    void nextPage() {
        const int page = sel->page();
        tapOn(sel->nextButton());
        ASSERT_EQ(sel->page(), page + 1);
        h().advance(1.4);
    }
    float cakeX(int i) const { return sel->cakes()[i]->getPositionX(); }
};

TEST_F(Selection, BuildsOnPageOne) {
    EXPECT_EQ(sel->page(), 1);
    EXPECT_EQ(cakeNumber(gameState().cake), 3) << "nothing is chosen until a cake is tapped";
    ASSERT_FALSE(host->callsTo("analyticsSetScreen").empty());
    EXPECT_EQ(host->callsTo("analyticsSetScreen").front().arg.rfind("Tovanelle : CakeSelection", 0), 0u);
    EXPECT_EQ(h().audio().currentMusic(), "Level Screen.mp3");
    EXPECT_TRUE(h().audio().isMusicPlaying());
    EXPECT_TRUE(Director::getInstance().getEventDispatcher().isEnabled());
    EXPECT_FLOAT_EQ(sel->getScaleY(), 0.75f);

    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        ASSERT_NE(sel->cakes()[i], nullptr);
        ASSERT_NE(sel->nameButtons()[i], nullptr);
        EXPECT_EQ(sel->cakes()[i]->getPosition(), kDesigned[i].at);
        EXPECT_EQ(sel->nameButtons()[i]->getPosition(), kDesigned[i].nameButtonAt);
        EXPECT_EQ(sel->cakes()[i]->getFileName(), kDesigned[i].image);
        // Only the princess cake lies inside the window.
        const Rect box = sel->cakes()[i]->getBoundingBox();
        EXPECT_EQ(box.getMaxX() > 0 && box.getMinX() < 768, i == 0);
    }
    ASSERT_NE(sel->nextButton(), nullptr);
    ASSERT_NE(sel->backButton(), nullptr);
    EXPECT_EQ(sel->nextButton()->getPosition(), Vec2(700, 417.5f + 168));
    EXPECT_EQ(sel->backButton()->getPosition(), Vec2(68, 417.5f + 168));
    // On the first page the next arrow is on and drawn, the back arrow off and clear.
    EXPECT_TRUE(sel->isNextArrowOn());
    EXPECT_FALSE(sel->isBackArrowOn());
    EXPECT_EQ(sel->nextButton()->getOpacity(), 255);
    EXPECT_EQ(sel->backButton()->getOpacity(), 0);
    EXPECT_EQ(sel->nextButton()->getLocalZOrder(), 10);
    ASSERT_NE(sel->moreButton(), nullptr);
    EXPECT_EQ(sel->moreButton()->getPosition(), Vec2(713.5f, 969 + 168));
    EXPECT_EQ(sel->moreButton()->getNumberOfRunningActions(), 1u); // its wobble
    EXPECT_TRUE(sel->isMoreButtonIdle());
    EXPECT_EQ(sel->toolbar().toolbarMenu()->getLocalZOrder(), 110);
    EXPECT_EQ(sel->toolbar().mapButton()->getNormalFile(), "btn_home.png");
}

// Arrows: the back arrow is transparent on page 1 and ignores taps; two quick taps on next scroll
// once; after a scroll the strip takes no tap for 1.1 s; on page 3 next is transparent and ignores
// taps, and one scroll back makes it opaque again.
TEST_F(Selection, ArrowsScrollOnePageAtATime) {
    tapOn(sel->backButton());
    EXPECT_EQ(sel->page(), 1);
    EXPECT_EQ(clicks(), 0u);
    EXPECT_EQ(cakeX(0), 386.f);

    const double scrolled = h().now();
    tapOn(sel->nextButton());
    tapOn(sel->nextButton()); // while cake 1 still waits out its 1.1 s
    EXPECT_EQ(sel->page(), 2);
    EXPECT_EQ(clicks(), 1u);
    EXPECT_TRUE(sel->isBackArrowOn());
    h().advance(0.5);
    EXPECT_FLOAT_EQ(cakeX(0), 386.f - 768.f);
    EXPECT_FLOAT_EQ(cakeX(1), 386.f);
    EXPECT_FLOAT_EQ(sel->nameButtons()[1]->getPositionX(), 386.5f);

    // Still busy just before 1.1 s after the scroll, free from then on.
    while (h().now() < scrolled + 1.1 - 2 * Harness::kFrame - 1e-6) h().step();
    tapOn(sel->nextButton());
    EXPECT_EQ(sel->page(), 2);
    h().advance(0.05);
    tapOn(sel->nextButton());
    EXPECT_EQ(sel->page(), 3);
    h().advance(1.4);
    EXPECT_FLOAT_EQ(cakeX(2), 386.f);

    // On to the last page (one per cake): there the next arrow goes out and takes no tap.
    const int last = static_cast<int>(cakeNumbers().size());
    for (int page = 3; page < last; ++page) {
        EXPECT_TRUE(sel->isNextArrowOn());
        tapOn(sel->nextButton());
        h().advance(1.4);
    }
    ASSERT_EQ(sel->page(), last);
    EXPECT_FALSE(sel->isNextArrowOn());
    EXPECT_FLOAT_EQ(cakeX(last - 1), 386.f);
    tapOn(sel->nextButton());
    EXPECT_EQ(sel->page(), last);
    tapOn(sel->backButton());
    EXPECT_EQ(sel->page(), last - 1);
    EXPECT_TRUE(sel->isNextArrowOn());
    h().advance(1.4);
    EXPECT_FLOAT_EQ(cakeX(last - 2), 386.f);
    for (int page = last - 1; page > 1; --page) {
        EXPECT_TRUE(sel->isBackArrowOn());
        tapOn(sel->backButton());
        h().advance(1.4);
    }
    EXPECT_EQ(sel->page(), 1);
    EXPECT_FALSE(sel->isBackArrowOn());
    EXPECT_FLOAT_EQ(cakeX(0), 386.f);
}

// The cake that scrolls into view gives a jelly bounce after 0.6 s and stays busy until it ends, 1.35 s
// after the scroll.
TEST_F(Selection, NewCakeBouncesAndIsBusyUntilItEnds) {
    const double scrolled = h().now();
    tapOn(sel->nextButton());
    h().advance(0.6 + 0.15 - 1e-3);
    EXPECT_NEAR(sel->cakes()[1]->getScaleX(), 1.1f, 0.02f);
    while (h().now() < scrolled + 1.2) h().step();
    EXPECT_FALSE(sel->isCakeAtRest(1));
    tapOn(sel->cakes()[1]);
    EXPECT_EQ(cakeNumber(gameState().cake), 3);
    while (h().now() < scrolled + 1.4) h().step();
    EXPECT_TRUE(sel->isCakeAtRest(1));
    EXPECT_FLOAT_EQ(sel->cakes()[1]->getScaleX(), 1.f);
    EXPECT_FLOAT_EQ(sel->cakes()[1]->getScaleY(), 1.f);
    tapOn(sel->cakes()[1]);
    EXPECT_EQ(cakeNumber(gameState().cake), 2);
}

// Choosing, by each cake and by each name button: the choice written, the click, the pulse on what was
// tapped, input off, the cake's voice for exactly its length, then the 0.5 s fade to the batter
// kitchen with the texture cache emptied.
TEST_F(Selection, ChoosingSpeaksTheNameThenFadesToTheKitchen) {
    for (int i = 0; i < 3; ++i) {
        for (bool byName : {false, true}) {
            const DesignedCake& cake = kDesigned[i];
            SCOPED_TRACE(testing::Message() << cake.voice << (byName ? " by its name button" : " by the cake"));
            start();
            for (int p = 0; p < i; ++p) nextPage();
            h().audio().clear();
            const Node* tapped = byName ? static_cast<const Node*>(sel->nameButtons()[i]) : sel->cakes()[i];
            h().touchDown(sel, tapped->getPosition());
            h().step();
            const double tap = h().now();
            EXPECT_EQ(cakeNumber(gameState().cake), i + 1);
            EXPECT_FALSE(Director::getInstance().getEventDispatcher().isEnabled());
            EXPECT_GT(tapped->getNumberOfRunningActions(), 0u) << "no pulse on what was tapped";
            const std::vector<AudioEvent>& events = h().audio().events();
            ASSERT_EQ(events.size(), 2u);
            EXPECT_EQ(events[0].file, "btn.mp3");
            EXPECT_EQ(events[1].file, cake.voice);
            EXPECT_FALSE(events[1].loop);
            h().touchUp(sel, tapped->getPosition());

            // The fade starts when the voice has played for its length.
            double fadeStarted = -1;
            while (fadeStarted < 0 && h().now() < tap + 5) {
                h().step();
                if (dynamic_cast<TransitionFade*>(h().runningScene())) fadeStarted = h().now();
            }
            const double stopped = h().audio().stopTime(events[1].handle);
            EXPECT_NEAR(stopped - tap, cake.voiceSeconds, Harness::kFrame + 1e-6);
            EXPECT_GE(fadeStarted, stopped - 1e-9);
            EXPECT_LE(fadeStarted - stopped, 2 * Harness::kFrame + 1e-6);
            auto* fade = dynamic_cast<TransitionFade*>(h().runningScene());
            ASSERT_NE(fade, nullptr);
            EXPECT_FLOAT_EQ(fade->getDuration(), 0.5f);
            h().advance(0.5 + Harness::kFrame);
            EXPECT_NE(layer<BatterKitchen>(), nullptr) << "the batter kitchen was not reached";
        }
    }
}

// The name button's own case: on page 2 it writes 2 and plays the chocolate cake's name for 2.37 s.
TEST_F(Selection, ChocolateNameButtonOnPageTwo) {
    nextPage();
    h().audio().clear();
    const double tap = h().now() + Harness::kFrame;
    tapOn(sel->nameButtons()[1]);
    EXPECT_EQ(cakeNumber(gameState().cake), 2);
    const auto voices = h().audio().effectsPlayed("ChocoBrownie Birthday Cake.mp3");
    ASSERT_EQ(voices.size(), 1u);
    h().advance(3.0);
    EXPECT_NEAR(h().audio().stopTime(voices[0].handle) - tap, 2.37, Harness::kFrame + 1e-6);
    EXPECT_NE(layer<BatterKitchen>(), nullptr);
}

TEST_F(Selection, HomeLeadsToTheMainMenu) {
    tapAt(sel->toolbar().settingsSlot());
    h().advance(0.6);
    tapAt(sel->toolbar().mapSlot());
    h().step();
    auto* fade = dynamic_cast<TransitionFade*>(h().runningScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 0.5f);
    h().advance(0.6);
    EXPECT_NE(layer<MainScreen>(), nullptr);
}

// More games: a click, a squeeze and the store link; a second tap during the squeeze does nothing.
// The link opens once the grown-up beside the child has answered the grown-ups' gate; a second
// press while the button is still squeezed does nothing.
TEST_F(Selection, MoreGamesOpensTheStoreLink) {
    tapOn(sel->moreButton());
    h().advance(0.3);
    tapOn(sel->moreButton());
    h().advance(0.3);
    ASSERT_EQ(host->count("OpenURL"), 1u);
    EXPECT_EQ(host->callsTo("OpenURL")[0].arg, "market://search?q=pub:Quorvane");
    EXPECT_EQ(clicks(), 1u);
    h().advance(0.7);
    EXPECT_FLOAT_EQ(sel->moreButton()->getScaleX(), 1.f);
    tapOn(sel->moreButton());
    h().advance(0.3);
    EXPECT_EQ(host->count("OpenURL"), 2u);
    EXPECT_EQ(sel->page(), 1);
    EXPECT_EQ(cakeNumber(gameState().cake), 3);
}

// Preview hides the toolbar and both arrows, and shows them again on the second press.
TEST_F(Selection, PreviewHidesTheArrowsToo) {
    tapAt(sel->toolbar().settingsSlot());
    h().advance(0.6);
    tapAt(sel->toolbar().previewSlot());
    EXPECT_FALSE(sel->nextButton()->isVisible());
    EXPECT_FALSE(sel->backButton()->isVisible());
    EXPECT_FALSE(sel->toolbar().settingsButton()->isVisible());
    tapAt(sel->toolbar().previewSlot());
    EXPECT_TRUE(sel->nextButton()->isVisible());
    EXPECT_TRUE(sel->backButton()->isVisible());
    EXPECT_TRUE(sel->toolbar().settingsButton()->isVisible());
}

bool readImage(const std::string& path, Image& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return decodeImage(bytes.data(), bytes.size(), out);
}

// Mean channel difference between a region of the picture (rows from the top) and the background art
// as an unsqueezed layer shows it (768 x 1365, centred on layer point (384, 512)).
double differenceFromBackground(const Image& picture, const Image& art, int x0, int y0, int x1, int y1) {
    double sum = 0;
    long n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const Color4B a = Harness::pixelAt(picture, x, y);
            const Color4B b = Harness::pixelAt(art, x, y + 170); // 1194.5 - (1024 - y - 0.5)
            sum += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
            n += 3;
        }
    return sum / static_cast<double>(n);
}

// Save on page 2 (both arrows showing, the panel open): the picture has the chocolate cake on the
// unsqueezed background and no arrows; the host hears of it once the file is written ("filepath" in the
// log first); the saved notice is shown and, while it is open, a tap on the cake chooses nothing.
TEST_F(Selection, SaveWritesThePictureWithoutArrows) {
    start(/*gl*/ true);
    HARNESS_REQUIRE_GL(h());
    nextPage();
    tapAt(sel->toolbar().settingsSlot());
    h().advance(0.6);
    ASSERT_TRUE(sel->isBackArrowOn());
    const double pressed = h().now();
    tapAt(sel->toolbar().saveSlot());
    EXPECT_NE(coverOn<SavePopup>(sel), nullptr);
    ASSERT_TRUE(h().stepUntil([&] { return host->count("saveImageToLibrary") == 1; }));
    EXPECT_GT(host->callsTo("saveImageToLibrary")[0].time, pressed);
    const std::string path = h().writableDir() + kSnapshotFile;
    EXPECT_TRUE(h().logged("filepath : " + path));

    Image picture, art;
    ASSERT_TRUE(readImage(path, picture));
    ASSERT_TRUE(readImage(Harness::repositoryResources() + "cd_bg.png", art));
    ASSERT_EQ(picture.width, 768);
    ASSERT_EQ(picture.height, 1024);
    EXPECT_LT(differenceFromBackground(picture, art, 652, 383, 748, 494), 8.0) << "next arrow in the picture";
    EXPECT_LT(differenceFromBackground(picture, art, 20, 383, 116, 494), 8.0) << "back arrow in the picture";
    EXPECT_LT(differenceFromBackground(picture, art, 0, 600, 160, 880), 8.0) << "picture flashed";
    // Just above the wall's foot (row 644 unsqueezed; a squeezed layer shows floor there).
    EXPECT_LT(differenceFromBackground(picture, art, 0, 614, 160, 640), 8.0) << "picture squeezed";
    EXPECT_GT(differenceFromBackground(picture, art, 200, 300, 570, 600), 20.0) << "no cake in the picture";

    // Under the notice the cake does not answer; closing it gives the scene back.
    h().step(2);
    tapOn(sel->cakes()[1]);
    EXPECT_EQ(cakeNumber(gameState().cake), 3);
    const auto* popup = coverOn<SavePopup>(sel);
    ASSERT_NE(popup, nullptr);
    h().tap(popup, popup->closeButton()->getPosition());
    h().advance(0.2);
    EXPECT_FALSE(isLayerCovered(sel));
    tapOn(sel->cakes()[1]);
    EXPECT_EQ(cakeNumber(gameState().cake), 2);
}

// Without its art the scene still builds, plays its music and takes taps everywhere without harm.
TEST_F(Selection, BuildsWithoutArt) {
    harness::TempDir empty;
    start(false, empty.path());
    EXPECT_FALSE(sel->cakes()[0]->hasTexture()); // missing art is an empty sprite
    EXPECT_FALSE(sel->nextButton()->hasTexture());
    EXPECT_EQ(h().audio().currentMusic(), "Level Screen.mp3");
    for (Vec2 p : {Vec2(386, 683.5f), Vec2(700, 585.5f), Vec2(68, 585.5f), Vec2(386.5f, 145), Vec2(713.5f, 1137)})
        tapAt(p);
    EXPECT_EQ(cakeNumber(gameState().cake), 3);
    EXPECT_EQ(sel->page(), 1);
}

} // namespace
