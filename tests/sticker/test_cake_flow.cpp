// One cake after another from the sticker table to the main menu, with a real GL context and touches
// only: dressed (tag applied, dragged and turned; doll or photo), next, the presentation, save (the
// popup, home blocked while it is open), share, and home. The shared picture is checked on its
// pixels: the clean composition (background, table, the dressed cake, title, banner) and nothing of
// the veil, the board, the buttons or the confetti.
#include "Pictures.h"
#include "StickerFixture.h"

#include "front/MainScreen.h"
#include "shell/GameState.h"
#include "toolkit/SavePopup.h"

#include <cstdio>
#include <cstdlib>

using namespace engine;
// The tests live in the fixture's namespace: its name is the game class's too (::StickerTable).
namespace sticker_test {

namespace {

Sprite* part(const char* file, const Vec2& at, const Vec2& anchor, float scale) {
    Sprite* s = Sprite::create(file);
    if (!s) return nullptr;
    s->setAnchorPoint(anchor);
    s->setPosition(at);
    s->setScale(scale);
    return s;
}

} // namespace

TEST_F(StickerTable, EachCakeFromTheTableToTheMainMenu) {
    for (int cake = 1; cake <= 3; ++cake) {
        SCOPED_TRACE(cake);
        start(cake, true);
        HARNESS_REQUIRE_GL(h());
        // Dressed by touch.
        if (cake != 2) {
            open(cake == 1 ? table->dollButton() : table->photoButton());
            choose(cake == 1 ? table->dollThumbs() : table->photoThumbs(), 3);
            close();
        }
        open(table->tagButton());
        choose(table->tagThumbs(), 5);
        close();
        h().drag(table, table->tagSprite()->getPosition(), table->tagSprite()->getPosition() + Vec2(15, -25), 6);
        press(table->rotateLeftButton());
        h().advance(0.25);
        const CakeReady* ready = finish();
        ASSERT_NE(ready, nullptr);
        ASSERT_NE(ready->cakeImage(), nullptr);
        h().advance(0.8);
        if (cake == 1 && std::getenv("TOVANELLE_SCREENSHOTS"))
            h().screenshot(std::string(std::getenv("TOVANELLE_SCREENSHOTS")) + "/cake-ready.png");

        // Save: the popup at once, the gallery once the picture is written; home waits for the popup.
        press(ready->saveButton());
        auto* popup = coverOn<SavePopup>(ready);
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(h().stepUntil([&] { return game->host().count("saveImageToLibrary") == 1; }));
        press(ready->homeButton());
        h().advance(0.6);
        ASSERT_NE(game->layer<::StickerTable>(), nullptr) << "home while the save popup is open";
        press(popup->closeButton());
        h().advance(0.2);

        // Share: the picture of the clean composition.
        press(ready->shareButton());
        ASSERT_TRUE(h().stepUntil([&] { return game->host().count("OpenShareActivityWithScore") == 1; }));
        const Image shot = sticker_test::loadImage(h().writableDir() + "my_image.jpg");
        if (const char* dir = std::getenv("TOVANELLE_SCREENSHOTS")) {
            std::vector<uint8_t> bytes;
            const std::string name = "shared-cake-" + std::to_string(cake) + ".png";
            if (encodePng(shot, false, bytes))
                FileUtils::writeFileAtomically(std::string(dir) + "/" + name, bytes.data(), bytes.size());
        }
        ASSERT_EQ(shot.width, 768);
        ASSERT_EQ(shot.height, 1024);
        std::vector<sticker_test::Layer> layers;
        for (const Node* n : ready->shareLayer()->getChildren())
            layers.push_back(
                sticker_test::layerOf(static_cast<const Sprite*>(n)->getFileName(), static_cast<const Sprite*>(n)));
        ASSERT_EQ(layers.size(), 3u);
        Sprite* title = part("title.png", Vec2(0, 1024), Vec2(0, 1), 0.4f);
        Sprite* banner = part("share_bg_bottom.png", Vec2(384, 0), Vec2(0.5f, 0), 1.f);
        ASSERT_TRUE(title && banner);
        layers.push_back(sticker_test::layerOf("title", title));
        layers.push_back(sticker_test::layerOf("banner", banner));

        const Rect board = ready->boardSprite()->getBoundingBox();
        // The title is drawn at 0.4: its filtered edges are not worked out here.
        Rect titleBox = title->getBoundingBox();
        titleBox = Rect(titleBox.origin - Vec2(4, 4), Size(titleBox.size.width + 8, titleBox.size.height + 8));
        std::vector<Rect> buttons;
        for (const Node* b : ready->buttonMenu()->getChildren()) buttons.push_back(b->getBoundingBox());
        int checked = 0, bad = 0, boardChecked = 0, boardBad = 0, buttonChecked = 0, buttonBad = 0;
        for (int y = 0; y < 1024; y += 3)
            for (int x = 0; x < 768; x += 3) {
                const Vec2 p(float(x) + 0.5f, float(1024 - y) - 0.5f);
                const sticker_test::Expected e = sticker_test::composite(layers, p);
                if (!e.flat || e.a < 254.5f || titleBox.containsPoint(p)) continue;
                Color4B want = e.straight();
                Color4B got = sticker_test::pixelAtPoint(shot, p);
                want.a = got.a = 255;
                const bool wrong = !sticker_test::near(got, want, 14);
                ++checked;
                bad += wrong;
                if (wrong && std::getenv("STICKER_DEBUG"))
                    std::printf("bad %d,%d want %d %d %d got %d %d %d top %d\n", int(p.x), int(p.y), want.r, want.g,
                                want.b, got.r, got.g, got.b, e.top);
                if (board.containsPoint(p)) {
                    ++boardChecked;
                    boardBad += wrong;
                }
                for (const Rect& r : buttons)
                    if (r.containsPoint(p)) {
                        ++buttonChecked;
                        buttonBad += wrong;
                    }
            }
        EXPECT_GT(checked, 40000);
        EXPECT_LE(bad, checked / 500) << bad << " of " << checked << " pixels differ from the clean composition";
        EXPECT_GT(boardChecked, 5000);
        EXPECT_LE(boardBad, boardChecked / 200) << "the board or the veil is in the picture";
        EXPECT_GT(buttonChecked, 300);
        EXPECT_LE(buttonBad, buttonChecked / 100) << "the buttons are in the picture";
        EXPECT_FALSE(ready->shareLayer()->isVisible());

        // Home, to the main menu after the fade.
        press(ready->homeButton());
        h().advance(0.6);
        EXPECT_NE(game->layer<MainScreen>(), nullptr);
    }
}

} // namespace sticker_test
