// The engine's platform seams with a platform's own implementations plugged in, as a phone or a
// browser build plugs in its own: packaged files served by a reader that is not the file system,
// the writable folder asked of the host, and labels drawn with the shipped font.
#include "Harness.h"
#include "Pictures.h"

#include "engine/base/PackagedFiles.h"
#include "engine/nodes/FontSource.h"
#include "engine/nodes/Label.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

using namespace engine;
using harness::Harness;
using harness::TempDir;

namespace {

// Packaged files held in memory under a root no real folder has; counts what was asked of it.
class MemoryPackage : public PackagedFiles {
public:
    explicit MemoryPackage(std::map<std::string, std::vector<uint8_t>> files) : _files(std::move(files)) {}
    const std::string& root() const override { return _root; }
    bool exists(const std::string& name) const override {
        std::lock_guard<std::mutex> lock(_mutex);
        ++_asked[name];
        return _files.count(name) != 0;
    }
    bool read(const std::string& name, std::vector<uint8_t>& out) const override {
        std::lock_guard<std::mutex> lock(_mutex);
        ++_reads[name];
        auto it = _files.find(name);
        if (it == _files.end()) {
            out.clear();
            return false;
        }
        out = it->second;
        return true;
    }
    int reads(const std::string& name) const {
        std::lock_guard<std::mutex> lock(_mutex);
        auto it = _reads.find(name);
        return it == _reads.end() ? 0 : it->second;
    }

private:
    std::string _root = "/packaged-by-reader/";
    std::map<std::string, std::vector<uint8_t>> _files;
    mutable std::map<std::string, int> _asked, _reads;
    mutable std::mutex _mutex;
};

std::vector<uint8_t> pngBytes(int w, int h, Color4B c) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(encodePng(harness::solidImage(w, h, c), true, bytes));
    return bytes;
}

std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Puts the harness's folder reader back when a test ends, whatever it installed.
struct PackageGuard {
    ~PackageGuard() {
        FileUtils::getInstance().setDefaultResourceRootPath(Harness::repositoryResources());
        FileUtils::getInstance().setWritableFolderSource(nullptr);
        setFontSource(nullptr);
    }
};

TEST(PackagedFiles, TheReaderServesThePackagedRootAndTheSearchPathsComeFirst) {
    TempDir cache;
    Harness h;
    PackageGuard guard;
    auto package = std::make_unique<MemoryPackage>(std::map<std::string, std::vector<uint8_t>>{
        {"splash.png", pngBytes(12, 7, {0, 255, 0, 255})},
        {"both.png", pngBytes(4, 4, {0, 0, 255, 255})},
        {"sub/deep.plist", {'<', 'p', '/', '>'}},
    });
    MemoryPackage* reader = package.get();
    FileUtils& files = FileUtils::getInstance();
    files.setPackagedFiles(std::move(package));
    files.setSearchPaths({cache.path(), "sub"});
    harness::writePng(cache, "both.png", harness::solidImage(6, 6, {255, 0, 0, 255}));

    EXPECT_EQ(files.getSearchPaths(),
              (std::vector<std::string>{cache.path(), "/packaged-by-reader/sub/", "/packaged-by-reader/"}));
    // A file only the package has is found under the reader's root and read through it.
    EXPECT_EQ(files.fullPathForFilename("splash.png"), "/packaged-by-reader/splash.png");
    EXPECT_EQ(files.fullPathForFilename("deep.plist"), "/packaged-by-reader/sub/deep.plist");
    EXPECT_TRUE(files.isFileExist("/packaged-by-reader/splash.png"));
    EXPECT_FALSE(files.isFileExist("/packaged-by-reader/nothing.png"));
    EXPECT_EQ(files.getStringFromFile("deep.plist"), "<p/>");
    // The cache wins over the package.
    EXPECT_EQ(files.fullPathForFilename("both.png"), cache.path() + "both.png");
    EXPECT_EQ(files.fullPathForFilename("nowhere.png"), "");

    // A sprite of a packaged picture has the picture's size: its bytes came from the reader.
    Sprite* sprite = Sprite::create("splash.png");
    ASSERT_TRUE(sprite->hasTexture());
    EXPECT_EQ(sprite->getContentSize(), Size(12, 7));
    EXPECT_EQ(reader->reads("splash.png"), 1);
    EXPECT_EQ(Sprite::create("both.png")->getContentSize(), Size(6, 6));
    EXPECT_EQ(reader->reads("both.png"), 0);
}

TEST(PackagedFiles, NullGoesBackToTheFolderReader) {
    Harness h;
    PackageGuard guard;
    FileUtils& files = FileUtils::getInstance();
    files.setPackagedFiles(nullptr);
    EXPECT_EQ(files.getPackagedFiles().root().substr(files.getPackagedFiles().root().size() - 10), "Resources/");
    EXPECT_EQ(files.getSearchPaths().back(), files.getPackagedFiles().root());
}

TEST(WritableFolder, TheHostIsAskedOnceAndAnExplicitFolderWins) {
    TempDir host, explicitDir;
    Harness h;
    PackageGuard guard;
    FileUtils& files = FileUtils::getInstance();
    files.setWritablePath("");
    int asked = 0;
    files.setWritableFolderSource([&] {
        ++asked;
        return host.path() + "files"; // no trailing "/": one is added
    });
    EXPECT_EQ(asked, 0) << "asked before the folder was needed";
    EXPECT_EQ(files.getWritablePath(), host.path() + "files/");
    EXPECT_TRUE(files.isDirectoryExist(host.path() + "files/"));
    EXPECT_EQ(files.getWritablePath(), host.path() + "files/");
    EXPECT_EQ(asked, 1);
    files.setWritablePath(explicitDir.path());
    EXPECT_EQ(files.getWritablePath(), explicitDir.path());
    EXPECT_EQ(asked, 1);
}

TEST(WritableFolder, AHostWithoutAnAnswerGetsTheDefaultAndALogLine) {
    TempDir data;
    Harness h;
    PackageGuard guard;
    const char* old = std::getenv("XDG_DATA_HOME");
    const std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", data.path().c_str(), 1);
    FileUtils& files = FileUtils::getInstance();
    files.setWritablePath("");
    int asked = 0;
    files.setWritableFolderSource([&] {
        ++asked;
        return std::string();
    });
    EXPECT_EQ(files.getWritablePath(), data.path() + "tovanelle/");
    EXPECT_EQ(files.getWritablePath(), data.path() + "tovanelle/");
    EXPECT_EQ(asked, 1) << "a host without an answer is asked again";
    EXPECT_EQ(h.countLogged("the platform gave no writable folder; using " + data.path() + "tovanelle/"), 1u);
    if (old) ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
}

// A build without fontconfig: "Arial" is the shipped font, read from the package, and draws.
TEST(ShippedFont, LabelsDrawWithTheFontFromThePackage) {
    Harness h(harness::glOptions(300, 100));
    HARNESS_REQUIRE_GL(h);
    PackageGuard guard;
    auto package = std::make_unique<MemoryPackage>(std::map<std::string, std::vector<uint8_t>>{
        {kShippedFontFile, fileBytes(std::string(TOVANELLE_SOURCE_DIR) + "/fonts/LiberationSans-Regular.ttf")}});
    MemoryPackage* reader = package.get();
    ASSERT_GT(fileBytes(std::string(TOVANELLE_SOURCE_DIR) + "/fonts/LiberationSans-Regular.ttf").size(), 100000u);
    FileUtils::getInstance().setPackagedFiles(std::move(package));
    setFontSource(createShippedFontSource());

    Scene* scene = Scene::create();
    Label* label = Label::createWithSystemFont("Loading...", "Arial", 40);
    EXPECT_EQ(label->getFontFile(), std::string("/packaged-by-reader/") + kShippedFontFile);
    EXPECT_EQ(reader->reads(kShippedFontFile), 1);
    label->setTextColor({255, 0, 0, 255});
    label->setPosition(150, 50);
    scene->addChild(label);
    h.runScene(scene);
    Image frame;
    ASSERT_TRUE(h.readPixels(frame));
    int red = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) red += Harness::pixelAt(frame, x, y).r > 128;
    // "Loading..." at 40 px: a few hundred inked pixels, all inside the label's box.
    EXPECT_GT(red, 300);
    EXPECT_GT(label->getContentSize().width, 150.f);
    EXPECT_LT(label->getContentSize().width, 220.f);
}

TEST(ShippedFont, AMissingFontLeavesAnEmptyLabelAndALogLine) {
    Harness h;
    PackageGuard guard;
    FileUtils::getInstance().setPackagedFiles(
        std::make_unique<MemoryPackage>(std::map<std::string, std::vector<uint8_t>>{}));
    setFontSource(createShippedFontSource());
    Label* label = Label::createWithSystemFont("Loading...", "Arial", 40);
    EXPECT_EQ(label->getFontFile(), "");
    EXPECT_TRUE(h.logged("no font found for \"Arial\""));
}

} // namespace
