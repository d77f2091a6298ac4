// The headless test harness: a director on a fixed 1/60 s clock, a view of a chosen window size, the
// recording audio backend, log capture, touches injected in a node's (layer's) coordinates that go the
// way a real touch does (view -> GL -> node), and node lookups.
#pragma once

#include "engine/Engine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "Prerequisites.h"

#include <mutex>
#include <string>
#include <vector>

namespace harness {

using namespace engine;

// What a drawing test needs from the machine, as a missing prerequisite names it.
inline constexpr const char* kGLContext = ::prerequisites::kGLContext;

struct Options {
    int width = 768; // view pixels
    int height = 1024;
    // Design resolution; 0 keeps the frame size.
    float designWidth = 768.f;
    float designHeight = 1024.f;
    std::string resources; // packaged resources root; empty: the repository's Resources/
    bool gl = false;       // draw with a real GL context (headless EGL); false: logic only
};

// Ends the current test when the harness could not get the GL context it asked for: a skip on a
// developer's machine, a failure in CI (see Prerequisites.h).
#define HARNESS_REQUIRE_GL(h) REQUIRE_PREREQUISITE((h).hasGL(), ::harness::kGLContext)

class Harness {
public:
    explicit Harness(const Options& options = Options());
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    static constexpr float kFrame = 1.0f / 60.0f;

    RecordingAudioBackend& audio() { return *_audio; }
    GLView& view() { return *_view; }
    const std::string& writableDir() const { return _writable; }

    // Frames of exactly 1/60 s.
    void step(int frames = 1);
    // Steps whole frames until at least `seconds` more have passed.
    void advance(double seconds);
    double now() const;
    uint64_t frame() const;

    // Runs `scene` as the first scene and steps one frame so it is running.
    void runScene(Scene* scene);
    Scene* runningScene() const;

    // Touches at a point in `node`'s coordinates; queued and dispatched at the start of the next frame.
    void touchDown(const Node* node, const Vec2& point, int id = 0);
    void touchMove(const Node* node, const Vec2& point, int id = 0);
    void touchUp(const Node* node, const Vec2& point, int id = 0);
    // Down, one frame, up, one frame.
    void tap(const Node* node, const Vec2& point, int id = 0);
    // Down at `from`, `moves` moves on the way, up at `to`; one frame between events.
    void drag(const Node* node, const Vec2& from, const Vec2& to, int moves = 10, int id = 0);
    // Taps the centre of `target` (in its parent's space).
    void tapNode(const Node* target);
    Vec2 nodeToView(const Node* node, const Vec2& point) const;

    // The listener that claimed the last touch that began.
    EventListenerTouchOneByOne* lastClaimer() const;

    // Captured log lines since the harness started (or the last clearLog).
    const std::vector<std::string>& logLines() const { return _log; }
    bool logged(const std::string& line) const;
    size_t countLogged(const std::string& line) const;
    void clearLog() { _log.clear(); }

    // Depth-first searches below `root` (root included).
    static Node* findByTag(Node* root, int tag);
    static Node* findByName(Node* root, const std::string& name);
    static Sprite* findBySpriteFile(Node* root, const std::string& file);
    // The same under a scene's read-only view of a node: found read-only.
    static const Sprite* findBySpriteFile(const Node* root, const std::string& file) {
        return findBySpriteFile(const_cast<Node*>(root), file);
    }
    static std::vector<Node*> findAll(Node* root, const std::function<bool(Node*)>& match);

    // The repository's Resources/ folder.
    static std::string repositoryResources();

    // ---- drawing (Options.gl) ----
    // Whether frames are really drawn (false when GL was not asked for or could not be had).
    bool hasGL() const { return _gl; }
    // The last frame drawn: RGBA rows from the top, the window's size in pixels.
    bool readPixels(Image& out) const;
    // The last frame as a PNG file.
    bool screenshot(const std::string& pngPath) const;
    // A pixel of an image, x from the left and y from the top (view pixels).
    static Color4B pixelAt(const Image& image, int x, int y);
    // Steps frames until `done` holds or `maxFrames` went by, letting picture saves finish on their
    // worker between frames. True if `done` held.
    bool stepUntil(const std::function<bool()>& done, int maxFrames = 120);

private:
    Options _options;
    RefPtr<GLView> _view;
    RecordingAudioBackend* _audio = nullptr;
    std::string _writable;
    std::vector<std::string> _log;
    mutable std::mutex _logMutex; // picture saves may log from their worker thread
    bool _gl = false;
};

// A temporary folder removed (with its contents) when the object dies.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return _path; } // ends with "/"

private:
    std::string _path;
};

} // namespace harness
