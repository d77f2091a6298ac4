// The picture shot of the save and share buttons, on a small scene laid out like a workshop scene (the
// background art, the toolbar, one extra control, the layer squeezed to 0.75): what ends up in
// "my_image.jpg" (decoded and compared with the background art), when the host is asked (never before
// the file is complete, never for a file that could not be written), the per-class busy tests, the
// flash, the squeeze undone until the file is written, the log line, and the saved notice.
#include "Harness.h"
#include "../game/GrownUp.h"

#include "bridge/NativeInterface.h"
#include "shell/GameState.h"
#include "toolkit/SavePopup.h"
#include "toolkit/Snapshot.h"
#include "toolkit/Toolbar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

using namespace engine;
using harness::Harness;

namespace {

// Records each host call with the frame time and what "my_image.jpg" held at that very moment.
class FileCheckingHost : public HostPort {
public:
    struct Call {
        std::string name;
        long long score = -1;
        double time = 0;
        int fileWidth = -1; // -1: no readable picture there when the host was asked
        int fileHeight = -1;
    };
    std::vector<Call> calls;

    std::string cachePath() override { return {}; }
    void unzipResources(const std::string&) override {}
    void saveImageToLibrary() override { record("saveImageToLibrary", -1); }
    void openShareActivityWithScore(long long score) override { record("OpenShareActivityWithScore", score); }
    void openURL(const std::string&) override {}
    void hideMoreButton() override {}

private:
    void record(const char* name, long long score) {
        Call c{name, score, Director::getInstance().getTotalTime()};
        std::vector<uint8_t> bytes;
        const std::string path = FileUtils::getInstance().getWritablePath() + kSnapshotFile;
        Image image;
        if (FileUtils::getInstance().getDataFromFile(path, bytes) && decodeImage(bytes.data(), bytes.size(), image)) {
            c.fileWidth = image.width;
            c.fileHeight = image.height;
        }
        calls.push_back(c);
    }
};

class ShotLayer : public Layer {
public:
    static ShotLayer* create() {
        auto* layer = new ShotLayer();
        layer->init();
        layer->autorelease();
        return layer;
    }
    WorkshopToolbar toolbar;
};

bool readImage(const std::string& path, Image& out) {
    std::vector<uint8_t> bytes;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return decodeImage(bytes.data(), bytes.size(), out);
}

Color4B pixel(const Image& image, int x, int y) { return Harness::pixelAt(image, x, y); }

// Mean difference per channel between the picture's region (x0..x1, rows y0..y1 from the top) and the
// background art "cd_bg.png" (768 x 1365, centred on layer point (384, 512)) as it lands in a picture of
// the layer drawn at y scale `scaleY` (a layer scales about its centre, y = 512).
double differenceFromBackground(const Image& picture, const Image& background, int x0, int y0, int x1, int y1,
                                float scaleY) {
    double sum = 0;
    long n = 0;
    for (int y = y0; y < y1; ++y) {
        const float layerY = 512.f + (1024.f - (static_cast<float>(y) + 0.5f) - 512.f) / scaleY;
        const int row = static_cast<int>(std::floor(1194.5f - layerY));
        if (row < 0 || row >= background.height) continue;
        for (int x = x0; x < x1; ++x) {
            const Color4B a = pixel(picture, x, y);
            const Color4B b = pixel(background, x, row);
            sum += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
            n += 3;
        }
    }
    return n ? sum / static_cast<double>(n) : 1e9;
}

struct SnapshotTest : ::testing::Test {
    std::unique_ptr<Harness> h;
    std::unique_ptr<game_test::GrownUp> grownUp; // answers the gate before a share
    FileCheckingHost* host = nullptr;
    ShotLayer* layer = nullptr;
    Sprite* background = nullptr;
    Sprite* control = nullptr;      // an extra control the shot hides (like the cake selection's arrow)
    Sprite* rotateButton = nullptr; // hidden by the shot and left hidden
    Node* shareLayer = nullptr;
    bool touchAllowed = true;
    SnapshotClass kind = SnapshotClass::CakeSelection;
    ToolbarVariant variant = ToolbarVariant::Plain;

    void TearDown() override {
        grownUp.reset();
        h.reset();
        NativeInterface::setHostPort(nullptr);
        resetGameState();
    }

    void start(bool gl = false, float i5Height = 168.f) {
        harness::Options o;
        o.gl = gl;
        h.reset(); // the old harness puts the paths back when it goes, so it goes first
        NativeInterface::setHostPort(nullptr);
        grownUp.reset();
        h = std::make_unique<Harness>(o);
        grownUp = std::make_unique<game_test::GrownUp>(*h);
        auto port = std::make_unique<FileCheckingHost>();
        host = port.get();
        NativeInterface::setHostPort(std::move(port));
        gameState().tallLayout = true;
        gameState().edgeOffset = i5Height;

        Scene* scene = Scene::create();
        layer = ShotLayer::create();
        scene->addChild(layer);
        ToolbarConfig config;
        config.variant = variant;
        config.onShare = [this](Ref*) { takeSnapshot(spec(), SnapshotKind::Share); };
        config.onSave = [this](Ref*) { takeSnapshot(spec(), SnapshotKind::Save); };
        ASSERT_TRUE(layer->toolbar.build(layer, config));
        background = Sprite::create("cd_bg.png");
        background->setPosition(Vec2(384, 512));
        layer->addChild(background, 0);
        control = Sprite::create("btn_next.png");
        control->setPosition(Vec2(700, 417.5f + 168.f));
        layer->addChild(control, 10);
        rotateButton = Sprite::create("btn_rotate_left.png");
        rotateButton->setPosition(Vec2(150, 500));
        layer->addChild(rotateButton, 10);
        shareLayer = Node::create();
        shareLayer->setVisible(false);
        layer->addChild(shareLayer, 20);
        layer->setScaleY(0.75f);
        h->runScene(scene);
        h->audio().clear();
        h->clearLog();
    }

    SnapshotSpec spec() const {
        SnapshotSpec s;
        s.kind = kind;
        s.layer = layer;
        s.toolbar = &layer->toolbar;
        s.isTouchAllowed = [this] { return touchAllowed; };
        s.controls = toolbarControls(layer->toolbar);
        s.controls.push_back(control);
        s.staysHidden = {rotateButton};
        if (kind == SnapshotClass::CakeReady) s.shareLayer = shareLayer;
        return s;
    }

    std::string picturePath() const { return h->writableDir() + kSnapshotFile; }
    size_t clicks() const { return h->audio().effectsPlayed("btn.mp3").size(); }
    bool popupOpen() const { return isLayerCovered(layer); }
    bool waitForHost(size_t calls = 1) {
        return h->stepUntil([&] { return host->calls.size() >= calls; });
    }
    void openPanel() {
        h->tap(layer, layer->toolbar.settingsSlot());
        h->advance(0.6);
        h->audio().clear();
    }
};

// The picture on the pixels of the written file: the background art at its full height (the 0.75
// squeeze undone), with no toolbar, no extra control and no flash in it, the title top left and the
// banner at the bottom.
TEST_F(SnapshotTest, PictureShowsTheSceneWithoutControlsFlashOrSqueeze) {
    start(/*gl*/ true, /*i5Height*/ 0.f); // the toolbar row then lies inside the picture
    HARNESS_REQUIRE_GL(*h);
    openPanel();
    Image art;
    ASSERT_TRUE(readImage(Harness::repositoryResources() + "cd_bg.png", art));

    h->tap(layer, layer->toolbar.saveSlot());
    ASSERT_TRUE(waitForHost());
    Image picture;
    ASSERT_TRUE(readImage(picturePath(), picture));
    ASSERT_EQ(picture.width, 768);
    ASSERT_EQ(picture.height, 1024);

    // Where the fanned toolbar row (preview, share, save) and the extra control would be.
    EXPECT_LT(differenceFromBackground(picture, art, 300, 20, 560, 95, 1.f), 8.0) << "toolbar in the picture";
    EXPECT_LT(differenceFromBackground(picture, art, 652, 383, 748, 494, 1.f), 8.0) << "control in the picture";
    // Open wall and floor: the art unsqueezed. Just above the wall's foot (row 644) a squeezed layer
    // would already show the floor.
    EXPECT_LT(differenceFromBackground(picture, art, 0, 600, 160, 880, 1.f), 8.0);
    EXPECT_LT(differenceFromBackground(picture, art, 0, 614, 640, 640, 1.f), 8.0) << "picture squeezed";
    EXPECT_GT(differenceFromBackground(picture, art, 0, 614, 640, 640, 0.75f), 20.0) << "probe cannot tell";
    // The title in the top left corner (scale 0.5: 280 x 166) and the banner along the bottom.
    EXPECT_GT(differenceFromBackground(picture, art, 10, 10, 270, 156, 1.f), 20.0) << "no title";
    EXPECT_GT(differenceFromBackground(picture, art, 0, 910, 768, 1024, 1.f), 20.0) << "no banner";

    // The screen itself: back to the squeezed layer with every control in place.
    h->step(2);
    EXPECT_FLOAT_EQ(layer->getScaleY(), 0.75f);
    EXPECT_TRUE(control->isVisible());
    for (Node* c : toolbarControls(layer->toolbar)) EXPECT_TRUE(c->isVisible());
}

// The host is asked once the file is complete (a stale picture of another size lies there before),
// later than the saved notice; save asks for the gallery, share for the share screen with score 0.
TEST_F(SnapshotTest, HostIsAskedOnlyAfterTheFileIsWritten) {
    struct Case {
        SnapshotKind kind;
        const char* call;
        long long score;
    };
    for (const Case& c : {Case{SnapshotKind::Save, "saveImageToLibrary", -1},
                          Case{SnapshotKind::Share, "OpenShareActivityWithScore", 0}}) {
        SCOPED_TRACE(c.call);
        start();
        Image stale;
        stale.width = stale.height = 16;
        stale.rgba.assign(16 * 16 * 4, 200);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(encodeJpeg(stale, 90, bytes));
        ASSERT_TRUE(FileUtils::writeFileAtomically(picturePath(), bytes.data(), bytes.size()));

        const double pressed = h->now();
        ASSERT_TRUE(takeSnapshot(spec(), c.kind));
        EXPECT_EQ(popupOpen(), c.kind == SnapshotKind::Save); // at once, before the file
        EXPECT_TRUE(host->calls.empty());
        EXPECT_FLOAT_EQ(layer->getScaleY(), 1.f); // drawn unsqueezed until the file is written
        ASSERT_TRUE(waitForHost());
        ASSERT_EQ(host->calls.size(), 1u);
        const FileCheckingHost::Call& call = host->calls[0];
        EXPECT_EQ(call.name, c.call);
        EXPECT_EQ(call.score, c.score);
        EXPECT_GT(call.time, pressed);
        EXPECT_EQ(call.fileWidth, 768) << "the host was asked before the new picture was in place";
        EXPECT_EQ(call.fileHeight, 1024);
        EXPECT_FLOAT_EQ(layer->getScaleY(), 0.75f);
        EXPECT_TRUE(h->logged("filepath : " + picturePath()));
        EXPECT_EQ(clicks(), 1u);
        if (c.kind == SnapshotKind::Save) {
            const auto* popup = coverOn<SavePopup>(layer);
            ASSERT_NE(popup, nullptr);
            EXPECT_TRUE(popup->board()->isVisible());
            EXPECT_EQ(popup->board()->getFileName(), "bg_saved.png") << "a written picture is announced as saved";
        } else {
            EXPECT_FALSE(popupOpen()) << "a share opens no notice";
        }
    }
}

// A writable directory that cannot take the file: no host call for a picture that does not exist, a
// clear log line, the squeeze restored, and a notice that says "not saved" (never "saved"), for a save
// and for a share alike.
TEST_F(SnapshotTest, UnwritableDirectoryAsksNoHostAndSaysNotSaved) {
    for (SnapshotKind shot : {SnapshotKind::Save, SnapshotKind::Share}) {
        SCOPED_TRACE(shot == SnapshotKind::Save ? "save" : "share");
        start();
        const std::string blocker = h->writableDir() + "not-a-folder";
        { std::ofstream(blocker) << "x"; }
        FileUtils::getInstance().setWritablePath(blocker + "/pictures/");

        ASSERT_TRUE(takeSnapshot(spec(), shot));
        // Until the write has failed, a save's notice holds the scene without saying anything.
        if (const auto* pending = coverOn<SavePopup>(layer)) {
            EXPECT_FALSE(pending->board()->isVisible() && pending->board()->getFileName() == "bg_saved.png");
        }
        h->stepUntil([&] { return layer->getScaleY() == 0.75f; });
        RenderTexture::waitForPendingSaves();
        h->step(3);
        EXPECT_TRUE(host->calls.empty());
        EXPECT_FLOAT_EQ(layer->getScaleY(), 0.75f);
        const auto* popup = coverOn<SavePopup>(layer);
        ASSERT_NE(popup, nullptr) << "no notice for a picture that could not be written";
        EXPECT_TRUE(popup->board()->isVisible());
        EXPECT_EQ(popup->board()->getFileName(), "bg_not_saved.png");
        EXPECT_TRUE(popup->closeMenu()->isVisible());
        EXPECT_TRUE(h->logged("snapshot: " + blocker +
                              "/pictures/my_image.jpg could not be written; the picture is "
                              "not saved or shared"));
        EXPECT_EQ(h->countLogged("filepath : " + blocker + "/pictures/my_image.jpg"), 0u);
        FileUtils::getInstance().setWritablePath(h->writableDir());

        // The notice closes as the saved one does, and the toolbar answers again.
        h->tap(popup, popup->closeButton()->getPosition());
        h->advance(0.2);
        EXPECT_FALSE(popupOpen());
    }
}

// Which presses each class ignores (silently, no file, no notice), as its row of the table says.
TEST_F(SnapshotTest, BusyTestsByClass) {
    enum class State { Idle, MapMoving, ShareMoving, GateClosed, Covered };
    struct Case {
        SnapshotClass kind;
        State state;
        bool saveIgnored;
        bool shareIgnored;
    };
    const Case cases[] = {
        {SnapshotClass::CakeSelection, State::Idle, false, false},
        {SnapshotClass::CakeSelection, State::MapMoving, true, true},
        {SnapshotClass::CakeSelection, State::ShareMoving, true, false},
        {SnapshotClass::CakeSelection, State::GateClosed, false, false},
        {SnapshotClass::Oven, State::ShareMoving, true, false},
        {SnapshotClass::BatterKitchen, State::MapMoving, true, true},
        {SnapshotClass::CreamTable, State::ShareMoving, false, false},
        {SnapshotClass::CreamTable, State::GateClosed, true, true},
        {SnapshotClass::CreamTable, State::MapMoving, true, true},
        {SnapshotClass::StickerTable, State::GateClosed, true, true},
        {SnapshotClass::CakeReady, State::MapMoving, false, false},
        {SnapshotClass::CakeReady, State::GateClosed, false, false},
        {SnapshotClass::CakeReady, State::Covered, true, true},
        {SnapshotClass::CreamTable, State::Covered, true, true},
    };
    for (const Case& c : cases) {
        for (SnapshotKind shot : {SnapshotKind::Save, SnapshotKind::Share}) {
            SCOPED_TRACE(testing::Message()
                         << "class " << static_cast<int>(c.kind) << " state " << static_cast<int>(c.state)
                         << (shot == SnapshotKind::Save ? " save" : " share"));
            kind = c.kind;
            touchAllowed = c.state != State::GateClosed;
            // The share button moves on its own only while the animated panel gathers: its last, the map
            // button its first.
            variant = c.state == State::ShareMoving ? ToolbarVariant::Animated : ToolbarVariant::Plain;
            start();
            const WorkshopToolbar& bar = layer->toolbar;
            if (c.state == State::MapMoving) {
                h->tap(layer, bar.settingsSlot()); // the panel fans out: the map button moves for 0.6 s
                h->advance(0.2);
                ASSERT_TRUE(bar.isMoving(ToolbarButton::Map));
            }
            if (c.state == State::ShareMoving) {
                h->tap(layer, bar.settingsSlot());
                h->advance(1.2);
                h->tap(layer, bar.settingsSlot()); // gathered: the map button done at 0.7 s, share at 1.0 s
                h->advance(0.8);
                ASSERT_FALSE(bar.isMoving(ToolbarButton::Map));
                ASSERT_TRUE(bar.isMoving(ToolbarButton::Share));
            }
            h->audio().clear();
            if (c.state == State::Covered) CoveringLayer::create()->coverLayer(layer, 1);
            const bool ignored = shot == SnapshotKind::Save ? c.saveIgnored : c.shareIgnored;
            const size_t before = layer->getChildrenCount();
            EXPECT_EQ(takeSnapshot(spec(), shot), !ignored);
            EXPECT_EQ(clicks(), ignored ? 0u : 1u);
            if (ignored) {
                EXPECT_EQ(layer->getChildrenCount(), before);
                EXPECT_FLOAT_EQ(layer->getScaleY(), 0.75f);
                RenderTexture::waitForPendingSaves();
                h->step(2);
                EXPECT_FALSE(FileUtils::getInstance().isFileExist(picturePath()));
            }
        }
    }
}

// The per-class picture source and after-effects: the cake-ready layer's clean composition is shown only
// while it is drawn and its layer is never unsqueezed; a control that is to stay hidden stays hidden;
// a control hidden before the shot stays hidden after it; only three classes log the path.
TEST_F(SnapshotTest, ClassDifferencesAfterTheShot) {
    struct Case {
        SnapshotClass kind;
        bool unsqueezed;
        bool logsPath;
    };
    for (const Case& c :
         {Case{SnapshotClass::CakeSelection, true, true}, Case{SnapshotClass::BatterKitchen, true, true},
          Case{SnapshotClass::Oven, true, true}, Case{SnapshotClass::CreamTable, true, false},
          Case{SnapshotClass::StickerTable, true, false}, Case{SnapshotClass::CakeReady, false, false}}) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        kind = c.kind;
        start();
        layer->toolbar.previewToggle()->setVisible(false); // hidden before: not shown by the shot
        ASSERT_TRUE(takeSnapshot(spec(), SnapshotKind::Share));
        EXPECT_FLOAT_EQ(layer->getScaleY(), c.unsqueezed ? 1.f : 0.75f);
        EXPECT_FALSE(shareLayer->isVisible());
        EXPECT_FALSE(rotateButton->isVisible());
        EXPECT_FALSE(layer->toolbar.previewToggle()->isVisible());
        EXPECT_TRUE(control->isVisible());
        EXPECT_EQ(Harness::findBySpriteFile(layer, "title.png"), nullptr);
        EXPECT_EQ(Harness::findBySpriteFile(layer, "share_bg_bottom.png"), nullptr);
        ASSERT_TRUE(waitForHost());
        EXPECT_FLOAT_EQ(layer->getScaleY(), 0.75f);
        EXPECT_EQ(h->countLogged("filepath : " + picturePath()), c.logsPath ? 1u : 0u);
    }
}

// The flash: a white sprite over the scene for 0.1 s, then gone.
TEST_F(SnapshotTest, FlashLastsATenthOfASecond) {
    start();
    const double pressed = h->now();
    ASSERT_TRUE(takeSnapshot(spec(), SnapshotKind::Share));
    Sprite* flash = Harness::findBySpriteFile(layer, "white_bg.png");
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->getParent(), layer);
    EXPECT_EQ(flash->getLocalZOrder(), 5000);
    EXPECT_EQ(flash->getPosition(), Vec2(384, 512));
    double gone = -1;
    for (int i = 0; i < 20 && gone < 0; ++i) {
        h->step();
        if (!Harness::findBySpriteFile(layer, "white_bg.png")) gone = h->now();
    }
    EXPECT_GE(gone - pressed, 0.1 - 1e-6);
    EXPECT_LT(gone - pressed, 0.1 + 2 * Harness::kFrame);
}

// The saved notice: laid out over the scene, it blocks the toolbar and further shots until its close
// button is pressed; closing clicks, fades out in 0.1 s and removes it.
TEST_F(SnapshotTest, SavedNoticeBlocksUntilClosed) {
    start();
    openPanel();
    h->tap(layer, layer->toolbar.saveSlot());
    const auto* popup = coverOn<SavePopup>(layer);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getLocalZOrder(), 1111);
    ASSERT_NE(popup->overlaySprite(), nullptr);
    ASSERT_NE(popup->board(), nullptr);
    ASSERT_NE(popup->closeButton(), nullptr);
    EXPECT_EQ(popup->overlaySprite()->getPosition(), Vec2(384, 512));
    EXPECT_EQ(popup->board()->getPosition(), Vec2(384.5f, 523));
    EXPECT_EQ(popup->closeButton()->getPosition(), Vec2(379.5f, 431.5f));
    EXPECT_EQ(popup->closeMenu()->getLocalZOrder(), 3);
    ASSERT_TRUE(waitForHost());
    h->audio().clear();

    // Everything under the notice is ignored: save, share, settings.
    h->tap(layer, layer->toolbar.saveSlot());
    h->tap(layer, layer->toolbar.shareSlot());
    h->tap(layer, layer->toolbar.settingsSlot());
    RenderTexture::waitForPendingSaves();
    h->step(3);
    EXPECT_EQ(clicks(), 0u);
    EXPECT_EQ(host->calls.size(), 1u);
    EXPECT_TRUE(layer->toolbar.isSettingsOpen());

    // Close: a click, then 0.1 s of fading, then it is gone and the toolbar answers again.
    h->tap(popup, popup->closeButton()->getPosition());
    EXPECT_EQ(clicks(), 1u);
    EXPECT_TRUE(popupOpen());
    h->advance(0.1);
    EXPECT_FALSE(popupOpen());
    h->tap(layer, layer->toolbar.shareSlot());
    ASSERT_TRUE(waitForHost(2));
    EXPECT_EQ(host->calls[1].name, "OpenShareActivityWithScore");
}

// The picture the host hands on is a JPEG by its bytes, not only by its name: galleries and share
// targets trust the name, so PNG bytes under it (which our own readers, sniffing the content, would
// still decode) are refused there. Its frame header says the window's size.
TEST_F(SnapshotTest, ThePictureIsAJpegByItsBytesAtTheWindowsSize) {
    for (SnapshotKind shot : {SnapshotKind::Save, SnapshotKind::Share}) {
        start();
        ASSERT_TRUE(takeSnapshot(spec(), shot));
        ASSERT_TRUE(waitForHost());
        std::ifstream f(picturePath(), std::ios::binary);
        const std::vector<uint8_t> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        ASSERT_GT(b.size(), 4u);
        EXPECT_TRUE(b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) << "no JPEG start of image";
        EXPECT_TRUE(b[b.size() - 2] == 0xFF && b[b.size() - 1] == 0xD9) << "no JPEG end of image";
        // The first start-of-frame marker (baseline or progressive): height, then width.
        int width = 0, height = 0;
        for (size_t i = 2; i + 9 < b.size() && b[i] == 0xFF;) {
            const uint8_t marker = b[i + 1];
            const size_t length = size_t(b[i + 2]) << 8 | b[i + 3];
            if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
                height = b[i + 5] << 8 | b[i + 6];
                width = b[i + 7] << 8 | b[i + 8];
                break;
            }
            i += 2 + length;
        }
        EXPECT_EQ(width, 768);
        EXPECT_EQ(height, 1024);
    }
}

} // namespace
