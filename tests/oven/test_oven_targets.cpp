// The oven's three tapped items answer inside their drawn boxes only: each picture (the size its art
// file has) centred where the oven is designed to have it, tried just inside and just outside each
// edge. An inside tap does the item's step, so each gets an oven of its own.
#include "OvenFixture.h"

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace engine;
using oven_test::OvenTest;

namespace {

// Width and height of a PNG of the shipped art, from its header.
Size pngSize(const std::string& file) {
    std::ifstream f(harness::Harness::repositoryResources() + file, std::ios::binary);
    unsigned char header[24] = {};
    f.read(reinterpret_cast<char*>(header), sizeof header);
    auto be32 = [&](int at) {
        return float(uint32_t(header[at]) << 24 | uint32_t(header[at + 1]) << 16 | uint32_t(header[at + 2]) << 8 |
                     header[at + 3]);
    };
    return Size(be32(16), be32(20));
}

struct Probe {
    Vec2 at;
    bool inside;
};

// Just inside (0.5) and just outside (1) the middle of each edge of the box of `file` centred at `c`.
std::vector<Probe> probesAround(const char* file, const Vec2& c) {
    const Size s = pngSize(file);
    EXPECT_GT(s.width, 0.f) << file;
    const float l = c.x - s.width / 2, r = c.x + s.width / 2, b = c.y - s.height / 2, t = c.y + s.height / 2;
    return {{{l + 0.5f, c.y}, true}, {{l - 1, c.y}, false}, {{r - 0.5f, c.y}, true}, {{r + 1, c.y}, false},
            {{c.x, b + 0.5f}, true}, {{c.x, b - 1}, false}, {{c.x, t - 0.5f}, true}, {{c.x, t + 1}, false}};
}

struct OvenTargets : OvenTest {
    // `ready` brings the item to where it takes a tap; `state` is its TapState.
    void check(const char* file, const Vec2& at, const std::function<void()>& ready,
               const std::function<Oven::TapState()>& state) {
        SCOPED_TRACE(file);
        const auto probes = probesAround(file, at);
        start(1);
        ready();
        ASSERT_EQ(state(), Oven::TapState::Ready);
        for (const Probe& p : probes) {
            if (p.inside) continue;
            tapAt(p.at);
            EXPECT_EQ(state(), Oven::TapState::Ready) << "a tap just outside, at " << p.at.x << "," << p.at.y;
        }
        for (const Probe& p : probes) {
            if (!p.inside) continue;
            start(1);
            ready();
            tapAt(p.at);
            EXPECT_EQ(state(), Oven::TapState::Done) << "a tap just inside, at " << p.at.x << "," << p.at.y;
        }
    }
    void openDoor() {
        tapAt(Vec2(382.5f, 369.5f));
        h().advance(1.1);
    }
    void closeDoor() {
        openDoor();
        tapAt(Vec2(383, 168.5f));
        h().advance(0.3);
    }
};

TEST_F(OvenTargets, TheDoorsAndTheDialAnswerInsideTheirPicturesOnly) {
    check(
        "cm_oven_closed.png", {382.5f, 369.5f}, [] {}, [this] { return oven->closedDoorState(); });
    check(
        "cm_oven_open.png", {383, 168.5f}, [this] { openDoor(); }, [this] { return oven->openDoorState(); });
    check(
        "cm_oven_btn.png", {642, 617}, [this] { closeDoor(); }, [this] { return oven->dialState(); });
}

} // namespace
