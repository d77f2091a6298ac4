// Shared pieces of the oven tests: the game booted headless with the oven as the running scene, taps on
// its items at chosen frame times, and the three taps that bake a cake.
#pragma once

#include "GameHarness.h"

#include "engine/nodes/ParticleSystem.h"
#include "shell/GameState.h"
#include "cakes/Cakes.h"
#include "workshop/Oven.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace oven_test {

using namespace engine;

constexpr double kFrame = 1.0 / 60.0;

inline bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The particle systems among a node's children.
inline std::vector<const ParticleSystemQuad*> particlesOf(const Node* parent) {
    std::vector<const ParticleSystemQuad*> found;
    if (!parent) return found;
    for (const Node* child : parent->getChildren())
        if (auto* p = dynamic_cast<const ParticleSystemQuad*>(child)) found.push_back(p);
    return found;
}

struct OvenTest : ::testing::Test {
    std::unique_ptr<game_test::GameHarness> game;
    Oven* oven = nullptr;
    double built = 0.0; // frame time the oven started running (its timers and actions count from here)

    void TearDown() override { game.reset(); }

    harness::Harness& h() { return game->h(); }
    RecordingAudioBackend& audio() { return game->audio(); }

    // Boots the game and opens the oven for `cake` the way the batter kitchen's next button does:
    // input off, the scene built during a frame and put in place at the start of the next.
    void start(int cake, const game_test::GameOptions& options = {}) {
        game.reset();
        game = std::make_unique<game_test::GameHarness>(options);
        gameState().cake = cakeKind(cake);
        audio().clear();
        h().clearLog();
        Director& director = Director::getInstance();
        director.getEventDispatcher().setEnabled(false);
        director.replaceScene(Oven::createScene());
        h().step();
        built = h().now();
        oven = game->layer<Oven>();
        ASSERT_NE(oven, nullptr) << "the oven did not replace the running scene";
    }

    double since(double t) const { return game->h().now() - t; }

    // Steps until the next frame is the one at time `t` (or later), so a touch queued now lands then.
    void stepToJustBefore(double t) {
        while (h().now() + kFrame < t - 1e-6) h().step();
    }
    // A tap at a layer point; the touch goes down in the next frame. Returns that frame's time.
    double tapAt(const Vec2& p) {
        h().touchDown(oven, p);
        h().step();
        const double down = h().now();
        h().touchUp(oven, p);
        h().step();
        return down;
    }
    double tapOn(const Node* node) { return tapAt(node->getPosition()); }
    // A tap whose touch goes down in the frame at time `t`.
    double tapAtTime(const Vec2& p, double t) {
        stepToJustBefore(t);
        return tapAt(p);
    }

    // The three taps, each at the first frame that takes it. Returns the dial tap's time.
    double openCloseAndBake() {
        const double opened = tapOn(oven->ovenDoorClosed());
        EXPECT_EQ(oven->closedDoorState(), Oven::TapState::Done);
        const double closed = tapAtTime(oven->ovenDoorOpen()->getPosition(), opened + 1.0 + kFrame);
        EXPECT_EQ(oven->openDoorState(), Oven::TapState::Done);
        const double dial = tapAtTime(oven->timerDial()->getPosition(), closed + 0.2 + kFrame);
        EXPECT_EQ(oven->dialState(), Oven::TapState::Done);
        return dial;
    }

    size_t played(const std::string& file) const { return game->audio().effectsPlayed(file).size(); }
};

} // namespace oven_test
