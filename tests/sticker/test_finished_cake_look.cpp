// The dressed cake as the player sees it, drawn with a real GL context: on the cake-ready board each
// cake stands on its plate, clear of the home, share and save buttons; on the photo cake the birthday
// tag at its place leaves the photo's face in view, whichever tag; each rotate button's arrow turns
// the way the button turns the tag; the close button's cross has no outline across its bars.
#include "Pictures.h"
#include "Screen.h"
#include "StickerFixture.h"

#include "shell/GameState.h"

#include <cmath>
#include <string>

using namespace engine;
using harness::onScreen;
// The tests live in the fixture's namespace: its name is the game class's too (::StickerTable).
namespace sticker_test {

namespace {

// The opaque part of a picture file, as a rectangle in the sprite's content space (y up).
Rect opaqueBox(const Image& image) {
    int x0 = image.width, x1 = -1, y0 = image.height, y1 = -1;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.rgba[(size_t(y) * image.width + x) * 4 + 3] != 0) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    if (x1 < 0) return Rect();
    return Rect(float(x0), float(image.height - 1 - y1), float(x1 - x0 + 1), float(y1 - y0 + 1));
}

// Widest run of shown pixels (first to last) in the rows [from, to] of `s`.
int widest(const harness::Shown& s, int from, int to) {
    int best = 0;
    for (int row = std::max(0, from); row <= std::min(s.height - 1, to); ++row) {
        int lo = -1, hi = -1;
        for (int col = 0; col < s.width; ++col)
            if (s.at(col, row)) {
                if (lo < 0) lo = col;
                hi = col;
            }
        if (lo >= 0) best = std::max(best, hi - lo + 1);
    }
    return best;
}

// Which way a round arrow icon turns, read from a frame: +1 clockwise on the screen, -1
// counter-clockwise, 0 when no arrow can be made out. The icon's stroke (white and its dark outline)
// forms a ring about the centre; its head is where the stroke is widest across the ring, and the ring
// runs on from the head only on the side the arrow came from (on the other side is the gap).
int arrowTurn(const Image& frame, const Vec2& centre, float radius) {
    struct Px {
        float d, a; // distance from the centre, screen angle (y down: growing angles go clockwise)
    };
    std::vector<Px> stroke;
    std::vector<float> whites;
    const float cx = centre.x, cy = float(frame.height) - centre.y; // the centre in pixels, y down
    for (int row = int(cy - radius) - 1; row <= int(cy + radius) + 1; ++row)
        for (int col = int(cx - radius) - 1; col <= int(cx + radius) + 1; ++col) {
            const float dx = float(col) + 0.5f - cx, dy = float(row) + 0.5f - cy;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d > radius || d < radius * 0.15f) continue;
            const Color4B c = harness::Harness::pixelAt(frame, col, row);
            const bool white = std::min({c.r, c.g, c.b}) >= 235, ink = std::max({c.r, c.g, c.b}) < 110;
            if (!white && !ink) continue;
            float a = std::atan2(dy, dx);
            if (a < 0) a += 2.f * float(M_PI);
            stroke.push_back({d, a});
            if (white) whites.push_back(d);
        }
    if (whites.size() < 20) return 0;
    std::nth_element(whites.begin(), whites.begin() + whites.size() / 2, whites.end());
    const float ring = whites[whites.size() / 2];
    constexpr int kBins = 72;
    auto bin = [](float a) { return static_cast<int>(a / (2.f * float(M_PI)) * kBins) % kBins; };
    float lo[kBins], hi[kBins];
    bool onRing[kBins] = {};
    for (int b = 0; b < kBins; ++b) lo[b] = 1e9f, hi[b] = -1e9f;
    for (const Px& p : stroke) {
        const int b = bin(p.a);
        lo[b] = std::min(lo[b], p.d);
        hi[b] = std::max(hi[b], p.d);
        if (std::fabs(p.d - ring) < 2.5f) onRing[b] = true;
    }
    int head = 0;
    for (int b = 1; b < kBins; ++b)
        if (hi[b] - lo[b] > hi[head] - lo[head]) head = b;
    auto run = [&](int step) {
        int k = 0;
        while (k < kBins && onRing[((head + step * (k + 1)) % kBins + kBins) % kBins]) ++k;
        return k;
    };
    const int clockwiseSide = run(+1), counterSide = run(-1);
    if (clockwiseSide == counterSide) return 0;
    // The ring behind the head lies counter-clockwise of it: the arrow went round clockwise.
    return counterSide > clockwiseSide ? +1 : -1;
}

} // namespace

TEST_F(StickerTable, OnTheCakeReadyBoardEachCakeStandsOnAPlateClearOfTheButtons) {
    for (int cake = 1; cake <= 3; ++cake) {
        SCOPED_TRACE(cake);
        start(cake, true, false);
        HARNESS_REQUIRE_GL(h());
        if (cake != 2) {
            open(cake == 1 ? table->dollButton() : table->photoButton());
            choose(cake == 1 ? table->dollThumbs() : table->photoThumbs(), 1);
            close();
        }
        open(table->tagButton());
        choose(table->tagThumbs(), 1);
        close();
        const CakeReady* ready = finish();
        ASSERT_NE(ready, nullptr);
        ASSERT_NE(ready->cakeImage(), nullptr);
        h().advance(3.2); // the confetti has fallen and faded

        // The cake's rectangle on the screen (the opaque part of its picture) against the buttons'.
        const Image picture = sticker_test::loadImage(h().writableDir() + "my_cake.png");
        const Rect cakeBox = onScreen(ready->cakeImage(), opaqueBox(picture));
        ASSERT_GT(cakeBox.size.width, 50.f);
        for (const MenuItem* button : {ready->homeButton(), ready->shareButton(), ready->saveButton()}) {
            const Rect b = onScreen(button);
            EXPECT_FALSE(cakeBox.intersectsRect(b))
                << "the cake (" << cakeBox.getMinX() << ".." << cakeBox.getMaxX() << " x " << cakeBox.getMinY() << ".."
                << cakeBox.getMaxY() << ") meets a button (" << b.getMinX() << ".." << b.getMaxX() << " x "
                << b.getMinY() << ".." << b.getMaxY() << ")";
        }

        // What the board shows of the cake: it stands on something wider than itself (its plate),
        // not on the bare board.
        Image with, without;
        // The cake as the node tree holds it (the layer offers it read-only): hidden for one frame.
        Node* cakeNode = nullptr;
        for (Node* n : harness::Harness::findAll(h().runningScene(), [&](Node* n) { return n == ready->cakeImage(); }))
            cakeNode = n;
        ASSERT_NE(cakeNode, nullptr);
        ASSERT_TRUE(harness::frameWithAndWithout(h(), cakeNode, with, without));
        harness::Shown shown = harness::shownPixels(with, without);
        // Only the board counts (the veiled table underneath keeps its next button pulsing).
        const Rect board = onScreen(ready->boardSprite());
        shown.maxRow = -1;
        shown.count = 0;
        for (int row = 0; row < shown.height; ++row)
            for (int col = 0; col < shown.width; ++col) {
                uint8_t& m = shown.mask[size_t(row) * shown.width + col];
                if (m && !board.containsPoint(Vec2(float(col) + 0.5f, float(shown.height - row) - 0.5f))) m = 0;
                if (m) {
                    ++shown.count;
                    shown.maxRow = std::max(shown.maxRow, row);
                }
            }
        ASSERT_GT(shown.count, 2000);
        const int foot = shown.maxRow;
        const int base = widest(shown, foot - 20, foot), body = widest(shown, foot - 90, foot - 40);
        EXPECT_GE(base, body * 1.06) << "the cake's foot is " << base << " pixels wide, the cake above it " << body
                                     << ": it floats on the board";
    }
}

TEST_F(StickerTable, OnThePhotoCakeEachTagAtItsPlaceLeavesThePhotosFaceInView) {
    start(3, true, false);
    HARNESS_REQUIRE_GL(h());
    open(table->photoButton());
    choose(table->photoThumbs(), 1);
    close();
    // The face: the middle of the photo (its subject).
    const Image photo = sticker_test::loadImage(table->photoSprite()->getFileName());
    const Rect art = opaqueBox(photo);
    const Rect faceLocal(art.getMinX() + art.size.width * 0.3f, art.getMinY() + art.size.height * 0.15f,
                         art.size.width * 0.4f, art.size.height * 0.7f);
    const Rect face = onScreen(table->photoSprite(), faceLocal);
    // The cake before any tag (the turn buttons already shown, as they stay once the tags open).
    open(table->tagButton());
    close();
    Image without;
    h().step();
    ASSERT_TRUE(h().readPixels(without));
    for (int n = 1; n <= 10; ++n) { // the ten birthday tags
        SCOPED_TRACE(n);
        open(table->tagButton());
        choose(table->tagThumbs(), n);
        close();
        ASSERT_TRUE(table->tagSprite()->isVisible());
        Image with;
        h().step();
        ASSERT_TRUE(h().readPixels(with));
        // What changed inside the tag's box is the tag (the next button shows far from it).
        const harness::Shown changed = harness::shownPixels(with, without);
        const Rect box = onScreen(table->tagSprite());
        int shown = 0, covered = 0, inFace = 0;
        for (int row = 0; row < changed.height; ++row)
            for (int col = 0; col < changed.width; ++col) {
                const Vec2 p(float(col) + 0.5f, float(changed.height - row) - 0.5f);
                const bool tag = box.containsPoint(p) && changed.at(col, row);
                shown += tag;
                if (!face.containsPoint(p)) continue;
                ++inFace;
                covered += tag;
            }
        ASSERT_GT(shown, 1000) << "the tag does not show";
        ASSERT_GT(inFace, 500);
        EXPECT_EQ(covered, 0) << "tag " << n << " covers " << covered << " of the " << inFace
                              << " pixels of the photo's face";
    }
}

TEST_F(StickerTable, EachRotateButtonsArrowTurnsTheWayTheButtonTurnsTheTag) {
    start(2, true, false);
    HARNESS_REQUIRE_GL(h());
    open(table->tagButton());
    choose(table->tagThumbs(), 1);
    close();
    ASSERT_TRUE(table->rotateLeftButton()->isVisible() && table->rotateRightButton()->isVisible());
    h().step();
    Image frame;
    ASSERT_TRUE(h().readPixels(frame));
    for (const MenuItem* button : {table->rotateLeftButton(), table->rotateRightButton()}) {
        const bool left = button == table->rotateLeftButton();
        SCOPED_TRACE(left ? "rotate left (the upper one)" : "rotate right");
        const Rect box = onScreen(button);
        const Vec2 centre(box.getMidX(), box.getMidY());
        const int icon = arrowTurn(frame, centre, std::min(box.size.width, box.size.height) * 0.38f);
        ASSERT_NE(icon, 0) << "no round arrow on the button";
        // The turn it makes: the engine's rotation grows clockwise on the screen.
        const float before = table->tagSprite()->getRotation();
        press(button);
        h().advance(0.3);
        const float turn = table->tagSprite()->getRotation() - before;
        ASSERT_NE(turn, 0.f);
        EXPECT_EQ(icon, turn > 0 ? +1 : -1) << "the arrow shows " << (icon > 0 ? "clockwise" : "counter-clockwise")
                                            << ", the button turns the tag by " << turn << " degrees";
    }
}

TEST_F(StickerTable, TheCloseButtonsCrossIsCleanWhereItsBarsCross) {
    start(1, true, false);
    HARNESS_REQUIRE_GL(h());
    open(table->tagButton()); // the close button comes up with the strip
    h().step();
    Image frame;
    ASSERT_TRUE(h().readPixels(frame));
    const Rect box = onScreen(table->closeButton());
    const Vec2 c(box.getMidX(), box.getMidY());
    // The icon's bars run corner to corner; over their crossing both are white, with no dark outline
    // of the other bar drawn across either of them.
    const float reach = box.size.width * 0.16f;
    int dark = 0, samples = 0;
    for (const Vec2 dir : {Vec2(1, 1), Vec2(1, -1)}) {
        const Vec2 d = dir * (1.f / std::sqrt(2.f));
        for (float t = -reach; t <= reach; t += 0.5f) {
            int col = 0, row = 0;
            harness::toPixel(c + d * t, frame.height, col, row);
            const Color4B px = harness::Harness::pixelAt(frame, col, row);
            ++samples;
            if (std::max({px.r, px.g, px.b}) < 150) ++dark;
        }
    }
    ASSERT_GT(samples, 20);
    EXPECT_EQ(dark, 0) << dark << " dark pixels on the bars where they cross";
}

} // namespace sticker_test
