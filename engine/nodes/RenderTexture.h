// Render-to-texture: begin, visit nodes, end into an offscreen texture; a sprite shows the result
// (flipped vertically, since GL rows run bottom up). Saving reads the pixels back on the main thread
// in the next frame, before its drawing (after it, for a target still being drawn into), turns them
// into a picture and encodes PNG or JPEG on a worker thread, writes the file under a temporary
// name and renames it into the writable directory; the callback then runs on the main thread with
// whether the file is complete. A failed write is reported as failed and leaves no file behind.
//
// Drawing happens at once: end() has executed everything drawn since begin(), so a sprite made from
// the texture right after end() shows it. One world unit is one texel, the origin the target's bottom
// left corner. Without a GL context the target holds a transparent picture of its size.
//
// A target's picture outlives the GL context: a copy is read back while the context lives (at the end
// of the frame it was drawn in, or, for a target drawn frame after frame, once the drawing pauses), and
// a new context gets a new framebuffer holding that copy, behind the same texture.
#pragma once

#include "engine/base/Types.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Image.h"

#include <functional>
#include <string>

namespace engine {

class RenderTexture : public Node {
public:
    enum class Format { PNG, JPEG };
    using SaveCallback = std::function<void(RenderTexture* target, const std::string& fullPath, bool ok)>;

    static RenderTexture* create(int width, int height);
    ~RenderTexture() override;

    // Everything visited between begin() and end() is drawn into the texture (cleared first by
    // beginWithClear).
    void begin();
    void beginWithClear(float r, float g, float b, float a);
    void end();
    void clear(float r, float g, float b, float a);
    bool isDrawing() const { return _drawing; }

    // Visits `node` into the target (between begin and end): with `parentTransform` applied above the
    // node's own transform, so by default the node lands at its position in its parent's space.
    void drawNode(Node* node, const AffineTransform& parentTransform = AffineTransform::IDENTITY);
    // The renderer nodes draw with: the view's, or one that draws nothing when there is no GL.
    static Renderer& renderer();

    // The sprite that shows the texture, flipped vertically so it appears upright.
    Sprite* getSprite() const { return _sprite.get(); }
    Texture2D* getTexture() const;

    // `fileName` is relative to the writable directory. Returns false if the request was refused at
    // once (the callback is then not called).
    bool saveToFile(const std::string& fileName, Format format, bool withAlpha, const SaveCallback& callback);
    // Same, with the format taken from the name's extension (".jpg"/".jpeg": JPEG, else PNG with alpha).
    bool saveToFile(const std::string& fileName, const SaveCallback& callback = nullptr);

    // The pixels now in the texture (RGBA, straight alpha, rows from the top), read back at once.
    bool readPixels(Image& out);

    int getPixelsWide() const { return _width; }
    int getPixelsHigh() const { return _height; }

    void draw(Renderer& renderer, const AffineTransform& transform) override;

    // Blocks until every file being encoded or written is complete (their callbacks are then queued
    // for the main thread's next frame).
    static void waitForPendingSaves();
    // Waits like waitForPendingSaves and drops the callbacks not yet delivered (between tests, at exit).
    static void finishPendingSaves();

    static constexpr int kJpegQuality = 90;

    // ---- the GL context's loss ----
    // Reads back the targets drawn into since their last copy: those drawn this frame only (or not at
    // all this frame), and those drawn frame after frame for kKeepAfterFrames frames (the director
    // calls it after each frame's drawing).
    static void keepSettledContents(uint64_t frame);
    // Reads back every target drawn into since its last copy (the app is going to the background).
    static void keepAllContents();
    // The context went: every target forgets its framebuffer and texture names.
    static void forgetTargets();
    // A new context: every target gets a framebuffer again, holding its last copy.
    static void remakeTargets();
    // The copy a new context would restore is out of date (drawn into since).
    bool hasUnkeptDrawing() const { return _dirty; }
    static constexpr uint64_t kKeepAfterFrames = 30;
    // The render targets alive and the bytes of their copies for a new context (the memory report).
    static size_t liveTargetCount();
    static size_t keptCopyBytes();

protected:
    RenderTexture() = default;
    bool initWithSize(int width, int height);
    struct PendingSave;
    struct SaveHold;
    // Saves that have read the picture and hold the target until their completion.
    unsigned _savesRead = 0;
    bool _released = false; // its storage let go, read by saves that alone held it
    bool heldOnlyBySaves() const;
    static void readBackAndSave(PendingSave& save);

    int _width = 0;
    int _height = 0;
    RefPtr<Sprite> _sprite;
    void drawnInto();
    void keepContent();

    uint32_t _framebuffer = 0;
    bool _drawing = false;
    // The copy for a new context: premultiplied rows from the bottom, as the framebuffer holds them.
    Image _kept;
    bool _dirty = false;      // drawn into since the copy
    uint64_t _dirtySince = 0; // the frame of the first drawing since the copy
    uint64_t _lastDrawn = 0;  // the frames of the last two drawings (0: none)
    uint64_t _drawnBefore = 0;
};

} // namespace engine
