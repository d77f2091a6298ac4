// The GLES2 renderer: quads queued by the nodes are collected in one vertex array and drawn at flush
// time, consecutive quads with the same texture, shader and blend function in one draw call. It also
// uploads textures (TextureDevice) and owns the render-target framebuffers (RenderTargetDevice).
//
// Work it leaves out, where the pixels would come out the same:
// - a run of quads that covers what is under it (an opaque picture, every vertex at full alpha, a blend
//   function that then keeps only the source) is drawn without blending;
// - the runs before the last one holding such a quad over the whole area being drawn (the frame, or a
//   changed part of it) are not drawn at all: nothing of them could show;
// - a picture of one opaque colour under white vertices is drawn as that colour, nothing sampled;
// - a frame drawn into a framebuffer that keeps its pixels (an offscreen frame, or a window whose
//   buffer swaps preserve it) is held back until its end; when its commands (quads, textures, blend
//   functions, clipping, clear colour, viewport) are those of the frame before and no texture the frame
//   before sampled has changed since (drawn into, cleared, updated, sampled differently or deleted;
//   textures made meanwhile do not count), nothing is drawn: the framebuffer holds those pixels
//   already; when only some quads moved or changed, or sample a texture that changed, the frame is
//   drawn again only within the rectangles they cover (then and now), which gives those pixels exactly
//   as drawing the whole frame would; when it is the frame before with more quads after it (a layer put
//   over the scene), the frame before is drawn again only where its quads changed, and the new quads
//   over the whole frame.
//
// Coordinates: the frame maps the design rectangle (the director's window size) onto its viewport;
// a render target maps one world unit to one texel. Scissor rectangles are given in those world units.
// Every call needs the renderer's GL context current on the calling (main) thread.
#pragma once

#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

class GLRenderer : public Renderer, public TextureDevice, public RenderTargetDevice {
public:
    GLRenderer();
    ~GLRenderer() override;
    GLRenderer(const GLRenderer&) = delete;
    GLRenderer& operator=(const GLRenderer&) = delete;

    // Compiles the shaders and makes the buffers; false (with a log line) if GL refuses.
    bool init();
    void graphicsLost() override;
    bool recreateGraphics() override;
    // Installs this renderer as the texture and render-target device (null-safe uninstall in the
    // destructor).
    void install();
    void uninstall();

    // The frame's framebuffer, its size in pixels and the viewport inside it that shows the design
    // rectangle `designSize` (exact fit: the whole framebuffer). `keepsPixels`: what is drawn there stays
    // until drawn over (a framebuffer of our own, a window whose swaps preserve the buffer), so a frame
    // like the one before need not be drawn again.
    void setFrameTarget(uint32_t framebuffer, int width, int height, bool keepsPixels = false);
    void setFrameViewport(int x, int y, int width, int height, const Size& designSize);
    // Binds the frame's framebuffer with its viewport and projection (the start of a frame).
    void bindFrameTarget();
    void setClearColor(const Color4F& color) { _clearColor = color; }

    // ---- Renderer ----
    void drawQuads(Texture2D* texture, const BlendFunc& blendFunc, const QuadVertices* quads, size_t count,
                   ShaderKind shader = ShaderKind::TextureColor) override;
    void pushScissor(const Rect& worldRect) override;
    void popScissor() override;
    void flush() override;
    void beginFrame() override;
    void endFrame() override;
    unsigned drawCallsLastFrame() const override { return _lastDrawCalls; }
    unsigned quadsLastFrame() const override { return _lastQuads; }
    bool lastFrameSkipped() const override { return _lastFrameSkipped; }
    // Since the renderer was made (benchmarks).
    unsigned long long totalDrawCalls() const { return _totalDrawCalls; }
    unsigned long long framesDrawn() const { return _framesDrawn; }
    unsigned long long framesSkipped() const { return _framesSkipped; }
    // Frames drawn only where they differed from the one before (counted in framesDrawn too).
    unsigned long long framesDrawnInParts() const { return _framesDrawnInParts; }
    // The next frame is drawn whatever it holds (the frame's framebuffer was made anew or lost).
    void invalidateFrame() { _last.valid = false; }
    // Whether the work above is left out (on by default; the environment variable
    // TOVANELLE_DRAW_EVERYTHING=1 turns it off, for benchmarks to compare with every frame drawn in full).
    void setLeaveOutWork(bool on) { _leaveOutWork = on; }
    bool leavesOutWork() const { return _leaveOutWork; }

    // ---- TextureDevice ----
    uint32_t createTexture(int width, int height, const uint8_t* premultipliedRgba, bool aliased) override;
    void setTextureAliased(uint32_t name, bool aliased) override;
    void destroyTexture(uint32_t name) override;
    bool updateTextureRows(uint32_t name, int firstRow, int width, int rows, const uint8_t* premultipliedRgba) override;

    // ---- RenderTargetDevice ----
    uint32_t createRenderTarget(int width, int height, uint32_t& textureName) override;
    void destroyRenderTarget(uint32_t framebuffer) override;
    void beginRenderTarget(uint32_t framebuffer, int width, int height) override;
    void endRenderTarget() override;
    void clearRenderTarget(const Color4F& color) override;
    bool readRenderTargetRows(uint32_t framebuffer, int width, int height, Image& out) override;

    // Draws a texture over the whole of the currently bound framebuffer, rows from the bottom (what a
    // render target holds), without blending: presenting an offscreen frame in a window.
    void drawFullscreenTexture(uint32_t textureName);

private:
    struct Batch {
        uint32_t texture;
        BlendFunc blend;
        ShaderKind shader;
        bool opaque; // every quad covers what is under it: drawn without blending
        int scissor; // a held-back frame's clipping: index into _heldScissors, -1 for none
        uint32_t firstQuad;
        uint32_t quadCount;
        // A big picture's texels, row by row, when its blending leaves what is under transparent black
        // unchanged: a lone quad of it is drawn in parts (see drawInParts).
        std::shared_ptr<const TexelRows> rows = nullptr;
        bool white = false; // every vertex opaque white: the texture alone, without the multiply
        int textureWidth = 0, textureHeight = 0;
        bool sameState(const Batch& o) const {
            return texture == o.texture && blend == o.blend && shader == o.shader && scissor == o.scissor &&
                   white == o.white;
        }
        bool operator==(const Batch& o) const {
            return sameState(o) && opaque == o.opaque && firstQuad == o.firstQuad && quadCount == o.quadCount;
        }
    };
    // A frame's commands, kept to tell whether the next frame is the same.
    struct FrameRecord {
        bool valid = false;
        uint32_t framebuffer = 0;
        int vpX = 0, vpY = 0, vpW = 0, vpH = 0;
        float worldW = 0.f, worldH = 0.f;
        Color4F clearColor;
        std::vector<QuadVertices> quads;
        std::vector<Batch> batches;
        std::vector<Rect> scissors;
    };
    // Where drawing goes: a framebuffer, its viewport and the world-to-clip mapping.
    struct Target {
        uint32_t framebuffer = 0;
        bool keepsPixels = false;
        int vpX = 0, vpY = 0, vpW = 1, vpH = 1;
        float worldW = 1.f, worldH = 1.f; // world units across the viewport
        std::vector<Rect> scissors;       // in pixels of the framebuffer, already intersected
    };

    void applyTarget(const Target& target);
    void applyScissor();
    void applyScissorRect(const Rect* pixels);
    void setBlending(bool on);
    // Draws the queued batches (the held-back frame's with their own clipping).
    void drawBatches(bool held);
    // Runs of the uploaded quads, everywhere (`held`: each with its own clipping) or only within `areas`
    // (each area cleared first).
    void drawRuns(const std::vector<Batch>& runs, bool held, size_t from = 0);
    void drawRunsWithin(const std::vector<Batch>& runs, const std::vector<Rect>& areas);
    // The last of `runs` that paints every pixel of `area` (pixels of the current target) whatever is
    // under it: drawn without blending, with one axis-aligned quad reaching over the whole area, not
    // clipped within it. The runs before it cannot show there. runs.size() when there is none.
    size_t lastCoveringRun(const std::vector<Batch>& runs, const Rect& area, bool held) const;
    // Where the current target's runs can land: its viewport, within the clipping in force unless the
    // runs are a held-back frame's (each with its own clipping).
    Rect drawableArea(bool held) const;
    // Issues a held-back frame (its clear and everything queued so far); the rest of it is drawn as it
    // comes.
    void releaseHeldFrame();
    bool sameSetupAsLastFrame() const;
    // The same framebuffer, viewport, mapping and clear colour as the frame before.
    bool sameTargetAsLastFrame() const;
    // The held-back frame is the frame before's runs with quads after them, and no texture that frame
    // drew has changed since; `areas`: where the frame before's quads changed (pixels of the frame).
    bool extendsLastFrame(std::vector<Rect>& areas) const;
    // The held-back frame's runs split at a quad: those before it, those from it on.
    void splitBatchesAt(uint32_t firstQuad, std::vector<Batch>& before, std::vector<Batch>& after) const;
    // A texture's pixels or sampling changed (one made since the frame before is not in it).
    void textureChanged(uint32_t name);
    bool sameAsLastFrame() const;
    // Where the held-back frame differs from the frame before (false: everywhere, or it cannot tell).
    bool findChangedArea(std::vector<Rect>& areas) const;
    Rect quadPixels(const QuadVertices& quad) const;
    void uploadQuads();
    void drawBatch(const Batch& batch);
    // A lone axis-aligned quad of a big picture, in bands of the framebuffer's rows: within each band
    // only the columns its texels reach, the part every sample of which is opaque without blending.
    // The pixels come out as the whole quad's would (the others would blend transparent black over what
    // is there, the opaque part's blending keeps only the picture). False when it does not apply.
    bool drawInParts(const Batch& batch);
    // The held-back frame, only within `areas` (pixels of the frame).
    void drawHeldFrameWithin(const std::vector<Rect>& areas);
    // Whether `texture` (a GL name) changed since the frame before: its pixels or sampling, or it went.
    bool changedSinceLastFrame(uint32_t texture) const;
    bool lastFrameSampledAChangedTexture() const;
    // A render target's texture is drawn into (or cleared).
    void targetDrawnInto(uint32_t framebuffer);
    void growIndexBuffer(size_t quads);
    Rect worldToPixels(const Rect& world) const;

    uint32_t _programs[3] = {0, 0, 0}; // texture times colour, colour, texture alone
    int _projLocation[3] = {-1, -1, -1};
    int _samplerLocation = -1;
    uint32_t _vertexBuffer = 0;
    uint32_t _indexBuffer = 0;
    size_t _indexCapacityQuads = 0;
    uint32_t _fullscreenBuffer = 0;

    std::vector<QuadVertices> _quads;
    std::vector<Batch> _batches;

    Target _frame;
    std::vector<Target> _targets; // render targets begun and not yet ended
    Target& current() { return _targets.empty() ? _frame : _targets.back(); }
    const Target& current() const { return _targets.empty() ? _frame : _targets.back(); }

    Color4F _clearColor{0.f, 0.f, 0.f, 1.f};
    // GL state as last set, to skip redundant calls.
    int _boundProgram = -1;
    uint32_t _boundTexture = 0xffffffffu;
    BlendFunc _boundBlend{0xffffffffu, 0xffffffffu};

    bool _blending = true;
    // The clipping last applied (in pixels), for the parts of a quad drawn within it.
    bool _scissorOn = false;
    int _scissorBox[4] = {0, 0, 0, 0};

    // The frame held back (see the header comment) and the last one drawn.
    bool _leaveOutWork = true;
    bool _holding = false;
    std::vector<Rect> _heldScissors;    // in pixels of the frame
    std::vector<int> _heldScissorStack; // indices into _heldScissors of the pushed rectangles
    FrameRecord _last;
    std::vector<uint32_t> _texturesMade;    // since the frame before
    std::vector<uint32_t> _texturesChanged; // since the frame before: pixels or sampling changed, or gone
    std::unordered_map<uint32_t, uint32_t> _targetTextures; // render targets' framebuffers to their textures
    bool _lastFrameSkipped = false;
    unsigned long long _framesDrawn = 0, _framesSkipped = 0, _framesDrawnInParts = 0;

    unsigned _drawCalls = 0, _quadCount = 0;
    unsigned _lastDrawCalls = 0, _lastQuads = 0;
    unsigned long long _totalDrawCalls = 0;
    bool _installed = false;
    bool _installedWhenLost = false;
};

} // namespace engine
