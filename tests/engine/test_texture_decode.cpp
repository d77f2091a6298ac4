// Images decoded on the decode threads: a sprite has its real size while its pixels are still being
// decoded, the pixels it draws are the file's, a file that breaks off after its header draws nothing
// and says so once, and textures dropped or a cache emptied in the middle of decoding are safe.
#include "Harness.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <mutex>

using namespace engine;
using harness::Harness;
using harness::TempDir;

namespace {

std::vector<uint8_t> pngBytes(int w, int h, Color4B c) {
    Image img;
    img.width = w;
    img.height = h;
    img.rgba.resize(size_t(w) * h * 4, 0);
    for (size_t i = 0; i < img.rgba.size(); i += 4) {
        img.rgba[i] = c.r;
        img.rgba[i + 1] = c.g;
        img.rgba[i + 2] = c.b;
        img.rgba[i + 3] = c.a;
    }
    std::vector<uint8_t> png;
    EXPECT_TRUE(encodePng(img, true, png));
    return png;
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

uint8_t premultiplied(uint8_t c, uint8_t a) { return uint8_t((unsigned(c) * a + 127) / 255); }

// Holds back the decodes of the files `holds` picks until release(); the others run freely.
class DecodeGate {
public:
    explicit DecodeGate(std::function<bool(const std::string&)> holds) {
        setImageDecodeHook([this, holds](const std::string& name) {
            if (!holds(name)) return;
            std::unique_lock<std::mutex> lock(_mutex);
            ++_held;
            _changed.notify_all();
            _changed.wait(lock, [this] { return _open; });
        });
    }
    ~DecodeGate() {
        release();
        waitForImageDecodes(); // no worker is inside the hook any more
        setImageDecodeHook(nullptr);
    }
    // Waits until `n` decodes are held at the gate.
    void waitHeld(int n) {
        std::unique_lock<std::mutex> lock(_mutex);
        _changed.wait(lock, [&] { return _held >= n; });
    }
    void release() {
        std::lock_guard<std::mutex> lock(_mutex);
        _open = true;
        _changed.notify_all();
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    int _held = 0;
    bool _open = false;
};

size_t countLinesStartingWith(const Harness& h, const std::string& prefix) {
    size_t n = 0;
    for (const std::string& line : h.logLines())
        if (line.compare(0, prefix.size(), prefix) == 0) ++n;
    return n;
}

} // namespace

TEST(TextureDecode, SizesAndHitBoxesAreRightBeforeTheDecodeEnds) {
    TempDir dir;
    harness::Options o;
    o.resources = dir.path();
    Harness h(o);
    writeFile(dir.path() + "tall.png", pngBytes(120, 300, Color4B(10, 200, 30, 255)));
    writeFile(dir.path() + "wide.png", pngBytes(250, 40, Color4B(200, 100, 50, 128)));
    DecodeGate gate([](const std::string&) { return true; });

    Node* root = Node::create();
    RefPtr keptRoot(root);
    Sprite* tall = Sprite::create("tall.png");
    Sprite* wide = Sprite::create("wide.png");
    root->addChild(tall);
    root->addChild(wide);
    gate.waitHeld(2); // both decodes started and neither has finished
    for (auto [sprite, size] : {std::pair<Sprite*, Size>{tall, Size(120, 300)}, {wide, Size(250, 40)}}) {
        ASSERT_TRUE(sprite->hasTexture());
        EXPECT_TRUE(sprite->getTexture()->isDecodePending());
        EXPECT_EQ(sprite->getContentSize(), size);
        EXPECT_EQ(sprite->getTexture()->getPixelsWide(), int(size.width));
        EXPECT_EQ(sprite->getTexture()->getPixelsHigh(), int(size.height));
    }
    wide->setPosition(Vec2(400, 500));
    EXPECT_TRUE(wide->getBoundingBox().containsPoint(Vec2(400 + 124, 500)));
    EXPECT_FALSE(wide->getBoundingBox().containsPoint(Vec2(400, 500 + 21)));
    EXPECT_EQ(TextureCache::getInstance().getPendingDecodeCount(), 2u);

    gate.release();
    // The pixels arrive premultiplied, the file's colour in every texel.
    const PixelBuffer& px = wide->getTexture()->getPixels();
    EXPECT_FALSE(wide->getTexture()->isDecodePending());
    ASSERT_EQ(px.size(), size_t(250) * 40 * 4);
    EXPECT_EQ(px[0], premultiplied(200, 128));
    EXPECT_EQ(px[1], premultiplied(100, 128));
    EXPECT_EQ(px[2], premultiplied(50, 128));
    EXPECT_EQ(px[3], 128);
    EXPECT_EQ(px[px.size() - 3], premultiplied(100, 128));
    h.step(); // the frame waits for the rest
    EXPECT_EQ(TextureCache::getInstance().getPendingDecodeCount(), 0u);
    EXPECT_FALSE(tall->getTexture()->isDecodePending());
    EXPECT_EQ(tall->getTexture()->getPixels()[1], 200);
    keptRoot.reset();
}

TEST(TextureDecode, DrawnPixelsAreTheFiles) {
    TempDir dir;
    harness::Options o;
    o.resources = dir.path();
    o.gl = true;
    Harness h(o);
    HARNESS_REQUIRE_GL(h);
    writeFile(dir.path() + "red.png", pngBytes(100, 80, Color4B(230, 20, 10, 255)));
    writeFile(dir.path() + "glass.png", pngBytes(60, 60, Color4B(40, 120, 240, 128)));
    Image photo;
    photo.width = photo.height = 64;
    photo.rgba.assign(size_t(64) * 64 * 4, 0);
    for (size_t i = 0; i < photo.rgba.size(); i += 4) {
        photo.rgba[i] = 30;
        photo.rgba[i + 1] = 200;
        photo.rgba[i + 2] = 90;
        photo.rgba[i + 3] = 255;
    }
    std::vector<uint8_t> jpeg;
    ASSERT_TRUE(encodeJpeg(photo, 95, jpeg));
    writeFile(dir.path() + "photo.jpg", jpeg);

    Scene* scene = Scene::create();
    const struct Row {
        const char* file;
        Vec2 at;
        Color4B expected; // what the frame shows over black
    } rows[] = {
        {"red.png", Vec2(200, 300), Color4B(230, 20, 10, 255)},
        {"glass.png", Vec2(500, 300),
         Color4B(premultiplied(40, 128), premultiplied(120, 128), premultiplied(240, 128), 255)},
        {"photo.jpg", Vec2(400, 700), Color4B(30, 200, 90, 255)},
    };
    std::vector<Sprite*> sprites;
    for (const Row& r : rows) {
        Sprite* s = Sprite::create(r.file);
        ASSERT_TRUE(s->hasTexture()) << r.file;
        s->setPosition(r.at);
        scene->addChild(s);
        sprites.push_back(s);
    }
    h.runScene(scene);
    for (Sprite* s : sprites) EXPECT_TRUE(s->getTexture()->isUploaded()) << s->getFileName();
    Image frame;
    ASSERT_TRUE(h.readPixels(frame));
    for (const Row& r : rows) {
        const Color4B got = Harness::pixelAt(frame, int(r.at.x), frame.height - 1 - int(r.at.y));
        EXPECT_NEAR(got.r, r.expected.r, 3) << r.file;
        EXPECT_NEAR(got.g, r.expected.g, 3) << r.file;
        EXPECT_NEAR(got.b, r.expected.b, 3) << r.file;
    }
}

TEST(TextureDecode, AFileThatBreaksOffAfterItsHeaderDrawsNothingAndIsLoggedOnce) {
    TempDir dir;
    harness::Options o;
    o.resources = dir.path();
    o.gl = true;
    Harness h(o);
    HARNESS_REQUIRE_GL(h); // the decode that breaks off happens at the upload
    std::vector<uint8_t> bytes = pngBytes(200, 150, Color4B(255, 255, 255, 255));
    ASSERT_GT(bytes.size(), 60u);
    bytes.resize(bytes.size() / 2); // the header and part of the pixel data
    writeFile(dir.path() + "broken.png", bytes);
    writeFile(dir.path() + "notapng.png", {'h', 'e', 'l', 'l', 'o'});

    // No usable header at all: no texture, as before.
    EXPECT_FALSE(Sprite::create("notapng.png")->hasTexture());

    Scene* scene = Scene::create();
    Sprite* first = Sprite::create("broken.png");
    Sprite* second = Sprite::create("broken.png"); // the same texture, not a second decode
    ASSERT_TRUE(first->hasTexture());
    EXPECT_EQ(first->getTexture(), second->getTexture());
    EXPECT_EQ(first->getContentSize(), Size(200, 150)); // the header's size, for hit tests
    first->setPosition(Vec2(384, 512));
    second->setPosition(Vec2(384, 200));
    scene->addChild(first);
    scene->addChild(second);
    h.runScene(scene);
    h.step(3);

    const std::string prefix = "image undecodable: " + dir.path() + "broken.png (";
    EXPECT_EQ(countLinesStartingWith(h, prefix), 1u);
    EXPECT_TRUE(first->getTexture()->isBroken());
    EXPECT_TRUE(first->getTexture()->getPixels().empty());
    EXPECT_EQ(first->getContentSize(), Size(200, 150));
    // Asking again (another sprite, the pixels) says nothing more.
    EXPECT_TRUE(Sprite::create("broken.png")->getTexture()->getPixels().empty());
    h.step();
    EXPECT_EQ(countLinesStartingWith(h, prefix), 1u);
    Image frame;
    ASSERT_TRUE(h.readPixels(frame));
    const Color4B centre = Harness::pixelAt(frame, 384, frame.height - 1 - 512);
    EXPECT_EQ(centre.r, 0);
    EXPECT_EQ(centre.g, 0);
    EXPECT_EQ(centre.b, 0);
}

TEST(TextureDecode, ATextureDroppedWhileItsDecodeIsPendingIsSafe) {
    TempDir dir;
    harness::Options o;
    o.resources = dir.path();
    Harness h(o);
    writeFile(dir.path() + "held.png", pngBytes(300, 300, Color4B(1, 2, 3, 255)));
    std::vector<uint8_t> broken = pngBytes(300, 300, Color4B(9, 9, 9, 255));
    broken.resize(broken.size() / 2);
    writeFile(dir.path() + "heldbroken.png", broken);
    const long before = Texture2D::liveTextureCount();
    {
        DecodeGate gate([](const std::string& name) { return name.find("held") != std::string::npos; });
        Sprite* s = Sprite::create("held.png");
        Sprite* b = Sprite::create("heldbroken.png");
        RefPtr keptHeld(s);
        RefPtr keptBroken(b);
        gate.waitHeld(2);
        TextureCache& cache = TextureCache::getInstance();
        cache.removeAllTextures();
        keptHeld.reset(); // the last holders go while both decodes wait at the gate
        keptBroken.reset();
        AutoreleasePool::instance().drain();
        EXPECT_EQ(Texture2D::liveTextureCount(), before);
        EXPECT_EQ(cache.getTextureCount(), 0u);
    } // the gate opens; the decodes finish for nobody
    h.step();
    EXPECT_EQ(TextureCache::getInstance().getPendingDecodeCount(), 0u);
    // The broken file is still reported, once, though no texture is left to show it.
    EXPECT_EQ(countLinesStartingWith(h, "image undecodable: " + dir.path() + "heldbroken.png ("), 1u);
}

TEST(TextureDecode, TheCacheEmptiedMidDecodeDecodesAgainOnTheNextAsk) {
    TempDir dir;
    harness::Options o;
    o.resources = dir.path();
    Harness h(o);
    for (int i = 0; i < 6; ++i)
        writeFile(dir.path() + "part" + std::to_string(i) + ".png",
                  pngBytes(40 + i, 30, Color4B(uint8_t(40 * i), 10, 10, 255)));
    Node* root = Node::create();
    RefPtr keptRoot(root);
    {
        // Half the files decode freely, the other half wait at the gate while the cache is emptied.
        DecodeGate gate([](const std::string& name) {
            return name.find("part") != std::string::npos && (name[name.size() - 5] - '0') % 2 == 1;
        });
        for (int i = 0; i < 6; ++i) root->addChild(Sprite::create("part" + std::to_string(i) + ".png"));
        gate.waitHeld(1); // (the pool may have only two threads)
        TextureCache& cache = TextureCache::getInstance();
        cache.removeAllTextures();
        cache.removeUnusedTextures();
        EXPECT_EQ(cache.getTextureCount(), 0u);
        // Asked again while the first decodes still wait: a new texture, its own decode.
        Sprite* again = Sprite::create("part1.png");
        EXPECT_NE(again->getTexture(), static_cast<Sprite*>(root->getChildren()[1])->getTexture());
        EXPECT_EQ(again->getContentSize(), Size(41, 30));
        root->addChild(again);
    }
    h.step();
    // Every sprite, old texture or new, shows its file.
    for (Node* child : root->getChildren()) {
        auto* s = static_cast<Sprite*>(child);
        const int i = int(s->getContentSize().width) - 40;
        const PixelBuffer& px = s->getTexture()->getPixels();
        ASSERT_EQ(px.size(), size_t(40 + i) * 30 * 4);
        EXPECT_EQ(px[0], uint8_t(40 * i));
        EXPECT_EQ(px[4 * 30 + 1], 10);
    }
    keptRoot.reset();
}

TEST(TextureDecode, ManyTexturesAtOnceOnABoundedPoolThatStopsWithTheDirector) {
    TempDir dir;
    harness::Options o;
    o.resources = dir.path();
    Harness h(o);
    constexpr int kFiles = 80;
    for (int i = 0; i < kFiles; ++i)
        writeFile(dir.path() + "many" + std::to_string(i) + ".png",
                  pngBytes(16 + i, 64 - i / 2, Color4B(uint8_t(i * 3), uint8_t(255 - i), 7, 255)));
    Node* root = Node::create();
    RefPtr keptRoot(root);
    for (int i = 0; i < kFiles; ++i) {
        Sprite* s = Sprite::create("many" + std::to_string(i) + ".png");
        ASSERT_TRUE(s->hasTexture());
        EXPECT_EQ(s->getContentSize(), Size(float(16 + i), float(64 - i / 2)));
        root->addChild(s);
    }
    EXPECT_GE(imageDecodePoolSize(), 2u);
    EXPECT_LE(imageDecodeThreadCount(), imageDecodePoolSize());
    EXPECT_GE(imageDecodeThreadCount(), 1u);
    h.step();
    for (int i = 0; i < kFiles; ++i) {
        const Texture2D* t = static_cast<Sprite*>(root->getChildren()[size_t(i)])->getTexture();
        EXPECT_FALSE(t->isDecodePending());
        const PixelBuffer& px = t->getPixels();
        ASSERT_EQ(px.size(), size_t(16 + i) * (64 - i / 2) * 4);
        EXPECT_EQ(px[px.size() - 4], uint8_t(i * 3)) << i;
        EXPECT_EQ(px[px.size() - 3], uint8_t(255 - i)) << i;
    }
    keptRoot.reset();
    Director::getInstance().reset();
    EXPECT_EQ(imageDecodeThreadCount(), 0u);
    // A later image starts the pool again.
    EXPECT_EQ(Sprite::create("many3.png")->getTexture()->getPixels().size(), size_t(19) * 63 * 4);
}
