// Pictures prepared for a scene still to come: the scene that asks for them gets the file's pixels
// with nothing left to read, decode or upload; a file changed since it was read is read again; a
// texture two scenes share survives the cache being emptied between them; the game's own pictures are
// never prepared; what a new list leaves out is let go.
#include "Harness.h"
#include "Pictures.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace engine;
using harness::Harness;

namespace {

using harness::glOptions;
using harness::solidImage;
using harness::writePng;

constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};

::testing::AssertionResult near(Color4B got, Color4B want) { return harness::colourNear(got, want, 2); }

// The prepared pictures decoded (they start with the frame after the one that asked for them), then
// uploaded after the next frames.
void settle(Harness& h) {
    h.step(2);
    waitForImageDecodes();
    EXPECT_EQ(TextureCache::getInstance().getPreparedImagesPending(), 0u);
    h.step(3);
}

Color4B centreOf(Harness& h, Sprite* sprite) {
    Scene* scene = Scene::create();
    sprite->setPosition(100, 100);
    scene->addChild(sprite);
    Director::getInstance().replaceScene(scene);
    h.step();
    Image frame;
    EXPECT_TRUE(h.readPixels(frame));
    return Harness::pixelAt(frame, 100, 100);
}

} // namespace

TEST(PreparedPictures, AScenesPicturesAreReadyWhenItAsksForThem) {
    Harness h(glOptions());
    HARNESS_REQUIRE_GL(h);
    harness::TempDir dir;
    const std::string red = writePng(dir, "red.png", solidImage(40, 30, kRed));
    TextureCache& cache = TextureCache::getInstance();
    cache.prepareImages({red});
    EXPECT_EQ(cache.getPreparedImageCount(), 1u);
    settle(h);
    Texture2D* texture = cache.addImage(red);
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->isUploaded());
    EXPECT_EQ(cache.getPendingDecodeCount(), 0u); // nothing read or decoded now
    EXPECT_EQ(cache.getPreparedImageCount(), 0u);
    Sprite* sprite = Sprite::createWithTexture(texture);
    EXPECT_EQ(sprite->getContentSize().width, 40.f);
    EXPECT_TRUE(near(centreOf(h, sprite), kRed));
}

TEST(PreparedPictures, AFileChangedSinceItWasReadIsReadAgain) {
    Harness h(glOptions());
    HARNESS_REQUIRE_GL(h);
    harness::TempDir dir;
    const std::string path = writePng(dir, "cake.png", solidImage(40, 30, kRed));
    TextureCache& cache = TextureCache::getInstance();
    for (bool uploadedFirst : {true, false}) {
        SCOPED_TRACE(uploadedFirst ? "prepared and uploaded" : "prepared, still decoding");
        writePng(dir, "cake.png", solidImage(40, 30, kRed));
        cache.prepareImages({path});
        if (uploadedFirst) {
            settle(h);
        } else {
            TextureCache::getInstance().startPreparedDecodes();
            waitForImageDecodes();
        }
        // Replaced by a picture of another size and colour, under the same name.
        writePng(dir, "cake.png", solidImage(20, 10, kBlue));
        Sprite* sprite = Sprite::create(path);
        ASSERT_TRUE(sprite->hasTexture());
        EXPECT_EQ(sprite->getContentSize().width, 20.f);
        EXPECT_TRUE(near(centreOf(h, sprite), kBlue));
        cache.removeAllTextures();
        cache.removeUnusedTextures();
        h.step();
    }
}

TEST(PreparedPictures, APictureTwoScenesShareOutlivesTheCacheBeingEmptied) {
    Harness h(glOptions());
    HARNESS_REQUIRE_GL(h);
    harness::TempDir dir;
    const std::string shared = writePng(dir, "btn_music_on.png", solidImage(30, 30, kRed));
    const std::string own = writePng(dir, "bg_oven.png", solidImage(30, 30, kBlue));
    TextureCache& cache = TextureCache::getInstance();
    Sprite* first = Sprite::create(shared);
    Sprite::create(own);
    centreOf(h, first);
    Texture2D* before = first->getTexture();
    const uint32_t name = before->getDeviceName();
    const long live = Texture2D::liveTextureCount();

    // The next scene shows the shared picture again: the list keeps it through the emptying.
    cache.prepareImages({shared});
    cache.removeAllTextures();
    cache.removeUnusedTextures();
    EXPECT_EQ(cache.getTextureCount(), 0u);
    Director::getInstance().replaceScene(Scene::create());
    h.step(2);                                          // the scene that held both is gone
    EXPECT_EQ(Texture2D::liveTextureCount(), live - 1); // the unshared one is freed
    Texture2D* again = cache.addImage(shared);
    EXPECT_EQ(again, before);
    EXPECT_EQ(again->getDeviceName(), name);
}

TEST(PreparedPictures, TheGamesOwnPicturesAreNeverPreparedAndANewListLetsTheOldGo) {
    Harness h(glOptions());
    HARNESS_REQUIRE_GL(h);
    harness::TempDir dir;
    TextureCache& cache = TextureCache::getInstance();
    std::vector<uint8_t> png;
    ASSERT_TRUE(encodePng(solidImage(16, 16, kRed), true, png));
    const std::string cake = h.writableDir() + "my_cake.png";
    ASSERT_TRUE(FileUtils::writeFileAtomically(cake, png.data(), png.size()));
    const std::string a = writePng(dir, "a.png", solidImage(16, 16, kRed));
    const std::string b = writePng(dir, "b.png", solidImage(16, 16, kBlue));
    cache.prepareImages({cake, a, b, a});
    EXPECT_EQ(cache.getPreparedImageCount(), 2u);
    settle(h);
    const long live = Texture2D::liveTextureCount();
    cache.prepareImages({b}); // a is let go
    EXPECT_EQ(cache.getPreparedImageCount(), 1u);
    EXPECT_EQ(Texture2D::liveTextureCount(), live - 1);
    cache.dropPreparedImages();
    EXPECT_EQ(Texture2D::liveTextureCount(), live - 2);
}

TEST(PreparedPictures, ABrokenFileFailsWhenAskedForAsItWouldHave) {
    Harness h(glOptions());
    HARNESS_REQUIRE_GL(h);
    harness::TempDir dir;
    const std::string path = dir.path() + "broken.png";
    std::vector<uint8_t> png;
    ASSERT_TRUE(encodePng(solidImage(64, 64, kRed), true, png));
    png.resize(png.size() / 2); // the header reads, the pixels break off
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    TextureCache::getInstance().prepareImages({path});
    settle(h);
    h.clearLog();
    Sprite* sprite = Sprite::create(path);
    EXPECT_EQ(sprite->getContentSize().width, 64.f);
    h.step(); // the failure comes out when the frame waits for the pixels
    size_t failures = 0;
    for (const std::string& line : h.logLines())
        if (line.rfind("image undecodable: " + path + " (", 0) == 0) ++failures;
    EXPECT_EQ(failures, 1u) << "logged once, when asked for";
}

// The GL may still be drawing a frame when the director's frame has returned: the decodes for a scene
// still to come must not start until it has been drawn, or they take the cores a new scene's first
// frame needs (on two cores they made it up to half as slow again).
TEST(PreparedPictures, DecodesWaitUntilTheFrameThatAskedForThemHasBeenDrawn) {
    Harness h(glOptions());
    HARNESS_REQUIRE_GL(h);
    harness::TempDir dir;
    const std::string red = writePng(dir, "red.png", solidImage(40, 30, kRed));
    const std::string blue = writePng(dir, "blue.png", solidImage(40, 30, kBlue));
    TextureCache& cache = TextureCache::getInstance();
    h.runScene(Scene::create());

    // A new scene asks for its successor's pictures as it is built: its first frame goes first.
    cache.prepareImages({red});
    Director::getInstance().replaceScene(Scene::create());
    h.step();
    EXPECT_EQ(cache.getPreparedDecodesWaiting(), 1u) << "started beside the new scene's first frame";
    h.step();
    EXPECT_EQ(cache.getPreparedDecodesWaiting(), 0u);
    waitForImageDecodes();
    EXPECT_EQ(cache.getPreparedImagesPending(), 0u);

    // Asked for between frames (a layer put over the scene): the next frame is drawn first.
    cache.prepareImages({red, blue});
    h.step();
    EXPECT_EQ(cache.getPreparedDecodesWaiting(), 1u);
    // A scene change pending as the frame after begins holds them back one more frame.
    Director::getInstance().replaceScene(Scene::create());
    h.step();
    EXPECT_EQ(cache.getPreparedDecodesWaiting(), 1u) << "started beside the new scene's first frame";
    h.step();
    EXPECT_EQ(cache.getPreparedDecodesWaiting(), 0u);
    waitForImageDecodes();
    EXPECT_EQ(cache.getPreparedImagesPending(), 0u);
    h.step(3);
    Texture2D* texture = cache.addImage(blue);
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->isUploaded());
}
