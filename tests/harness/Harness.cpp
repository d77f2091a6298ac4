/*
 * Runs the engine inside a test by setting up its singletons (director, audio, files, settings,
 * log) in the constructor and clearing them in the destructor. Since that state is shared by the
 * whole process, a second Harness alive at the same time would reset the first one's director.
 * Time passes only through step(), which the gesture helpers, advance() and stepUntil() all build
 * on. Touches are queued on the view and take effect in a later step, so a bare touchDown() needs
 * one after it.
 */
#include "Harness.h"

#include "engine/nodes/RenderTexture.h"
#include "engine/platform/headless/HeadlessPlatform.h"

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "engine/render/FrameView.h"

// Thread checks: Mesa's software rasteriser synchronises its own worker threads in ways the checker
// cannot see (its code is not instrumented); races reported inside the driver are not ours.
extern "C" const char* __tsan_default_suppressions() { return "race:swrast_dri.so\n"; }

namespace harness {

namespace {
// Used when there is no GL view: it sets only a title and a frame size, and readPixels() returns
// false for it because it is not a FrameView.
class HarnessView : public GLView {
public:
    HarnessView(float w, float h) {
        _title = "test";
        setFrameSize(w, h);
    }
};
} // namespace

Harness::Harness(const Options& options) : _options(options) {
    // Installed first, so lines logged during the rest of the set-up are captured too. The sink
    // holds `this`, so the destructor has to remove it before _log goes away.
    setLogSink([this](const std::string& line) {
        std::lock_guard<std::mutex> lock(_logMutex);
        _log.push_back(line);
    });
    if (std::getenv("HARNESS_ECHO_LOG")) setLogEcho(true);
    // The game's default: debug lines off (HARNESS_DEBUG_LOG turns them on to look at a run).
    setLogLevel(std::getenv("HARNESS_DEBUG_LOG") ? LogLevel::Debug : LogLevel::Info);

    Director& director = Director::getInstance();
    director.reset();
    director.setFixedStep(kFrame);
    director.setAnimationInterval(kFrame);
    GLView* view = nullptr;
    if (options.gl) view = createHeadlessView("test", options.width, options.height, true);
    // Taken before the fallback below replaces a null view, so hasGL() tells whether a GL view was
    // really made.
    _gl = view != nullptr;
    if (!view) {
        view = new HarnessView(float(options.width), float(options.height));
        view->autorelease();
    }
    _view = view;
    if (options.designWidth > 0.f && options.designHeight > 0.f)
        _view->setDesignResolutionSize(options.designWidth, options.designHeight, ResolutionPolicy::EXACT_FIT);
    director.setOpenGLView(_view.get());

    auto audio = std::make_unique<RecordingAudioBackend>();
    // The engine owns the backend after the move; this raw pointer stays usable until the
    // destructor sets the backend to null.
    _audio = audio.get();
    AudioEngine::setBackend(std::move(audio));

    // mkdtemp writes the unique name over the X's, so the template has to be a writable array.
    char tmpl[] = "/tmp/tovanelle-test-XXXXXX";
    const char* dir = ::mkdtemp(tmpl);
    _writable = std::string(dir ? dir : "/tmp") + "/";
    FileUtils& files = FileUtils::getInstance();
    files.setDefaultResourceRootPath(options.resources.empty() ? repositoryResources() : options.resources);
    files.setWritablePath(_writable);
    Settings::getInstance().setFilePath(_writable + "settings.json");
    // The same seed for each harness makes random draws repeat from run to run.
    seedRandom(12345);
}

Harness::~Harness() {
    Director& director = Director::getInstance();
    // Pictures still being written finish now; their callbacks belong to this test and are dropped.
    RenderTexture::finishPendingSaves();
    // Order matters from here: scenes and textures go while the view still exists, and the log
    // sink goes after the pool is drained, so lines logged during teardown still have a place to
    // land.
    director.reset();
    TextureCache::getInstance().removeAllTextures();
    AudioEngine::setBackend(nullptr);
    director.setOpenGLView(nullptr);
    _view.reset();
    AutoreleasePool::instance().drain();
    setLogSink(nullptr);
    setLogEcho(false);
    setLogLevel(LogLevel::Info);
    std::error_code ec;
    std::filesystem::remove_all(_writable, ec);
    FileUtils::getInstance().setWritablePath("");
    FileUtils::getInstance().setDefaultResourceRootPath("Resources/");
}

std::string Harness::repositoryResources() { return std::string(TOVANELLE_SOURCE_DIR) + "/Resources/"; }

void Harness::step(int frames) {
    for (int i = 0; i < frames; ++i) Director::getInstance().mainLoop(kFrame);
}

void Harness::advance(double seconds) {
    // The microsecond of slack absorbs rounding in the summed clock: 0.5 s stays 30 frames even if
    // the clock reads 0.4999999 after the 30th. Zero seconds steps no frame.
    const double target = now() + seconds - 1e-6;
    while (now() < target) step();
}

double Harness::now() const { return Director::getInstance().getTotalTime(); }
uint64_t Harness::frame() const { return Director::getInstance().getTotalFrames(); }

void Harness::runScene(Scene* scene) {
    Director::getInstance().runWithScene(scene);
    step();
}

Scene* Harness::runningScene() const { return Director::getInstance().getRunningScene(); }

Vec2 Harness::nodeToView(const Node* node, const Vec2& point) const {
    // A null node means the point is already in world coordinates.
    const Vec2 world = node ? node->convertToWorldSpace(point) : point;
    return _view->glToView(world);
}

void Harness::touchDown(const Node* node, const Vec2& point, int id) {
    _view->queueTouch(TouchInput::Phase::Began, id, nodeToView(node, point));
}
void Harness::touchMove(const Node* node, const Vec2& point, int id) {
    _view->queueTouch(TouchInput::Phase::Moved, id, nodeToView(node, point));
}
void Harness::touchUp(const Node* node, const Vec2& point, int id) {
    _view->queueTouch(TouchInput::Phase::Ended, id, nodeToView(node, point));
}

void Harness::tap(const Node* node, const Vec2& point, int id) {
    // A finger stays where it touched: the point on the screen is taken once, so a tap that moves,
    // hides or removes the node it landed on (a gate's close button) lifts at the same place.
    const Vec2 at = nodeToView(node, point);
    _view->queueTouch(TouchInput::Phase::Began, id, at);
    step();
    _view->queueTouch(TouchInput::Phase::Ended, id, at);
    step();
}

void Harness::drag(const Node* node, const Vec2& from, const Vec2& to, int moves, int id) {
    touchDown(node, from, id);
    step();
    for (int i = 1; i <= moves; ++i) {
        // Each point is converted with the node's transform at that moment, so a node that follows
        // the finger shifts the later points. With 4 moves from x = 0 to 100 the stops are 25, 50,
        // 75 and 100; with 0 moves the loop, and its division, is skipped.
        touchMove(node, from.lerp(to, float(i) / float(moves)), id);
        step();
    }
    touchUp(node, to, id);
    step();
}

void Harness::tapNode(const Node* target) {
    const Size s = target->getContentSize();
    tap(target, Vec2(s.width / 2.f, s.height / 2.f));
}

EventListenerTouchOneByOne* Harness::lastClaimer() const {
    return Director::getInstance().getEventDispatcher().getLastClaimer();
}

bool Harness::logged(const std::string& line) const { return countLogged(line) > 0; }

// Counts whole-line matches only; part of a line does not count.
size_t Harness::countLogged(const std::string& line) const {
    std::lock_guard<std::mutex> lock(_logMutex);
    size_t n = 0;
    for (const std::string& l : _log)
        if (l == line) ++n;
    return n;
}

// Visits a node before its children, in getChildren() order, so the find functions' front() is the
// first match in that order. `match` must not add or remove children while the walk iterates over
// them. A null root gives an empty list.
std::vector<Node*> Harness::findAll(Node* root, const std::function<bool(Node*)>& match) {
    std::vector<Node*> out;
    std::function<void(Node*)> walk = [&](Node* n) {
        if (!n) return;
        if (match(n)) out.push_back(n);
        for (Node* c : n->getChildren()) walk(c);
    };
    walk(root);
    return out;
}

Node* Harness::findByTag(Node* root, int tag) {
    auto all = findAll(root, [tag](Node* n) { return n->getTag() == tag; });
    return all.empty() ? nullptr : all.front();
}

Node* Harness::findByName(Node* root, const std::string& name) {
    auto all = findAll(root, [&](Node* n) { return n->getName() == name; });
    return all.empty() ? nullptr : all.front();
}

Sprite* Harness::findBySpriteFile(Node* root, const std::string& file) {
    auto all = findAll(root, [&](Node* n) {
        auto* s = dynamic_cast<Sprite*>(n);
        return s && s->getFileName() == file;
    });
    // The cast is sound because the filter above lets only Sprites through.
    return all.empty() ? nullptr : static_cast<Sprite*>(all.front());
}

bool Harness::readPixels(Image& out) const {
    auto* frameView = dynamic_cast<FrameView*>(_view.get());
    return frameView && frameView->readFrame(out);
}

bool Harness::screenshot(const std::string& pngPath) const {
    Image image;
    if (!readPixels(image)) return false;
    std::vector<uint8_t> bytes;
    return encodePng(image, false, bytes) && FileUtils::writeFileAtomically(pngPath, bytes.data(), bytes.size());
}

Color4B Harness::pixelAt(const Image& image, int x, int y) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return Color4B(0, 0, 0, 0);
    // Four bytes per pixel, rows packed without gaps: in an image 40 wide, x = 3, y = 2 starts at
    // byte (2 * 40 + 3) * 4 = 332.
    const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
    return Color4B(p[0], p[1], p[2], p[3]);
}

// Checks before each step, so a condition that already holds costs no frame, and once more after
// the last step, so a change made by that frame still counts.
bool Harness::stepUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        step();
        RenderTexture::waitForPendingSaves();
    }
    return done();
}

TempDir::TempDir() {
    char tmpl[] = "/tmp/tovanelle-tmp-XXXXXX";
    const char* dir = ::mkdtemp(tmpl);
    _path = std::string(dir ? dir : "/tmp") + "/";
}

TempDir::~TempDir() {
    // With an error_code, remove_all reports a file system error there instead of throwing out of
    // the destructor.
    std::error_code ec;
    std::filesystem::remove_all(_path, ec);
}

} // namespace harness
