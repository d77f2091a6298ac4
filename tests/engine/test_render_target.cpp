// Render targets: drawing offscreen, the two-pass alpha mask the decorating scenes use, the upright
// sprite of a target, and saving pictures (PNG keeps alpha, JPEG opens elsewhere, failures are
// reported as failures and leave no file).
#include "Harness.h"
#include "Pictures.h"

#include "engine/nodes/RenderTexture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <tuple>

using namespace engine;
using harness::Harness;

namespace {

using harness::glOptions;
using harness::makeImage;
using harness::writePng;

::testing::AssertionResult same(Color4B got, Color4B want, int tolerance = 2) {
    // Two levels of slack cover 8-bit rounding in blending. Callers pass 0 where no deviation is
    // accepted, such as pixels the mask must clear, and 4 or 6 for pixels decoded from a lossy
    // JPEG.
    return harness::colourNear(got, want, tolerance);
}

// Nothing is reported when the file cannot be read: the caller gets a default Image back. Tests
// therefore check empty() or assert the width before they look at pixels.
Image readImageFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    Image img;
    if (FileUtils::getInstance().getDataFromFile(path, bytes)) decodeImage(bytes.data(), bytes.size(), img);
    return img;
}

constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};
// Colour channels are zero as well as alpha, so comparing with this at tolerance 0 also catches
// colour left behind in a transparent pixel.
constexpr Color4B kClear{0, 0, 0, 0};


// The decorating scenes' alpha mask, step by step as the game does it: the mask overwrites the target
// (ONE, ZERO, nearest sampling), the image is weighted by the alpha already there (DST_ALPHA, ZERO).
Sprite* maskedSprite(Sprite* image, Sprite* mask, float offsetX, float offsetY) {
    // Both sprites are moved into the target's coordinates for the drawing and put back
    // afterwards, so a caller sees them where they were.
    const Vec2 imagePos = image->getPosition();
    const Vec2 maskPos = mask->getPosition();
    const Size is = image->getContentSize(), ms = mask->getContentSize();
    // Moves the image so that the target's lower left corner falls on the mask's. It takes the
    // image's own lower left corner to be at the world origin, as for a window-sized picture
    // centred in the window. Example: a 200 wide image and a 20 wide mask at x = 110 give 100 -
    // 110 + 10 = 0, so the image spans -100..100 and target column 0 shows image column 100.
    image->setPosition(is.width / 2 - maskPos.x + ms.width / 2 - offsetX,
                       is.height / 2 - maskPos.y + ms.height / 2 + offsetY);
    mask->setPosition(ms.width / 2, ms.height / 2);
    // The target has the mask's content size, which leaves the sprite's scale out. A mask scaled
    // above 1 overhangs the target and is cropped to it.
    RenderTexture* target = RenderTexture::create(int(ms.width), int(ms.height));
    // With ONE, ZERO the mask's colour and alpha replace what the target held, so the second pass
    // finds exactly the mask's alpha there.
    mask->setBlendFunc(BlendFunc{blend::ONE, blend::ZERO});
    // Linear filtering would mix neighbouring texels of a scaled mask into partial alpha, and the
    // image would then be weighted by those soft edges.
    mask->getTexture()->setAliasTexParameters();
    // Each image pixel is multiplied by the alpha in the target and nothing of the target's colour
    // is added. Over mask alpha 255 an image alpha of 128 stays 128; over 0 all four channels
    // become 0.
    image->setBlendFunc(BlendFunc{blend::DST_ALPHA, blend::ZERO});
    target->begin();
    // The mask has to go first, since the image's blend reads the alpha this draw leaves behind.
    target->drawNode(mask);
    target->drawNode(image);
    target->end();
    RenderTexture::renderer().flush();
    Sprite* result = Sprite::createWithTexture(target->getTexture());
    // GL keeps the bottom row of a render target first, while a picture loaded from a file has its
    // top row first. Without the flip the result would stand on its head.
    result->setFlippedY(true);
    image->setPosition(imagePos);
    mask->setPosition(maskPos);
    // The result takes the mask's place in the world, so what it shows lines up with the unmasked
    // image.
    result->setPosition(maskPos);
    return result;
}

} // namespace

// The result is checked twice: alone in a small target, where its alpha can be read, and then on
// the screen, where its orientation shows.
TEST(RenderTarget, MaskKeepsTheImageOnlyWhereTheMaskIsOpaque) {
    Harness h(glOptions());
    HARNESS_REQUIRE_GL(h);
    harness::TempDir dir;
    // The image is window-sized and centred, like the capture of the placed decoratives: red, opaque
    // left of x = 110, half transparent from there on.
    const std::string imageFile = writePng(dir, "image.png", makeImage(200, 200, [](int x, int) {
                                               // The change at column 110 falls on mask column 10,
                                               // inside the mask's opaque part, so one row of the
                                               // result holds opaque, half-transparent and cleared
                                               // pixels.
                                               Color4B c = kRed;
                                               if (x >= 110) c.a = 128;
                                               return c;
                                           }));
    // Mask 20 x 20: opaque in its left 12 columns and a single opaque pixel at (16, 4), clear elsewhere.
    const std::string maskFile = writePng(dir, "mask.png", makeImage(20, 20, [](int x, int y) {
                                              // The lone pixel is off the vertical centre on
                                              // purpose of the check below: in row 4 of 20 it
                                              // would turn up in row 15 if the result were upside
                                              // down.
                                              return (x < 12 || (x == 16 && y == 4)) ? Color4B(255, 255, 255, 255)
                                                                                     : kClear;
                                          }));
    Scene* scene = Scene::create();
    Sprite* image = Sprite::create(imageFile);
    image->setPosition(100, 100);
    scene->addChild(image);
    Sprite* mask = Sprite::create(maskFile);
    mask->setPosition(110, 110); // covers 100..120 both ways
    scene->addChild(mask);
    h.runScene(scene);

    RenderTexture* probe = nullptr;
    Sprite* result = maskedSprite(image, mask, 0, 0);
    // The image was moved to (0, 0) for the drawing, so this fails if its position is not
    // restored.
    EXPECT_EQ(image->getPosition(), Vec2(100, 100));
    EXPECT_EQ(result->getPosition(), Vec2(110, 110));
    EXPECT_EQ(result->getContentSize(), Size(20, 20));

    // Read the result back through a target of its own: the masked pixels, rows from the top.
    probe = RenderTexture::create(20, 20);
    // Centres the 20 x 20 result in the 20 x 20 probe, so one result pixel falls on one probe
    // pixel.
    result->setPosition(10, 10);
    probe->begin();
    probe->drawNode(result);
    probe->end();
    Image px;
    ASSERT_TRUE(probe->readPixels(px));
    // Mask columns 0..11 are image columns 100..111: opaque red, half transparent from column 10.
    for (int y = 0; y < 20; ++y) {
        EXPECT_TRUE(same(Harness::pixelAt(px, 0, y), kRed)) << y;
        EXPECT_TRUE(same(Harness::pixelAt(px, 9, y), kRed)) << y;
        EXPECT_TRUE(same(Harness::pixelAt(px, 10, y), Color4B(255, 0, 0, 128))) << y;
        EXPECT_TRUE(same(Harness::pixelAt(px, 12, y), kClear, 0)) << y;
        EXPECT_TRUE(same(Harness::pixelAt(px, 19, y), kClear, 0)) << y;
    }
    // Mask column 16 is image column 116, in the half-transparent part: the lone pixel carries the
    // image's alpha of 128 and not the mask's 255.
    EXPECT_TRUE(same(Harness::pixelAt(px, 16, 4), Color4B(255, 0, 0, 128)));
    EXPECT_TRUE(same(Harness::pixelAt(px, 16, 5), kClear, 0));

    // On screen the result stands upright: the lone pixel of the mask's fourth row from the top.
    image->setVisible(false);
    // The image fills the window and would cover the background that the cleared pixels are
    // compared with.
    mask->setVisible(false);
    result->setPosition(50, 150); // covers 40..60, 140..160
    scene->addChild(result);
    h.step();
    Image frame;
    ASSERT_TRUE(h.readPixels(frame));
    // The result's top left corner is at frame pixel (40, 40), counted from the top, so (45, 50)
    // is its column 5, row 10.
    EXPECT_TRUE(same(Harness::pixelAt(frame, 45, 50), kRed));
    // Column 16, row 4 of the result: red at alpha 128 over black gives 255 * 128 / 255 = 128.
    EXPECT_TRUE(same(Harness::pixelAt(frame, 56, 44), Color4B(128, 0, 0, 255)));
    EXPECT_TRUE(same(Harness::pixelAt(frame, 56, 46), Color4B(0, 0, 0, 255), 0));
    // 200 - 145 = 55 is row 15 of the result, where the lone pixel would appear if the picture
    // were inverted.
    EXPECT_TRUE(same(Harness::pixelAt(frame, 56, 200 - 145), Color4B(0, 0, 0, 255), 0));
}

TEST(RenderTarget, ScaledMaskIsSampledWithoutBlurredEdges) {
    Harness h(glOptions());
    HARNESS_REQUIRE_GL(h);
    harness::TempDir dir;
    const std::string imageFile = writePng(dir, "image.png",
                                           makeImage(64, 64, [](int, int) { return Color4B(0, 200, 0, 255); }));
    const std::string maskFile = writePng(dir, "mask.png", makeImage(16, 16, [](int x, int y) {
                                              // A checkerboard of 3 x 3 blocks, beginning with a
                                              // clear one: x = 0..2, y = 0..2 sums to 0, and x =
                                              // 3..5 in the same rows sums to 1, which is opaque.
                                              // The many edges give blurring many places to show.
                                              return ((x / 3 + y / 3) % 2) ? Color4B(255, 255, 255, 255) : kClear;
                                          }));
    Scene* scene = Scene::create();
    Sprite* image = Sprite::create(imageFile);
    image->setPosition(100, 100);
    scene->addChild(image);
    Sprite* mask = Sprite::create(maskFile);
    // Neither factor is a whole number, so sample points fall between texel centres and linear
    // filtering would return mixed alpha.
    mask->setScale(1.7f, 1.3f);
    mask->setPosition(100, 100);
    scene->addChild(mask);
    h.runScene(scene);
    Sprite* result = maskedSprite(image, mask, 0, 0);
    // The probe is as large as the result, so reading back adds no scaling of its own.
    RenderTexture* probe = RenderTexture::create(16, 16);
    result->setPosition(8, 8);
    probe->begin();
    probe->drawNode(result);
    probe->end();
    Image px;
    ASSERT_TRUE(probe->readPixels(px));
    int opaque = 0, clear = 0;
    // Pixels are four bytes in the order r, g, b, a: starting at 3 and stepping by 4 visits the
    // alpha bytes, and i / 4 is the pixel's index.
    for (size_t i = 3; i < px.rgba.size(); i += 4) {
        const uint8_t a = px.rgba[i];
        EXPECT_TRUE(a == 0 || a == 255) << "partial alpha " << int(a) << " at " << i / 4;
        (a ? opaque : clear)++;
    }
    // Of 256 pixels a fair share must be of each kind. Without these two checks an entirely empty
    // or entirely opaque result would pass the loop.
    EXPECT_GT(opaque, 40);
    EXPECT_GT(clear, 40);
}

TEST(RenderTarget, ItsSpriteShowsTheDrawingUpright) {
    Harness h(glOptions());
    HARNESS_REQUIRE_GL(h);
    harness::TempDir dir;
    const std::string file = writePng(dir, "tb.png",
                                      makeImage(40, 40, [](int, int y) { return y < 20 ? kRed : kBlue; }));
    Scene* scene = Scene::create();
    h.runScene(scene);

    Sprite* picture = Sprite::create(file);
    // Centred, the 40 x 40 picture fills the target exactly.
    picture->setPosition(20, 20);
    RenderTexture* target = RenderTexture::create(40, 40);
    target->beginWithClear(0, 0, 0, 0);
    target->drawNode(picture);
    target->end();

    Image px;
    ASSERT_TRUE(target->readPixels(px));
    // Rows 2 and 37 lie near the top and bottom ends, so readPixels has to deliver the top row
    // first for red to be found here.
    EXPECT_TRUE(same(Harness::pixelAt(px, 20, 2), kRed));
    EXPECT_TRUE(same(Harness::pixelAt(px, 20, 37), kBlue));

    // The target's own sprite already carries the flip; a sprite made from its bare texture needs
    // it set by hand, as in maskedSprite.
    EXPECT_TRUE(target->getSprite()->isFlippedY());
    target->setPosition(100, 100);
    scene->addChild(target);
    h.step();
    Image frame;
    ASSERT_TRUE(h.readPixels(frame));
    // The target covers y 80..120 on the screen. World y 115 is in its upper half and is frame row
    // 85; y 85 below is in its lower half.
    EXPECT_TRUE(same(Harness::pixelAt(frame, 100, 200 - 115), kRed));
    EXPECT_TRUE(same(Harness::pixelAt(frame, 100, 200 - 85), kBlue));
}

TEST(RenderTarget, SavedPngKeepsAlphaAndArrivesComplete) {
    Harness h(glOptions());
    HARNESS_REQUIRE_GL(h);
    harness::TempDir dir;
    const std::string file = writePng(dir, "half.png",
                                      makeImage(10, 10, [](int, int) { return Color4B(0, 0, 255, 128); }));
    h.runScene(Scene::create());

    Sprite* s = Sprite::create(file);
    s->setPosition(5, 5);
    RenderTexture* target = RenderTexture::create(30, 20);
    // No clear is asked for, and the checks below expect the area beside the sprite to be
    // transparent: a new target has to start out empty.
    target->begin();
    target->drawNode(s);
    target->end();

    const std::string expected = h.writableDir() + "shot.png";
    bool called = false, ok = false, completeAtCallback = false;
    std::string path;
    // The return value says that the save was accepted; whether the file was written is told later
    // by the callback.
    ASSERT_TRUE(target->saveToFile("shot.png", RenderTexture::Format::PNG, true,
                                   [&](RenderTexture* t, const std::string& p, bool good) {
                                       EXPECT_EQ(t, target);
                                       called = true;
                                       ok = good;
                                       path = p;
                                       // The file is decoded inside the callback itself, which
                                       // shows that it is already complete under its final name at
                                       // that moment.
                                       completeAtCallback = !readImageFile(p).empty();
                                   }));
    // The callback must not run from within saveToFile; it comes in a later step.
    EXPECT_FALSE(called);
    // The callback writes to locals by reference, so the test runs frames until it has come before
    // it goes on.
    ASSERT_TRUE(h.stepUntil([&] { return called; }));
    EXPECT_TRUE(ok);
    EXPECT_EQ(path, expected);
    EXPECT_TRUE(completeAtCallback);
    Image saved = readImageFile(expected);
    ASSERT_EQ(saved.width, 30);
    ASSERT_EQ(saved.height, 20);
    // Rows from the top: the sprite sits in the bottom left corner.
    EXPECT_TRUE(same(Harness::pixelAt(saved, 5, 15), Color4B(0, 0, 255, 128)));
    EXPECT_TRUE(same(Harness::pixelAt(saved, 5, 5), kClear, 0));
    EXPECT_TRUE(same(Harness::pixelAt(saved, 20, 15), kClear, 0));
    // Nothing but the picture itself in the folder.
    int files = 0;
    // Counts names that begin with "shot", so a temporary file left beside the picture under such
    // a name would make two.
    for (const auto& entry : std::filesystem::directory_iterator(h.writableDir()))
        if (entry.path().filename().string().rfind("shot", 0) == 0) ++files;
    EXPECT_EQ(files, 1);
}

TEST(RenderTarget, SavedJpegOpensInAnotherProgram) {
    Harness h(glOptions());
    HARNESS_REQUIRE_GL(h);
    h.runScene(Scene::create());
    RenderTexture* target = RenderTexture::create(64, 48);
    // Channels are given as floats from 0 to 1: the green of 0.5 is about 128 of 255.
    target->beginWithClear(1, 0.5f, 0, 1);
    target->end();
    bool called = false, ok = false;
    ASSERT_TRUE(target->saveToFile("my_image.jpg", RenderTexture::Format::JPEG, false,
                                   [&](RenderTexture*, const std::string&, bool good) {
                                       called = true;
                                       ok = good;
                                   }));
    ASSERT_TRUE(h.stepUntil([&] { return called; }));
    ASSERT_TRUE(ok);
    const std::string path = h.writableDir() + "my_image.jpg";
    Image decoded = readImageFile(path);
    ASSERT_EQ(decoded.width, 64);
    // JPEG is lossy and has no alpha channel, hence the wider tolerance and the expected alpha of
    // 255.
    EXPECT_TRUE(same(Harness::pixelAt(decoded, 30, 30), Color4B(255, 128, 0, 255), 4));
    const std::string command = "identify -format '%m %w %h' '" + path + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    // A machine without the tool is reported as a missing prerequisite, apart from a wrong
    // picture.
    REQUIRE_PREREQUISITE(pipe != nullptr, "a shell to run ImageMagick's identify");
    char out[64] = {0};
    // Reading one byte less than the buffer holds keeps the last zero in place, so the text is
    // terminated however much arrives.
    const size_t n = std::fread(out, 1, sizeof(out) - 1, pipe);
    const int status = ::pclose(pipe);
    // A failing status with no output is taken as the tool being absent. If it did print
    // something, the comparison below judges it.
    REQUIRE_PREREQUISITE(status == 0 || n != 0, "ImageMagick's identify (package imagemagick)");
    EXPECT_STREQ(out, "JPEG 64 48");
}

TEST(RenderTarget, AnUnwritableFolderGivesAFailedCallbackAndNoFile) {
    Harness h(glOptions());
    HARNESS_REQUIRE_GL(h);
    h.runScene(Scene::create());
    // A folder below a plain file cannot be made, not even by root.
    const std::string blocker = h.writableDir() + "blocker";
    // The name is taken by a plain file, so creating a folder "blocker/pictures" has to fail.
    ASSERT_TRUE(FileUtils::writeFileAtomically(blocker, "x", 1));
    FileUtils::getInstance().setWritablePath(blocker + "/pictures");
    RenderTexture* target = RenderTexture::create(16, 16);
    // Starts out true, so finding it false later proves that the callback reported the failure.
    bool called = false, ok = true;
    std::string path;
    // The name itself is acceptable, so the call still returns true and the failure shows up in
    // the callback alone.
    ASSERT_TRUE(target->saveToFile("my_cake.png", RenderTexture::Format::PNG, true,
                                   [&](RenderTexture*, const std::string& p, bool good) {
                                       called = true;
                                       ok = good;
                                       path = p;
                                   }));
    ASSERT_TRUE(h.stepUntil([&] { return called; }));
    EXPECT_FALSE(ok);
    EXPECT_FALSE(FileUtils::getInstance().isFileExist(path));
    // FileUtils is one shared instance, so the path is put back once the failing save is over.
    FileUtils::getInstance().setWritablePath(h.writableDir());
    // The blocker must be the sole entry: neither a picture nor a partly written file may remain.
    for (const auto& entry : std::filesystem::directory_iterator(h.writableDir()))
        EXPECT_EQ(entry.path().filename().string(), "blocker");
}

TEST(RenderTarget, NamesOutsideTheWritableFolderAreRefused) {
    Harness h;
    RenderTexture* target = RenderTexture::create(8, 8);
    bool called = false;
    auto cb = [&](RenderTexture*, const std::string&, bool) { called = true; };
    // An empty name, an absolute path, one that climbs out at once, one that goes down one folder
    // and up two, and one that names a folder instead of a file.
    for (const char* name : {"", "/tmp/x.png", "../x.png", "a/../../x.png", "./"}) {
        EXPECT_FALSE(target->saveToFile(name, RenderTexture::Format::PNG, true, cb)) << name;
    }
    // Frames, then a wait for pending saves, then one more frame: a callback from a save wrongly
    // begun would have had its chance to arrive before the check.
    h.step(3);
    RenderTexture::waitForPendingSaves();
    h.step();
    EXPECT_FALSE(called);
}

TEST(RenderTarget, WithoutGlASaveStillWritesATransparentPictureOfItsSize) {
    Harness h; // logic only
    h.runScene(Scene::create());
    RenderTexture* target = RenderTexture::create(12, 7);
    ASSERT_NE(target, nullptr);
    // The size comes from the request and not from GL storage. Unequal sides would reveal width
    // and height being swapped.
    EXPECT_EQ(target->getSprite()->getContentSize(), Size(12, 7));
    bool called = false, ok = false;
    ASSERT_TRUE(target->saveToFile("my_cakemacker.png", [&](RenderTexture*, const std::string&, bool good) {
        called = true;
        ok = good;
    }));
    ASSERT_TRUE(h.stepUntil([&] { return called; }));
    EXPECT_TRUE(ok);
    Image saved = readImageFile(h.writableDir() + "my_cakemacker.png");
    ASSERT_EQ(saved.width, 12);
    ASSERT_EQ(saved.height, 7);
    EXPECT_TRUE(same(Harness::pixelAt(saved, 3, 3), kClear, 0));
}

TEST(RenderTarget, ASaveOutlivesTheCallersReference) {
    Harness h;
    h.runScene(Scene::create());
    bool called = false;
    {
        // The pointer owns nothing, so leaving the block releases nothing; it merely leaves the
        // test without a hold on the target.
        RenderTexture* target = RenderTexture::create(4, 4);
        target->saveToFile("kept.png", [&](RenderTexture* t, const std::string&, bool) {
            called = true;
            // Reads the target itself and not just the pointer, so the object has to be alive when
            // the callback runs.
            EXPECT_EQ(t->getPixelsWide(), 4);
        });
    }
    // The autorelease pool drains at the end of each frame; the save keeps the target alive.
    ASSERT_TRUE(h.stepUntil([&] { return called; }));
}

TEST(RenderTarget, ShotShowsTheSceneAsDrawnAtTheCallNotAsLaterChanged) {
    // The toolbar's picture: controls hidden and the layer uncompressed only while it is drawn into
    // the target; the flash added afterwards never reaches the file.
    Harness h(glOptions());
    HARNESS_REQUIRE_GL(h);
    harness::TempDir dir;
    const std::string blue = writePng(dir, "cake.png", makeImage(40, 40, [](int, int) { return kBlue; }));
    const std::string red = writePng(dir, "button.png", makeImage(20, 20, [](int, int) { return kRed; }));
    const std::string white = writePng(dir, "flash.png",
                                       makeImage(200, 200, [](int, int) { return Color4B(255, 255, 255, 255); }));
    Scene* scene = Scene::create();
    Layer* layer = Layer::create();
    scene->addChild(layer);
    layer->setScaleY(0.75f);
    Sprite* cake = Sprite::create(blue);
    cake->setPosition(100, 160);
    layer->addChild(cake);
    Sprite* button = Sprite::create(red);
    button->setPosition(30, 30);
    layer->addChild(button);
    h.runScene(scene);

    RenderTexture* target = RenderTexture::create(200, 200);
    // The layer is changed just for the drawing. Whatever is altered after end() can no longer
    // reach the target's pixels.
    button->setVisible(false);
    layer->setScaleY(1.f);
    target->begin();
    target->drawNode(layer);
    target->end();
    button->setVisible(true);
    Sprite* flash = Sprite::create(white);
    flash->setPosition(100, 100);
    // Added after the drawing but before the save is requested: a save that drew the scene again
    // would catch the flash on top of everything.
    layer->addChild(flash, 5000);
    bool called = false, ok = false;
    ASSERT_TRUE(target->saveToFile("my_image.jpg", RenderTexture::Format::JPEG, false,
                                   [&](RenderTexture*, const std::string&, bool good) {
                                       called = true;
                                       ok = good;
                                       // The layer stays uncompressed on the screen until the save
                                       // reports back.
                                       layer->setScaleY(0.75f);
                                   }));
    ASSERT_TRUE(h.stepUntil([&] { return called; }));
    ASSERT_TRUE(ok);
    Image shot = readImageFile(h.writableDir() + "my_image.jpg");
    ASSERT_EQ(shot.width, 200);
    // The cake at its uncompressed place (rows from the top: 200 - 160 = 40), no button, no flash.
    EXPECT_TRUE(same(Harness::pixelAt(shot, 100, 40), kBlue, 6));
    // Row 170 is world y = 30, the hidden button's centre. Nothing was drawn there, and the
    // transparent pixel comes out black in the JPEG.
    EXPECT_TRUE(same(Harness::pixelAt(shot, 30, 170), Color4B(0, 0, 0, 255), 6));
    // The cake ends at x = 120, so anything but black here would be the flash.
    EXPECT_TRUE(same(Harness::pixelAt(shot, 150, 100), Color4B(0, 0, 0, 255), 6));
    // The screen meanwhile shows the flash.
    Image frame;
    ASSERT_TRUE(h.readPixels(frame));
    EXPECT_TRUE(same(Harness::pixelAt(frame, 150, 100), Color4B(255, 255, 255, 255)));
}

TEST(RenderTarget, ScreenshotOfTheRunningViewIsAWindowSizedPng) {
    Harness h(glOptions(120, 80));
    HARNESS_REQUIRE_GL(h);
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(0, 255, 0, 255)));
    h.runScene(scene);
    const std::string path = h.writableDir() + "screen.png";
    ASSERT_TRUE(saveScreenshot(path));
    Image shot = readImageFile(path);
    // The sides differ, so a picture with width and height exchanged would fail.
    ASSERT_EQ(shot.width, 120);
    ASSERT_EQ(shot.height, 80);
    EXPECT_TRUE(same(Harness::pixelAt(shot, 60, 40), Color4B(0, 255, 0, 255)));
}

TEST(RenderTarget, WithoutGlThereIsNoScreenshotAndNoFile) {
    Harness logic;
    logic.runScene(Scene::create());
    // With no GL context the call reports failure by its return value.
    EXPECT_FALSE(saveScreenshot(logic.writableDir() + "none.png"));
    EXPECT_FALSE(FileUtils::getInstance().isFileExist(logic.writableDir() + "none.png"));
}

TEST(RenderTarget, DecorativesSnapshotKeepsOnlyWhatLiesInsideTheCake) {
    // The decorating scene's picture end to end: the placed decoratives drawn into a window-sized
    // target, shown through a flipped sprite, masked by the cake's outline (scaled like the game
    // scales it), drawn again into a window-sized target and saved as a PNG with alpha.
    Harness h(glOptions());
    HARNESS_REQUIRE_GL(h);
    harness::TempDir dir;
    const std::string red = writePng(dir, "d1.png", makeImage(10, 10, [](int, int) { return kRed; }));
    const std::string green = writePng(dir, "d2.png",
                                       makeImage(10, 10, [](int, int) { return Color4B(0, 255, 0, 255); }));
    const std::string glass = writePng(dir, "d3.png",
                                       makeImage(10, 10, [](int, int) { return Color4B(0, 0, 255, 128); }));
    const std::string outline = writePng(dir, "mask.png",
                                         makeImage(80, 60, [](int, int) { return Color4B(255, 255, 255, 255); }));
    Scene* scene = Scene::create();
    Layer* layer = Layer::create();
    scene->addChild(layer);
    int tag = 9999;
    for (auto [file, x, y] : {std::make_tuple(red, 60.f, 100.f), std::make_tuple(green, 160.f, 100.f),
                              std::make_tuple(glass, 90.f, 80.f)}) {
        Sprite* d = Sprite::create(file);
        d->setPosition(x, y);
        // The tag is raised before use, so the three decoratives get 10000, 10001 and 10002.
        layer->addChild(d, 5, ++tag);
    }
    h.runScene(scene);

    RenderTexture* first = RenderTexture::create(200, 200);
    first->begin();
    // Starts at 9999, which no child carries here: the lookup gives null and that tag is skipped.
    for (int t = 9999; t <= tag; ++t)
        if (Node* child = layer->getChildByTag(t)) first->drawNode(child);
    first->end();
    // A second sprite over the target's texture, so the flip that the target's own sprite has must
    // be set again.
    Sprite* capture = Sprite::createWithTexture(first->getSprite()->getTexture());
    capture->setFlippedY(true);
    capture->setPosition(100, 100);
    layer->addChild(capture, 111);
    Sprite* mask = Sprite::create(outline);
    // 60 * 1.2 = 72 rows, but maskedSprite's target takes the unscaled 60, so the overhang is cut
    // and the cake ends at y 70 and 130.
    mask->setScale(1.f, 1.2f);
    mask->setPosition(70, 100); // the cake: x 30..110, y 70..130
    layer->addChild(mask, 0);
    // Here the capture's centre moves to 100 - 70 + 40 = 70 across and 100 - 100 + 30 = 30 up, so
    // target column 0 shows window column 30, the cake's left edge.
    Sprite* result = maskedSprite(capture, mask, 0, 0);
    capture->removeFromParent();
    mask->removeFromParent();
    RenderTexture* second = RenderTexture::create(200, 200);
    second->begin();
    // The result stands at the mask's position, so the decoratives return to the window
    // coordinates they were placed at.
    second->drawNode(result);
    second->end();
    bool called = false, ok = false;
    ASSERT_TRUE(second->saveToFile("my_cakemacker.png", RenderTexture::Format::PNG, true,
                                   [&](RenderTexture*, const std::string&, bool good) {
                                       called = true;
                                       ok = good;
                                   }));
    ASSERT_TRUE(h.stepUntil([&] { return called; }));
    ASSERT_TRUE(ok);
    Image saved = readImageFile(h.writableDir() + "my_cakemacker.png");
    ASSERT_EQ(saved.width, 200);
    ASSERT_EQ(saved.height, 200);
    // Takes y from the bottom, as the scene does: y = 100 reads row 99 from the top.
    auto at = [&](int x, int y) { return Harness::pixelAt(saved, x, 199 - y); };
    EXPECT_TRUE(same(at(60, 100), kRed));                      // inside the cake
    EXPECT_TRUE(same(at(160, 100), kClear, 0));                // outside: gone
    EXPECT_TRUE(same(at(90, 80), Color4B(0, 0, 255, 128), 3)); // half-transparent stays so
    // The mask is opaque here but the capture is transparent, and 0 weighted by full alpha stays
    // 0.
    EXPECT_TRUE(same(at(50, 120), kClear, 0));                 // cake, but nothing placed there
    EXPECT_TRUE(same(at(10, 10), kClear, 0));
    int opaque = 0;
    // Counts each pixel whose alpha is not 0, so the half-transparent decorative counts in full.
    for (size_t i = 3; i < saved.rgba.size(); i += 4) opaque += saved.rgba[i] ? 1 : 0;
    EXPECT_EQ(opaque, 200); // the red and the blue decorative, 10 x 10 each, nothing else
}

// A target drawn and saved in one frame would keep a copy for a new context at that frame's end. When
// only its save holds it, nobody can see it again: it keeps no copy, and its storage goes once the
// save has read it, while the file is written. A target whose picture is on the screen keeps both.
TEST(RenderTarget, ASaveTakesTheCopyOfATargetNothingElseHolds) {
    Harness h(glOptions());
    HARNESS_REQUIRE_GL(h);
    Scene* scene = Scene::create();
    h.runScene(scene);
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "shown on the screen" : "held by its save alone");
        RenderTexture* target = nullptr;
        bool called = false, ok = false;
        size_t keptAtCallback = 0, storageAtCallback = 0;
        // Runs the drawing and the save inside one frame, ahead of that frame's end, where the
        // copy would be made.
        Director::getInstance().getScheduler().performFunctionInMainThread([&] {
            target = RenderTexture::create(40, 30);
            target->beginWithClear(0.f, 1.f, 0.f, 1.f);
            target->end();
            if (shown) {
                // The sprite in the scene holds the texture, so here the save is not its sole
                // holder.
                Sprite* sprite = Sprite::createWithTexture(target->getTexture());
                sprite->setPosition(Vec2(50.f, 50.f));
                scene->addChild(sprite, 0, 7);
            }
            // A failed ASSERT returns from this lambda alone; the test then fails at the wait
            // below because the callback does not come.
            ASSERT_TRUE(target->saveToFile(shown ? "shown.png" : "alone.png", RenderTexture::Format::PNG, true,
                                           [&](RenderTexture*, const std::string&, bool good) {
                                               called = true;
                                               ok = good;
                                               // Both figures are taken in the callback, when the
                                               // file is written but the test has not yet removed
                                               // the sprite.
                                               keptAtCallback = RenderTexture::keptCopyBytes();
                                               storageAtCallback = Texture2D::liveBytes().renderTargetBytes;
                                           }));
        });
        ASSERT_TRUE(h.stepUntil([&] { return called; }));
        EXPECT_TRUE(ok);
        // 40 * 30 pixels of 4 bytes make 4800 for the shown target and 0 for the other.
        EXPECT_EQ(keptAtCallback, shown ? 40u * 30u * 4u : 0u);
        EXPECT_EQ(storageAtCallback, shown ? 40u * 30u * 4u : 0u);
        const Image saved = readImageFile(h.writableDir() + (shown ? "shown.png" : "alone.png"));
        ASSERT_EQ(saved.width, 40);
        ASSERT_EQ(saved.height, 30);
        // Opposite corners are compared exactly: giving up the storage early must not cost the
        // file any of its pixels.
        EXPECT_TRUE(same(Harness::pixelAt(saved, 0, 0), Color4B(0, 255, 0, 255), 0));
        EXPECT_TRUE(same(Harness::pixelAt(saved, 39, 29), Color4B(0, 255, 0, 255), 0));
        // In the first round no child has tag 7, so there is nothing to remove.
        if (Node* sprite = scene->getChildByTag(7)) sprite->removeFromParent();
        h.step(2);
    }
}
