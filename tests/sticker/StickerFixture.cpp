#include "StickerFixture.h"

#include "shell/GameState.h"

using namespace engine;

namespace sticker_test {

bool writeDecorFixture(const std::string& path, const Vec2& decorAt, int cake) {
    // Decoratives where the cream table drops them on each cake (layer points).
    struct Placed {
        const char* file;
        Vec2 at;
    };
    const std::vector<Placed> placed =
        cake == 1 ? std::vector<Placed>{{"cake_decorative_3.png", {318, 628}}, {"cake_decorative_13.png", {455, 640}},
                                        {"cake_decorative_22.png", {330, 735}}}
                  : std::vector<Placed>{{"cake_decorative_3.png", {280, 600}}, {"cake_decorative_13.png", {480, 610}},
                                        {"cake_decorative_7.png", {380, 560}}};
    const Size win = Director::getInstance().getWinSize();
    Image picture;
    picture.width = static_cast<int>(win.width);
    picture.height = static_cast<int>(win.height);
    picture.rgba.assign(size_t(picture.width) * size_t(picture.height) * 4, 0);
    for (const Placed& p : placed) {
        std::vector<uint8_t> bytes;
        Image art;
        if (!FileUtils::getInstance().getDataFromFile(p.file, bytes) || !decodeImage(bytes.data(), bytes.size(), art))
            return false;
        // The picture's centre sits on decorAt; rows run from the top.
        const int left = static_cast<int>(p.at.x - decorAt.x + win.width / 2.f) - art.width / 2;
        const int top = static_cast<int>(win.height / 2.f - (p.at.y - decorAt.y)) - art.height / 2;
        for (int y = 0; y < art.height; ++y)
            for (int x = 0; x < art.width; ++x) {
                const int px = left + x, py = top + y;
                if (px < 0 || py < 0 || px >= picture.width || py >= picture.height) continue;
                const uint8_t* src = &art.rgba[(size_t(y) * art.width + x) * 4];
                uint8_t* dst = &picture.rgba[(size_t(py) * picture.width + px) * 4];
                // Straight-alpha "over".
                const float sa = src[3] / 255.f, da = dst[3] / 255.f;
                const float oa = sa + da * (1.f - sa);
                for (int c = 0; c < 3; ++c)
                    dst[c] = oa > 0.f ? static_cast<uint8_t>((src[c] * sa + dst[c] * da * (1.f - sa)) / oa + 0.5f) : 0;
                dst[3] = static_cast<uint8_t>(oa * 255.f + 0.5f);
            }
    }
    std::vector<uint8_t> bytes;
    return encodePng(picture, true, bytes) && FileUtils::writeFileAtomically(path, bytes.data(), bytes.size());
}

void StickerTable::TearDown() {
    table = nullptr;
    game.reset();
    CakeReady::clearSkeletonCache();
}

void StickerTable::start(int cake, bool gl, bool withDecor, const std::function<void()>& state) {
    table = nullptr;
    game.reset();
    game_test::GameOptions o;
    o.gl = gl;
    game = std::make_unique<game_test::GameHarness>(o);
    selectedCake = cake;
    if (state) state();
    if (withDecor) {
        ASSERT_TRUE(writeDecorFixture(h().writableDir() + "my_cakemacker.png",
                                      CakeDecoreWithSicker::layoutFor(cake).decor, cake));
    }
    h().runScene(CakeDecoreWithSicker::createScene());
    table = game->layer<CakeDecoreWithSicker>();
    ASSERT_NE(table, nullptr);
    h().advance(0.6); // the sticker menu slides in
    game->audio().clear();
    game->host();
    h().clearLog();
}

void StickerTable::press(MenuItem* button) {
    ASSERT_NE(button, nullptr);
    h().tap(button->getParent(), button->getPosition());
}

void StickerTable::open(MenuItem* category) {
    press(category);
    // 1 s panel move; the strip slides back to its first items from 0.6 s on, for 1 s.
    h().advance(1.7);
}

void StickerTable::tapThumb(Node* thumb) {
    ASSERT_NE(thumb, nullptr);
    // A thumbnail beyond the strip's right edge is first brought into view by sliding the strip.
    ui::ScrollView* strip = table->itemScroll;
    auto onTable = [&] { return table->convertToNodeSpace(thumb->getParent()->convertToWorldSpace(thumb->getPosition())); };
    const float right = strip->getPositionX() + strip->getContentSize().width / 2.f - 80.f;
    if (onTable().x > right) {
        const float y = strip->getPositionY();
        const float dx = onTable().x - strip->getPositionX();
        // Slide, hold still (no glide), lift.
        const Vec2 from(600.f, y), to(600.f - dx, y);
        h().touchDown(table, from);
        h().step();
        for (int i = 1; i <= 30; ++i) {
            h().touchMove(table, from.lerp(to, i / 30.f));
            h().step();
        }
        h().advance(0.3);
        h().touchUp(table, to);
        h().step();
    }
    h().tap(thumb->getParent(), thumb->getPosition());
}

void StickerTable::choose(ui::Button* const (&thumbs)[CakeDecoreWithSicker::kThumbCount], int n) {
    tapThumb(thumbs[n - 1]);
    h().advance(0.6);
}

void StickerTable::close() {
    press(table->closeButton);
    h().advance(1.1);
}

CakeReady* StickerTable::finish() {
    press(table->nextButton);
    // The picture is written on a worker; the game's 1.5 s are plenty, a test's frames are not.
    const std::string written = "filepath : " + h().writableDir() + "my_cake.png";
    EXPECT_TRUE(h().stepUntil([&] { return h().logged(written); }, 80));
    h().stepUntil([&] { return table->getChildByTag(5000) != nullptr; }, 120);
    return dynamic_cast<CakeReady*>(table->getChildByTag(5000));
}

} // namespace sticker_test
