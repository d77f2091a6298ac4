// Hit tests count a point on an edge as inside: a finger exactly on the border of a button or a
// target hits it, a point a hair outside does not. Tried on a rectangle as the kitchen's targets are
// written, Rect(x, y, w, h) with its lower left corner at (x, y).
#include "engine/base/Types.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

TEST(RectEdges, APointOnAnEdgeOrACornerIsInsideAndAHairOutsideIsNot) {
    const Rect r(320.f, 525.f, 150.f, 200.f);
    struct Case {
        Vec2 p;
        bool inside;
    };
    const Case cases[] = {
        {{320, 600}, true},      {{470, 600}, true},      {{400, 525}, true},      {{400, 725}, true},
        {{320, 525}, true},      {{470, 725}, true},      {{320, 725}, true},      {{470, 525}, true},
        {{319.99f, 600}, false}, {{470.01f, 600}, false}, {{400, 524.99f}, false}, {{400, 725.01f}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(r.containsPoint(c.p), c.inside) << c.p.x << "," << c.p.y;
    // Boxes that only touch along an edge meet.
    EXPECT_TRUE(r.intersectsRect(Rect(470.f, 600.f, 10.f, 10.f)));
    EXPECT_TRUE(r.intersectsRect(Rect(400.f, 715.f, 10.f, 10.f)));
    EXPECT_FALSE(r.intersectsRect(Rect(470.01f, 600.f, 10.f, 10.f)));
}

} // namespace
