// The grown-ups' gate on the real main menu: nothing leaves the game (the more-games link, the
// rating) until a grown-up has typed the number the gate writes in words; the close button, a tap
// beside the card and three wrong answers close it with nothing done and the menu as it was; a
// monkey's random taps never get through. The grown-up who stands by in the other game tests is sent
// away here, and these tests type (or fail to type) the answers themselves, with real touches.
#include "GameHarness.h"

#include "front/MainScreen.h"
#include "gate/GrownUpsGate.h"
#include "shell/GameState.h"

#include <gtest/gtest.h>

#include <random>

using namespace engine;
using game_test::GameHarness;

namespace {

struct GrownUpsGate : ::testing::Test {
    std::unique_ptr<GameHarness> game;
    MainScreen* menu = nullptr;

    void SetUp() override {
        gate::seedNumbers(20270105);
        game = std::make_unique<GameHarness>();
        game->grownUp().setPresent(false);
        game->reachMainMenu();
        menu = game->layer<MainScreen>();
        ASSERT_NE(menu, nullptr);
        h().advance(1.0);
    }
    harness::Harness& h() { return game->h(); }
    void press(const Node* button) { h().tap(menu, button->getPosition()); }

    Node* gateNode() const {
        Scene* scene = Director::getInstance().getRunningScene();
        return scene ? scene->getChildByName(gate::kGateName) : nullptr;
    }
    static Node* find(Node* root, const std::string& name) {
        if (!root) return nullptr;
        if (root->getName() == name) return root;
        for (Node* child : root->getChildren())
            if (Node* hit = find(child, name)) return hit;
        return nullptr;
    }
    // What a grown-up reads on the gate.
    std::string question() {
        auto* label = dynamic_cast<Label*>(find(gateNode(), gate::kQuestionName));
        return label ? label->getString() : "";
    }
    void type(const std::string& digits) {
        for (char d : digits) {
            Node* key = find(gateNode(), std::string("key-") + d);
            ASSERT_NE(key, nullptr) << "no key " << d;
            h().tap(key, Vec2(key->getContentSize().width / 2, key->getContentSize().height / 2));
        }
    }
    size_t leftTheGame() const {
        return game->host().count("OpenURL") + game->host().count("OpenShareActivityWithScore") +
               game->host().count("reviewShow");
    }
};

TEST(GrownUpsGateWords, NumbersAreWrittenAsAGrownUpReadsThem) {
    const std::pair<int, const char*> cases[] = {
        {1000, "one thousand"},
        {1007, "one thousand and seven"},
        {1019, "one thousand and nineteen"},
        {1200, "one thousand, two hundred"},
        {4207, "four thousand, two hundred and seven"},
        {7040, "seven thousand and forty"},
        {8311, "eight thousand, three hundred and eleven"},
        {9999, "nine thousand, nine hundred and ninety-nine"},
    };
    for (const auto& [number, words] : cases) {
        EXPECT_EQ(gate::numberInWords(number), words) << number;
        EXPECT_EQ(game_test::numberFromWords(words), number) << words;
    }
}

TEST_F(GrownUpsGate, TheLinkOpensOnlyAfterTheGrownUpTypesTheNumber) {
    press(menu->moreButton());
    h().advance(2.0);
    ASSERT_NE(gateNode(), nullptr) << "no gate before the link";
    EXPECT_EQ(leftTheGame(), 0u) << "the link opened before the gate";
    const std::string first = question();
    const int answer = game_test::numberFromWords(first);
    ASSERT_GE(answer, 1000) << first;
    ASSERT_LE(answer, 9999) << first;

    // Under the gate the menu takes no touch: play does not start a cake.
    press(menu->playButton());
    h().advance(1.0);
    EXPECT_NE(game->layer<MainScreen>(), nullptr);
    EXPECT_FALSE(h().logged("grown-ups' gate: closed, the link not opened"));

    // A wrong number: nothing opens, and the gate asks another.
    type(std::to_string(answer == 9999 ? 1000 : answer + 1));
    EXPECT_EQ(leftTheGame(), 0u);
    ASSERT_NE(gateNode(), nullptr);
    EXPECT_NE(question(), first);

    // The right one: the link opens once, and the gate is gone.
    type(std::to_string(game_test::numberFromWords(question())));
    EXPECT_EQ(gateNode(), nullptr);
    ASSERT_EQ(game->host().count("OpenURL"), 1u);
    EXPECT_EQ(game->host().callsTo("OpenURL")[0].arg, "market://search?q=pub:Quorvane");
}

TEST_F(GrownUpsGate, CancelReturnsToTheGameAsItWas) {
    const size_t clicksBefore = game->audio().effectsPlayed("btn.mp3").size();
    press(menu->moreButton());
    h().advance(0.7);
    ASSERT_NE(gateNode(), nullptr);
    // The close button.
    Node* close = find(gateNode(), gate::kCloseName);
    ASSERT_NE(close, nullptr);
    h().tapNode(close);
    EXPECT_EQ(gateNode(), nullptr);
    EXPECT_EQ(leftTheGame(), 0u);
    // The menu is as it was and answers again: settings unfold.
    EXPECT_NE(game->layer<MainScreen>(), nullptr);
    press(menu->settingsButton());
    h().advance(1.0);
    EXPECT_TRUE(menu->isUnfolded());

    // The rating's gate, closed by a tap beside its card (half-typed).
    press(menu->rateButton());
    h().advance(0.3);
    ASSERT_NE(gateNode(), nullptr);
    type("12");
    h().tap(gateNode(), Vec2(10, 10));
    EXPECT_EQ(gateNode(), nullptr);
    EXPECT_EQ(leftTheGame(), 0u);
    // Only the menu's own buttons clicked (more, settings, rate): the gate makes no sound of its own.
    EXPECT_EQ(game->audio().effectsPlayed("btn.mp3").size() - clicksBefore, 3u);
}

TEST_F(GrownUpsGate, ThreeWrongAnswersShutItForAMinute) {
    press(menu->moreButton());
    h().advance(0.7);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(gateNode(), nullptr) << "closed after " << i << " wrong answers";
        const int answer = game_test::numberFromWords(question());
        type(std::to_string(answer == 9999 ? 1000 : answer + 1));
    }
    EXPECT_EQ(gateNode(), nullptr) << "open after three wrong answers";
    // Asked again within the minute: no gate, nothing opens.
    h().advance(0.7);
    press(menu->moreButton());
    h().advance(0.7);
    EXPECT_EQ(gateNode(), nullptr);
    h().advance(57.0);
    press(menu->moreButton());
    h().advance(0.7);
    EXPECT_EQ(gateNode(), nullptr) << "open before the minute was up";
    h().advance(2.0);
    press(menu->moreButton());
    h().advance(0.7);
    ASSERT_NE(gateNode(), nullptr) << "still shut after the minute";
    type(std::to_string(game_test::numberFromWords(question())));
    EXPECT_EQ(game->host().count("OpenURL"), 1u);
}

// A child drumming on the screen: random taps everywhere, and, while the gate shows, mostly on its
// keys. Thousands of them never open a link, the rating or the share sheet.
TEST_F(GrownUpsGate, TheMonkeysRandomTapsNeverPassIt) {
    std::mt19937 rng(4711);
    std::uniform_real_distribution<float> x(0.f, 768.f), y(0.f, 1024.f), unit(0.f, 1.f);
    std::uniform_int_distribution<int> digit(0, 9), frames(1, 8);
    int gatesMet = 0, keysTyped = 0;
    Node* lastGate = nullptr;
    for (int i = 0; i < 20000; ++i) {
        // A monkey that wandered off into a cake is brought back to the menu now and then.
        if (i % 400 == 399 && !game->layer<MainScreen>() && !gateNode()) {
            Director::getInstance().replaceScene(MainScreen::createScene());
            h().advance(1.0);
        }
        Scene* scene = Director::getInstance().getRunningScene();
        ASSERT_NE(scene, nullptr);
        Node* g = gateNode();
        if (g && g != lastGate) ++gatesMet;
        lastGate = g;
        if (g && unit(rng) < 0.85f) {
            Node* key = find(g, "key-" + std::to_string(digit(rng)));
            ASSERT_NE(key, nullptr);
            h().tap(key, Vec2(unit(rng) * key->getContentSize().width, unit(rng) * key->getContentSize().height));
            ++keysTyped;
        } else if (!g && unit(rng) < 0.3f) {
            // Often on the menu's more button (the way out a child finds first).
            if (MainScreen* m = game->layer<MainScreen>()) h().tap(m, m->moreButton()->getPosition());
            else h().tap(scene, Vec2(x(rng), y(rng)));
        } else {
            h().tap(scene, Vec2(x(rng), y(rng)));
        }
        h().step(frames(rng));
    }
    EXPECT_EQ(leftTheGame(), 0u) << "a random tap got past the grown-ups' gate";
    // How often the monkey meets the gate depends on where its taps land while scenes come and go, which
    // the pictures' background decodes move by a frame or two: these floors hold in every build.
    EXPECT_GE(gatesMet, 8) << "the monkey hardly met the gate"; // it is shut a minute after three wrong answers
    EXPECT_GE(keysTyped, 50);
    EXPECT_GT(h().countLogged("grown-ups' gate: three wrong answers, shut for a minute; the link not opened"), 3u)
        << "the monkey hardly typed whole answers";
}

} // namespace
