// The drawing contract between nodes and the render device. Nodes compute their vertices in world
// (design) coordinates and queue them here; the device batches consecutive quads that share texture,
// shader and blend state, and draws them when the frame (or a render target) is flushed.
#pragma once

#include "engine/base/Types.h"

#include <cstddef>
#include <cstdint>

namespace engine {

class Texture2D;

// GL blend factors, as their GL enum values.
namespace blend {
constexpr uint32_t ZERO = 0;
constexpr uint32_t ONE = 1;
constexpr uint32_t SRC_COLOR = 0x0300;
constexpr uint32_t ONE_MINUS_SRC_COLOR = 0x0301;
constexpr uint32_t SRC_ALPHA = 0x0302;
constexpr uint32_t ONE_MINUS_SRC_ALPHA = 0x0303;
constexpr uint32_t DST_ALPHA = 0x0304;
constexpr uint32_t ONE_MINUS_DST_ALPHA = 0x0305;
constexpr uint32_t DST_COLOR = 0x0306;
constexpr uint32_t ONE_MINUS_DST_COLOR = 0x0307;
} // namespace blend

struct BlendFunc {
    uint32_t src = blend::ONE;
    uint32_t dst = blend::ONE_MINUS_SRC_ALPHA;
    bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    bool operator!=(const BlendFunc& o) const { return !(*this == o); }
    // Textures hold premultiplied alpha, so ordinary drawing is ONE, ONE_MINUS_SRC_ALPHA.
    static const BlendFunc ALPHA_PREMULTIPLIED;
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;
    static const BlendFunc ADDITIVE;
    static const BlendFunc DISABLE;
};

struct Tex2F {
    float u = 0.f, v = 0.f;
};

struct V2F_C4B_T2F {
    Vec2 position;
    Color4B color;
    Tex2F texCoords;
};

// One quad's four corners: bottom left, bottom right, top left, top right.
struct QuadVertices {
    V2F_C4B_T2F bl, br, tl, tr;
};

enum class ShaderKind : uint8_t {
    TextureColor, // texture sampled and multiplied by the vertex colour
    Color,        // vertex colour only (texture ignored)
};

class Renderer {
public:
    virtual ~Renderer() = default;

    // Queues `count` quads sharing one texture (null draws plain colour), blend and shader.
    virtual void drawQuads(Texture2D* texture, const BlendFunc& blendFunc, const QuadVertices* quads, size_t count,
                           ShaderKind shader = ShaderKind::TextureColor) = 0;

    // Clipping in world coordinates; nested rectangles intersect.
    virtual void pushScissor(const Rect& worldRect) = 0;
    virtual void popScissor() = 0;

    // Executes everything queued so far.
    virtual void flush() = 0;

    // Frame bookkeeping, called by the director around the scene's visit.
    virtual void beginFrame() {}
    virtual void endFrame() { flush(); }

    // Draw calls and quads of the last finished frame (as drawn, or as they would have been drawn).
    virtual unsigned drawCallsLastFrame() const { return 0; }
    virtual unsigned quadsLastFrame() const { return 0; }
    // The last frame was the same as the one before and was not drawn again: the frame's framebuffer
    // holds its pixels already, and there is nothing new to show.
    virtual bool lastFrameSkipped() const { return false; }

    // The GL context is gone: every GL name the renderer holds is forgotten (none is deleted), and it
    // stops being the texture and render-target device until made again.
    virtual void graphicsLost() {}
    // A new context is current: shaders and buffers made again. False (with a log line) if GL refuses.
    virtual bool recreateGraphics() { return true; }
};

// Accepts everything and draws nothing: logic tests and the headless director without a GL context.
class NullRenderer : public Renderer {
public:
    void drawQuads(Texture2D*, const BlendFunc&, const QuadVertices*, size_t count, ShaderKind) override {
        _quads += static_cast<unsigned>(count);
    }
    void pushScissor(const Rect&) override {}
    void popScissor() override {}
    void flush() override {}
    void beginFrame() override { _quads = 0; }
    void endFrame() override { _lastQuads = _quads; }
    unsigned quadsLastFrame() const override { return _lastQuads; }

private:
    unsigned _quads = 0;
    unsigned _lastQuads = 0;
};

} // namespace engine

namespace engine {
inline const BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{blend::ONE, blend::ONE_MINUS_SRC_ALPHA};
inline const BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{blend::SRC_ALPHA, blend::ONE_MINUS_SRC_ALPHA};
inline const BlendFunc BlendFunc::ADDITIVE{blend::SRC_ALPHA, blend::ONE};
inline const BlendFunc BlendFunc::DISABLE{blend::ONE, blend::ZERO};
} // namespace engine
