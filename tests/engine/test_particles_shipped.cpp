// The effects the game ships: every particle file in Resources/ loads with its texture and shows
// particles, and the confetti skeleton loads with its "bum" animation and draws.
#include "FxRecorder.h"
#include "Harness.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/SkeletonAnimation.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace engine;
using harness::Harness;

namespace {

// Loads the real effect files from the repository's resources and checks that they draw without
// logging anything. Each effect is created, added to a running scene, advanced some frames and
// then visited with a recording renderer that counts its quads. Particle files are found by
// listing the folder, so a newly added one is covered without touching the test.
TEST(ShippedEffects, EveryParticleFileLoadsAndShowsParticles) {
    Harness h;
    Scene* scene = Scene::create();
    h.runScene(scene);
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(Harness::repositoryResources()))
        if (entry.path().extension() == ".plist") files.push_back(entry.path().filename().string());
    // With no files the loop below would run zero times and the test would pass without checking
    // anything.
    REQUIRE_PREREQUISITE(!files.empty(), "the particle files of the committed Resources/");
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        h.clearLog();
        auto* ps = ParticleSystemQuad::create(file);
        EXPECT_TRUE(ps->isLoaded());
        EXPECT_NE(ps->getTexture(), nullptr);
        ps->setPosition(Vec2(384, 512));
        scene->addChild(ps);
        h.step(12);
        fxtest::RecordingRenderer r;
        ps->visit(r, AffineTransform::IDENTITY);
        EXPECT_GT(r.quadCount(), 0u);
        // The streamed message is evaluated only when the check fails, so front() is never called
        // on an empty log.
        EXPECT_TRUE(h.logLines().empty()) << h.logLines().front();
        ps->removeFromParent();
    }
}

TEST(ShippedEffects, ConfettiLoadsAndPlaysItsBurst) {
    Harness h;
    const std::string resources = Harness::repositoryResources();
    REQUIRE_PREREQUISITE(std::filesystem::exists(resources + "confeti.json"),
                         "confeti.json of the committed Resources/");
    // Clears what an earlier test may have cached, so the load below starts afresh.
    SkeletonData::clearCache();
    Scene* scene = Scene::create();
    h.runScene(scene);
    auto* confetti = SkeletonAnimation::createWithJsonFile("confeti.json", "confeti.atlas");
    ASSERT_FALSE(confetti->isEmpty());
    EXPECT_TRUE(h.logLines().empty()) << h.logLines().front();
    scene->addChild(confetti);
    ASSERT_TRUE(confetti->setAnimation(0, "bum", false));
    h.step(20);
    fxtest::RecordingRenderer r;
    confetti->visit(r, AffineTransform::IDENTITY);
    EXPECT_GT(r.quadCount(), 0u);
    SkeletonData::clearCache();
}

} // namespace
