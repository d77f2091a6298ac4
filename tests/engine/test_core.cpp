// Nodes, timers, textures and the settings store.
#include "Harness.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace engine;
using harness::Harness;
using harness::TempDir;

namespace {

// Writes a w x h PNG of one colour and returns its path.
std::string writePng(const std::string& dir, const std::string& name, int w, int hgt, Color4B c = {255, 0, 0, 255}) {
    Image img;
    img.width = w;
    img.height = hgt;
    // The size_t cast comes first so the product is worked out in size_t and not in int. A 100 x
    // 40 picture takes 16000 bytes.
    img.rgba.resize(size_t(w) * hgt * 4, 0);
    for (size_t i = 0; i < img.rgba.size(); i += 4) {
        img.rgba[i] = c.r;
        img.rgba[i + 1] = c.g;
        img.rgba[i + 2] = c.b;
        img.rgba[i + 3] = c.a;
    }
    std::vector<uint8_t> png;
    // EXPECT and not ASSERT: a fatal gtest assertion returns without a value, which a function
    // returning a string can't do.
    EXPECT_TRUE(encodePng(img, true, png));
    // Nothing is put between the two parts, so dir has to end with a slash.
    const std::string path = dir + name;
    EXPECT_TRUE(FileUtils::writeFileAtomically(path, png.data(), png.size()));
    return path;
}

// Rotates a 100 x 40 sprite through four angles, then scales it, and checks the axis-aligned box
// around it each time. The middle of the box stays at the sprite's position while it turns, which
// holds because the default anchor is the centre.
TEST(NodeGeometry, RotatedSpriteBoundingBox) {
    TempDir dir;
    harness::Options o;
    o.resources = dir.path();
    Harness h(o);
    // The harness already points at the directory, but the picture is only looked up by the create
    // call below, so it has to be written before that.
    writePng(dir.path(), "box.png", 100, 40);
    Sprite* s = Sprite::create("box.png");
    ASSERT_TRUE(s->hasTexture());
    EXPECT_EQ(s->getContentSize(), Size(100, 40));
    s->setPosition(Vec2(200, 300));
    struct Row {
        float rotation;
        float w, hgt;
    };
    // The box is |w cos| + |h sin| wide and |w sin| + |h cos| high. At 45 degrees both come to
    // (100 + 40) * 0.7071, about 98.99; at 90 the sides swap.
    const Row rows[] = {{0, 100, 40}, {90, 40, 100}, {45, 140 * 0.70710678f, 140 * 0.70710678f}, {180, 100, 40}};
    for (const Row& r : rows) {
        s->setRotation(r.rotation);
        const Rect box = s->getBoundingBox();
        EXPECT_NEAR(box.size.width, r.w, 1e-3) << r.rotation;
        EXPECT_NEAR(box.size.height, r.hgt, 1e-3) << r.rotation;
        EXPECT_NEAR(box.getMidX(), 200.f, 1e-3);
        EXPECT_NEAR(box.getMidY(), 300.f, 1e-3);
    }
    // Positive rotation turns clockwise: the right-hand end of the box moves down.
    s->setRotation(90);
    // (100, 20) in the sprite's own space is the middle of its right edge, 50 to the right of the
    // centre. A clockwise quarter turn puts it 50 below the centre, and y grows upwards, so it
    // lands on (200, 250).
    const Vec2 rightEnd = s->convertToWorldSpace(Vec2(100, 20));
    EXPECT_NEAR(rightEnd.x, 200.f, 1e-3);
    EXPECT_NEAR(rightEnd.y, 250.f, 1e-3);
    // Scale and anchor: anchor at the bottom left, scale 2 x 0.5.
    s->setRotation(0);
    s->setAnchorPoint(Vec2(0, 0));
    s->setScale(2.f, 0.5f);
    // With the anchor at the corner, the position (200, 300) is the box's origin, and the size is
    // 100 * 2 by 40 * 0.5.
    const Rect box = s->getBoundingBox();
    EXPECT_EQ(box.origin, Vec2(200, 300));
    EXPECT_EQ(box.size, Size(200, 20));
}

// Covers both ways a picture can fail to load: no file at all, and a file that can't be decoded.
// In both cases create still returns a sprite that can be used, with no texture and zero size.
TEST(NodeGeometry, MissingOrBrokenImageGivesAnEmptySpriteAndALogLine) {
    TempDir dir;
    harness::Options o;
    o.resources = dir.path();
    Harness h(o);
    // The text starts with the first bytes of the PNG signature, but no valid picture follows. The
    // stream is a temporary, so the file is closed and complete at the end of this statement.
    std::ofstream(dir.path() + "broken.png") << "\x89PNG not really";
    for (const char* name : {"missing.png", "broken.png"}) {
        // Cleared for each name, so the line logged for the first file can't pass for the second
        // one's.
        h.clearLog();
        Sprite* s = Sprite::create(name);
        EXPECT_FALSE(s->hasTexture()) << name;
        EXPECT_EQ(s->getContentSize(), Size::ZERO) << name;
        EXPECT_FALSE(h.logLines().empty()) << name;
    }
}

// Debug lines are off until the level says Debug; every level keeps its line's text exactly.
TEST(Log, DebugLinesAreOffByDefaultAndLevelsKeepTheText) {
    Harness h;
    // The expectations below hold only from this starting level, so stop here if it differs.
    ASSERT_EQ(logLevel(), LogLevel::Info);
    logDebug("Vec2(%.0f,%.0f)", 1.0, 2.0);
    log("filepath : %s", "/x/my_cake.png");
    logWarning("a %s", "warning");
    logError("an %s", "error");
    // The Debug line is missing, and the others arrive as bare formatted text with no level
    // prefix.
    EXPECT_EQ(h.logLines(), (std::vector<std::string>{"filepath : /x/my_cake.png", "a warning", "an error"}));
    h.clearLog();
    // setLogLevel returns the level it replaces, here Info.
    EXPECT_EQ(setLogLevel(LogLevel::Debug), LogLevel::Info);
    logDebug("Vec2(%.0f,%.0f)", 1.0, 2.0);
    EXPECT_EQ(h.logLines(), (std::vector<std::string>{"Vec2(1,2)"}));
    h.clearLog();
    setLogLevel(LogLevel::Error);
    log("info");
    logWarning("warning");
    logError("error");
    EXPECT_EQ(h.logLines(), (std::vector<std::string>{"error"}));
    // Puts back the level checked at the start of the test.
    setLogLevel(LogLevel::Info);
}

// A RefPtr holds one reference: copies add one, moves hand it over, reset and destruction give it back.
TEST(Ownership, RefPtrRetainsOnCopyAndReleasesWhenItGoes) {
    Harness h;
    Node* node = Node::create(); // the autorelease pool's reference
    ASSERT_EQ(node->getReferenceCount(), 1u);
    {
        RefPtr<Node> a = node;
        EXPECT_EQ(node->getReferenceCount(), 2u);
        RefPtr<Node> b = a;
        EXPECT_EQ(node->getReferenceCount(), 3u);
        RefPtr<Node> c = std::move(b);
        // Still the pool, a and one more: the move passed b's reference to c without touching the
        // count, and left b empty.
        EXPECT_EQ(node->getReferenceCount(), 3u);
        EXPECT_FALSE(b);
        // Assigning the object a RefPtr already holds has to leave the count as it was, whatever
        // is retained and released on the way.
        c = c.get(); // to itself
        EXPECT_EQ(node->getReferenceCount(), 3u);
        c.reset();
        EXPECT_EQ(node->getReferenceCount(), 2u);
        RefPtr<Ref> up = a; // to a base
        // The pool, a and up. The converted pointer takes a reference of its own to the same
        // object.
        EXPECT_EQ(node->getReferenceCount(), 3u);
    }
    // Leaving the block released a and up. b and c were already empty by then and gave nothing
    // back.
    EXPECT_EQ(node->getReferenceCount(), 1u);
    // Held past the frame, it outlives the pool's reference.
    RefPtr<Node> kept = node;
    // kept has to take its reference before this call: the pool's reference would otherwise be the
    // last one, and draining would free the node.
    AutoreleasePool::instance().drain();
    EXPECT_EQ(kept->getReferenceCount(), 1u);
}

TEST(NodeTree, ZOrderAndArrivalOrderDecideDrawingOrder) {
    Harness h;
    Node* parent = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    parent->addChild(a, 2);
    parent->addChild(b, -1);
    parent->addChild(c, 2);
    parent->sortAllChildren();
    // The lowest z comes first; a and c tie at 2 and stay in the order they were added.
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{b, a, c}));
    // The value is the one a already has, yet setting it counts as a new arrival, so a moves
    // behind c among the nodes at 2.
    a->setLocalZOrder(2);
    parent->sortAllChildren();
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{b, c, a}));
}

TEST(NodeTree, CascadedOpacityReachesImages) {
    Harness h;
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    parent->setOpacity(128);
    // Cascading is off by default, so the parent's 128 doesn't reach the child yet.
    EXPECT_EQ(child->getDisplayedOpacity(), 255);
    parent->setCascadeOpacityEnabled(true);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    child->setOpacity(128);
    // The two opacities multiply on a scale of 255: 128 * 128 / 255 is 64.25, kept as 64.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
}

// Schedules one key twice, half a second apart. The second call must neither push the due time
// back to 1.5 nor add a second timer.
TEST(Timers, ReschedulingAPendingKeyKeepsItsFirstDueTime) {
    Harness h;
    Scene* scene = Scene::create();
    h.runScene(scene);
    std::vector<double> fired;
    // Times are compared with this reading, so the clock may start at any value.
    const double t0 = h.now();
    scene->scheduleOnce([&](float) { fired.push_back(h.now()); }, 1.0f, "showHint");
    h.advance(0.5);
    scene->scheduleOnce([&](float) { fired.push_back(h.now()); }, 1.0f, "showHint");
    h.advance(2.0);
    // 2.5 seconds have passed, enough for a second timer or a postponed one to show up as well.
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_NEAR(fired[0] - t0, 1.0, 1e-4);
    // Once it has fired, the key can be scheduled anew.
    const double t1 = h.now();
    scene->scheduleOnce([&](float) { fired.push_back(h.now()); }, 0.5f, "showHint");
    h.advance(1.0);
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_NEAR(fired[1] - t1, 0.5, 1e-4);
}

// A node with two methods to schedule by member pointer. They add 1 and 100 to the same counter,
// so its value tells which of them ran and how often: 101 means once each.
struct Member : Node {
    static Member* create() {
        auto* m = new Member();
        // The reference that new gives is handed to the autorelease pool, so a caller that wants
        // the node past the frame has to add it to a parent or retain it.
        m->autorelease();
        return m;
    }
    int calls = 0;
    void tick(float) { ++calls; }
    void other(float) { calls += 100; }
};

TEST(Timers, MemberFunctionKeysAreDistinctAndTimersWaitForTheSceneToRun) {
    Harness h;
    Scene* scene = Scene::create();
    RefPtr keptScene(scene); // kept across frames before it runs
    Member* m = Member::create();
    scene->addChild(m);
    m->scheduleOnce(&Member::tick, 0.5f); // scheduled during the build, before the scene runs
    m->scheduleOnce(&Member::other, 0.5f);
    m->scheduleOnce(&Member::tick, 0.1f); // same key: keeps 0.5
    h.step(5);                            // not running yet: nothing counts
    h.runScene(scene);
    // The scene is running now and no longer needs the test's reference. m stays alive as its
    // child.
    keptScene.reset();
    // The timers fall due between the 28th and the 30th running step. Had the five earlier steps
    // counted, or had the second tick call replaced 0.5 with 0.1, something would have fired by
    // now.
    h.step(28);
    EXPECT_EQ(m->calls, 0);
    h.step(2);
    EXPECT_EQ(m->calls, 101);
}

// A texture can be held by the cache and by sprites. The test drops these holders in turn and
// watches both the cache's count and the number of live textures.
TEST(Textures, RemoveUnusedFreesWhatNoNodeHolds) {
    TempDir dir;
    harness::Options o;
    o.resources = dir.path();
    Harness h(o);
    writePng(dir.path(), "kept.png", 8, 8);
    writePng(dir.path(), "dropped.png", 16, 16);
    // Live textures are counted across the class, not per cache, so the checks compare with the
    // count before the test's own.
    const long before = Texture2D::liveTextureCount();
    Node* root = Node::create();
    // The step below drains the pool, which would free the root, its sprite and that sprite's hold
    // on the texture.
    RefPtr keptRoot(root);
    root->addChild(Sprite::create("kept.png"));
    {
        Sprite* s = Sprite::create("dropped.png");
        (void)s; // not kept by anything
    }
    h.step(); // the pool lets go of the unowned sprite
    TextureCache& cache = TextureCache::getInstance();
    // Still two: the cache keeps dropped.png after its sprite has gone, until unused textures are
    // removed.
    EXPECT_EQ(cache.getTextureCount(), 2u);
    cache.removeUnusedTextures();
    EXPECT_EQ(cache.getTextureCount(), 1u);
    EXPECT_NE(cache.getTextureForKey("kept.png"), nullptr);
    EXPECT_EQ(Texture2D::liveTextureCount(), before + 1);
    // Dropping all, then the node: nothing is left alive.
    cache.removeAllTextures();
    cache.removeUnusedTextures();
    EXPECT_EQ(Texture2D::liveTextureCount(), before + 1); // the sprite still holds it
    // This is the root's last reference, so the root, its sprite and the texture go one after the
    // other.
    keptRoot.reset();
    EXPECT_EQ(Texture2D::liveTextureCount(), before);
}

TEST(SearchPaths, EntriesAreNormalisedAndTheRootIsLast) {
    Harness h;
    FileUtils& f = FileUtils::getInstance();
    f.setDefaultResourceRootPath("/pkg");
    f.setSearchPaths({"/cache", "/cache/Resources/", "sub", ""});
    // Absolute entries only gain a missing trailing slash, while the relative sub is placed under
    // the root as /pkg/sub/.
    EXPECT_EQ(f.getSearchPaths(), (std::vector<std::string>{"/cache/", "/cache/Resources/", "/pkg/sub/", "/pkg/"}));
    f.setSearchPaths({"", "/Resources/", "/w/Resources/"});
    EXPECT_EQ(f.getSearchPaths(), (std::vector<std::string>{"/pkg/", "/Resources/", "/w/Resources/"}));
    f.setSearchPaths({"/a"});
    // Each call replaces the whole list, and the root is added at the end although the call didn't
    // name it.
    EXPECT_EQ(f.getSearchPaths(), (std::vector<std::string>{"/a/", "/pkg/"}));
}

TEST(SearchPaths, FirstMatchWins) {
    TempDir root, cache;
    harness::Options o;
    o.resources = root.path();
    Harness h(o);
    writePng(root.path(), "both.png", 4, 4);
    writePng(cache.path(), "both.png", 6, 6);
    writePng(root.path(), "rootonly.png", 4, 4);
    FileUtils& f = FileUtils::getInstance();
    f.setSearchPaths({cache.path()});
    // Both directories hold this name; the search path is tried before the root.
    EXPECT_EQ(f.fullPathForFilename("both.png"), cache.path() + "both.png");
    EXPECT_EQ(f.fullPathForFilename("rootonly.png"), root.path() + "rootonly.png");
    EXPECT_EQ(f.fullPathForFilename("nowhere.png"), "");
}

TEST(Settings, MissingOrCorruptFileGivesDefaultsAndALogLine) {
    TempDir dir;
    Harness h;
    Settings& s = Settings::getInstance();
    s.setFilePath(dir.path() + "settings.json");
    // The file doesn't exist yet, so the getter falls back to its default.
    EXPECT_FALSE(s.getBoolForKey("IasAppLoadeFirstTime"));
    s.setBoolForKey("IasAppLoadeFirstTime", true);
    s.setIntegerForKey("TotaleCoins", 7);
    s.setFloatForKey("ScaleRatio", 0.5f);
    ASSERT_TRUE(s.flush());
    s.setFilePath(dir.path() + "settings.json"); // read back from disk
    EXPECT_TRUE(s.getBoolForKey("IasAppLoadeFirstTime"));
    EXPECT_EQ(s.getIntegerForKey("TotaleCoins"), 7);
    EXPECT_FLOAT_EQ(s.getFloatForKey("ScaleRatio"), 0.5f);
    std::ofstream(dir.path() + "settings.json", std::ios::trunc) << "TotaleCoins: 3";
    h.clearLog();
    s.setFilePath(dir.path() + "settings.json");
    // Neither the 3 in the unreadable text nor the 7 held before the reload may come through, only
    // the caller's default.
    EXPECT_EQ(s.getIntegerForKey("TotaleCoins", 42), 42);
    EXPECT_FALSE(h.logLines().empty());
}

// A start sets "ScaleRatio" to 1 and flushes every time: when the file holds that already, nothing is
// written (no new file renamed over it); a changed value, or a file gone since, is written.
TEST(Settings, AFlushOfWhatTheFileHoldsLeavesItAlone) {
    TempDir dir;
    Harness h;
    const std::string path = dir.path() + "settings.json";
    // Gives the file's inode number, or 0 when there is no file. Writing renames a new file over
    // the old one, so an unchanged number means nothing was written.
    auto inode = [&] {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    Settings& s = Settings::getInstance();
    s.setFilePath(path);
    s.setFloatForKey("ScaleRatio", 1.0f);
    ASSERT_TRUE(s.flush());
    const ino_t first = inode();
    // Makes sure the file exists, so the comparison below can't pass by matching 0 with 0.
    ASSERT_NE(first, ino_t(0));
    s.setFilePath(path); // a second start reads it
    s.setFloatForKey("ScaleRatio", 1.0f);
    ASSERT_TRUE(s.flush());
    EXPECT_EQ(inode(), first);

    s.setIntegerForKey("TotaleCoins", 5);
    ASSERT_TRUE(s.flush());
    EXPECT_NE(inode(), first);
    s.setFilePath(path);
    EXPECT_EQ(s.getIntegerForKey("TotaleCoins"), 5);

    ::unlink(path.c_str());
    // No value has changed since the last load, so the flush has to notice that the file itself is
    // missing.
    ASSERT_TRUE(s.flush());
    s.setFilePath(path);
    EXPECT_EQ(s.getIntegerForKey("TotaleCoins"), 5);
}

// A process killed while it flushes leaves the old file or the new one, never a mix.
TEST(Settings, KilledFlushLeavesOldOrNewValue) {
    TempDir dir;
    Harness h;
    const std::string path = dir.path() + "settings.json";
    Settings& s = Settings::getInstance();
    s.setFilePath(path);
    s.setIntegerForKey("TotaleCoins", 0);
    // A large value makes each write take a while, so kills land mid-write.
    s.setStringForKey("padding", std::string(200000, 'x'));
    ASSERT_TRUE(s.flush());
    for (int round = 1; round <= 40; ++round) {
        // The child says when its first flush of the round is complete, so every kill lands after a
        // write that must survive it, and often in the middle of the next one.
        int written[2];
        ASSERT_EQ(pipe(written), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(written[0]);
            Settings& child = Settings::getInstance();
            for (int i = 0;; ++i) {
                child.setIntegerForKey("TotaleCoins", round * 100000 + i);
                if (child.flush() && i == 0) {
                    const char done = 'w';
                    if (write(written[1], &done, 1) != 1) _exit(1);
                }
            }
        }
        close(written[1]);
        char done = 0;
        const bool wrote = read(written[0], &done, 1) == 1;
        close(written[0]);
        if (wrote) usleep(unsigned(round % 7) * 700); // into a later write, at a different point each round
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(wrote) << "round " << round << ": the child's first flush did not complete";
        s.setFilePath(path);
        const int value = s.getIntegerForKey("TotaleCoins", -1);
        ASSERT_NE(value, -1) << "round " << round << ": the file did not read as a whole";
        ASSERT_EQ(value / 100000, round) << "round " << round << " read " << value << ": a completed flush was lost";
    }
}

} // namespace

namespace {
// A relative packaged root (the engine's default is "Resources/") still finds and reads files.
TEST(SearchPaths, RelativeRootIsAnchoredAtTheWorkingDirectory) {
    TempDir dir;
    Harness h;
    writePng(dir.path(), "rel.png", 5, 3);
    char cwd[4096];
    // The working directory belongs to the whole process, so it is remembered here and put back at
    // the end for the tests that follow.
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    FileUtils& f = FileUtils::getInstance();
    f.setDefaultResourceRootPath("./");
    const std::string full = f.fullPathForFilename("rel.png");
    // The path found is absolute although the root was given as a relative one.
    EXPECT_EQ(full.front(), '/');
    std::vector<uint8_t> data;
    EXPECT_TRUE(f.getDataFromFile("rel.png", data));
    EXPECT_TRUE(Sprite::create("rel.png")->hasTexture());
    ASSERT_EQ(chdir(cwd), 0);
}
} // namespace
