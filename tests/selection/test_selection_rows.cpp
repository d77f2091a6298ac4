// The cake selection's rows, cake by cake, against the values the game is designed to (written out
// here, not read from the catalogue): each cake's picture and name button with their places, and what
// a tap on each says, for how long, before the kitchen fades in.
#include "GameHarness.h"

#include "shell/GameState.h"
#include "cakes/Cakes.h"
#include "workshop/BatterKitchen.h"
#include "workshop/CakeSelection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

using namespace engine;
using harness::Harness;

namespace {

struct Row {
    int cake;
    const char* image;
    Vec2 at;
    const char* nameButton;
    Vec2 nameAt;
    const char* voice;
    double voiceSeconds;
};
const Row kRows[] = {
    {1,
     "princess_birthday_cake.png",
     {386, 683.5f},
     "btn_princess_bitrhday_cake.png",
     {386.5f, 145},
     "Princess Birthday Cake.mp3",
     1.93},
    {2,
     "choco_brownie_birthday_cake.png",
     {1154, 577},
     "btn_choco_brownie_birthday_cake.png",
     {1154.5f, 145},
     "ChocoBrownie Birthday Cake.mp3",
     2.37},
    {3,
     "photo_birthday_cake.png",
     {1922, 552.5f},
     "btn_photo_birthday_cake.png",
     {1922.5f, 145},
     "Photo Birthday Cake.mp3",
     1.84},
};

struct SelectionRows : ::testing::TestWithParam<Row> {
    std::unique_ptr<Harness> hp;
    CakeSelection* sel = nullptr;

    void SetUp() override {
        resetGameState();
        gameState().tallLayout = true;
        gameState().edgeOffset = 168.f;
        hp = std::make_unique<Harness>();
        NativeInterface::setHostPort(std::make_unique<game_test::RecordingHostPort>());
        hp->runScene(CakeSelection::createScene());
        sel = layer<CakeSelection>();
        ASSERT_NE(sel, nullptr);
    }
    void TearDown() override {
        hp.reset();
        NativeInterface::setHostPort(nullptr);
        resetGameState();
    }
    template <typename T> T* layer() const {
        Scene* scene = hp->runningScene();
        if (!scene || scene->getChildren().empty()) return nullptr;
        return dynamic_cast<T*>(scene->getChildren().front());
    }
    // Next, as often as it takes to bring cake `cake` into view, each time waiting for the strip to rest.
    void pageTo(int cake) {
        for (int p = 1; p < cake; ++p) {
            hp->tap(sel, sel->nextButton()->getPosition());
            hp->advance(1.4);
        }
        ASSERT_EQ(sel->page(), cake);
    }
};

TEST_P(SelectionRows, TheCakeAndItsNameButtonStandInTheirPlaces) {
    const Row& row = GetParam();
    const size_t i = size_t(row.cake - 1);
    ASSERT_GT(sel->cakes().size(), i);
    EXPECT_EQ(sel->cakes()[i]->getFileName(), row.image);
    EXPECT_EQ(sel->cakes()[i]->getPosition(), row.at);
    EXPECT_EQ(sel->nameButtons()[i]->getFileName(), row.nameButton);
    EXPECT_EQ(sel->nameButtons()[i]->getPosition(), row.nameAt);
    namespace fs = std::filesystem;
    for (const char* file : {row.image, row.nameButton, row.voice})
        EXPECT_TRUE(fs::is_regular_file(fs::path(Harness::repositoryResources()) / file)) << file << " is not shipped";
}

// By the cake and by its name button: the choice, the name spoken for its length (one frame's leeway),
// then the fade to the kitchen.
TEST_P(SelectionRows, ATapSaysTheCakesNameForItsLengthThenTheKitchenComes) {
    const Row& row = GetParam();
    for (bool byName : {false, true}) {
        SCOPED_TRACE(byName ? "by its name button" : "by the cake");
        TearDown(); // a fresh selection for each way of choosing
        SetUp();
        pageTo(row.cake);
        hp->audio().clear();
        // The strip has moved one screen (768) to the left per page.
        const Vec2 shift(768.f * float(row.cake - 1), 0);
        const Vec2 at = (byName ? row.nameAt : row.at) - shift;
        hp->touchDown(sel, at);
        hp->step();
        const double tap = hp->now();
        hp->touchUp(sel, at);
        EXPECT_EQ(cakeNumber(gameState().cake), row.cake);
        const auto voices = hp->audio().effectsPlayed(row.voice);
        ASSERT_EQ(voices.size(), 1u) << "the cake's name is not said";
        size_t spoken = 0;
        for (const AudioEvent& e : hp->audio().events())
            if (e.kind == AudioEvent::Kind::PlayEffect && e.file != "btn.mp3") ++spoken;
        EXPECT_EQ(spoken, 1u) << "another voice is heard";

        hp->advance(row.voiceSeconds - 2 * Harness::kFrame);
        EXPECT_TRUE(hp->audio().isEffectPlaying(voices[0].handle)) << "the name is cut before its end";
        EXPECT_EQ(dynamic_cast<TransitionFade*>(hp->runningScene()), nullptr) << "the kitchen comes too soon";
        hp->advance(3 * Harness::kFrame);
        const double stopped = hp->audio().stopTime(voices[0].handle);
        ASSERT_GE(stopped, 0.0) << "the name is not stopped at its length";
        EXPECT_NEAR(stopped - tap, row.voiceSeconds, Harness::kFrame + 1e-6);
        hp->advance(0.6);
        EXPECT_NE(layer<BatterKitchen>(), nullptr) << "the batter kitchen did not come";
    }
}

std::string rowName(const ::testing::TestParamInfo<Row>& row) { return "Cake" + std::to_string(row.param.cake); }
INSTANTIATE_TEST_SUITE_P(EachCake, SelectionRows, ::testing::ValuesIn(kRows), rowName);

} // namespace
