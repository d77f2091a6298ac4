/*
 * Collects textured and coloured quads into runs of equal state and draws them through GLES2. When
 * the frame's target keeps its pixels, beginFrame only starts a queue; endFrame compares it with
 * the record of the frame before and then skips it, redraws the changed rectangles, adds the new
 * quads on top or draws it all. Work that needs the drawing done at once calls flush, which gives
 * up the comparison for that frame. Texture and target calls note whose pixels changed, since
 * equal quads alone do not prove equal pictures. Cached bindings must mirror the GL context, so
 * init comes first and graphicsLost resets them.
 */
#include "engine/render/GLRenderer.h"

#include "engine/base/Log.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace engine {
namespace {

// The device that getRenderTargetDevice hands out, not owned here. install points it at a renderer
// and uninstall, which the destructor also runs, clears it again, so it does not outlive that
// renderer.
RenderTargetDevice* g_targetDevice = nullptr;

// Quads per draw call at most: 16-bit indices address 65536 vertices.
constexpr size_t kMaxQuadsPerFlush = 16384;

// u_projection packs a scale in xy and an offset in zw, which is all a flat, unrotated view needs.
// drawBatch fills it from the target's world size, drawFullscreenTexture from a unit square.
const char* kVertexShader = R"(
attribute vec2 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform vec4 u_projection;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    gl_Position = vec4(a_position * u_projection.xy + u_projection.zw, 0.0, 1.0);
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

// Texture coordinates need the high precision where the GPU has it: medium precision may resolve
// only about 1/1024 near 1.0, which is two whole texels on a picture 2048 wide.
const char* kTextureFragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D u_texture;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

// The same, for quads whose vertices are all opaque white: multiplying by one changes nothing, and the
// software rasteriser saves the work.
const char* kPlainTextureFragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D u_texture;
varying vec2 v_texCoord;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord);
}
)";

// Reads no texture and no texture coordinates, so a run drawn with it leaves the bound texture
// alone. Medium precision is enough for colours that end up with 8 bits per channel.
const char* kColorFragmentShader = R"(
precision mediump float;
varying vec4 v_color;
void main() {
    gl_FragColor = v_color;
}
)";

// Returns 0 on failure, after logging the driver's message and deleting the shader, so the caller
// has nothing to release for that one.
GLuint compileShader(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char info[512] = {0};
        glGetShaderInfoLog(shader, sizeof(info) - 1, nullptr, info);
        log("shader does not compile: %s", info);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Returns 0 when either shader or the link fails, with whatever was created until then deleted.
// init treats a 0 as the renderer not starting.
GLuint linkProgram(const char* vertexSource, const char* fragmentSource) {
    GLuint vs = compileShader(GL_VERTEX_SHADER, vertexSource);
    GLuint fs = compileShader(GL_FRAGMENT_SHADER, fragmentSource);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // The locations are fixed before the link because a binding made later has no effect until the
    // next link. All programs share 0, 1 and 2, so setVertexLayout serves each of them without
    // asking for locations.
    glBindAttribLocation(program, 0, "a_position");
    glBindAttribLocation(program, 1, "a_color");
    glBindAttribLocation(program, 2, "a_texCoord");
    glLinkProgram(program);
    // The program still holds both shaders, so this only marks them: they go when the program is
    // deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char info[512] = {0};
        glGetProgramInfoLog(program, sizeof(info) - 1, nullptr, info);
        log("shader program does not link: %s", info);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// The pointers are offsets into whichever buffer is bound to GL_ARRAY_BUFFER at the time of the
// call, so the vertex buffer must be bound first. Colour bytes are normalised, 255 arriving in the
// shader as 1.0.
void setVertexLayout() {
    const GLsizei stride = sizeof(V2F_C4B_T2F);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(V2F_C4B_T2F, position)));
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(V2F_C4B_T2F, color)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(V2F_C4B_T2F, texCoords)));
}

// Exact on purpose of the comparison: any difference counts as a change, and a NaN equals nothing,
// so a clip with NaN in it makes the frame count as changed.
bool sameRect(const Rect& a, const Rect& b) {
    return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width &&
           a.size.height == b.size.height;
}

// Blend functions under which a source of full alpha replaces what is under it.
bool keepsOnlyOpaqueSource(const BlendFunc& f) {
    return f.dst == blend::ONE_MINUS_SRC_ALPHA && (f.src == blend::ONE || f.src == blend::SRC_ALPHA);
}

// Blending transparent black leaves the framebuffer as it is.
bool leavesClearUnchanged(const BlendFunc& f) { return f.dst == blend::ONE_MINUS_SRC_ALPHA || f.dst == blend::ONE; }

bool everyVertexWhite(const QuadVertices* quads, size_t count) {
    // The AND of the four channels is 255 only when each of them is 255; a single 254 clears a
    // bit.
    auto white = [](const Color4B& c) { return (c.r & c.g & c.b & c.a) == 255; };
    for (size_t i = 0; i < count; ++i) {
        const QuadVertices& q = quads[i];
        if (!white(q.bl.color) || !white(q.br.color) || !white(q.tl.color) || !white(q.tr.color)) return false;
    }
    return true;
}

// Looks only at the vertices. Between corners of alpha 255 the interpolated alpha is 255 too, but
// whether the texture is opaque is for the caller to check.
bool everyVertexOpaque(const QuadVertices* quads, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const QuadVertices& q = quads[i];
        if ((q.bl.color.a & q.br.color.a & q.tl.color.a & q.tr.color.a) != 255) return false;
    }
    return true;
}

Rect intersect(const Rect& a, const Rect& b);

// The part of a frame that changed, as a few rectangles of pixels. Rectangles that touch or nearly touch
// are joined; past kMaxRects the two whose union adds the least are joined.
class ChangedArea {
public:
    // Each rectangle costs drawRunsWithin a scissor, a clear and a walk over the runs, so their
    // number is bounded.
    static constexpr size_t kMaxRects = 4;
    explicit ChangedArea(const Rect& viewport) : _viewport(viewport) {}

    // Takes a rectangle in framebuffer pixels and clips it to the viewport; one that lies outside
    // adds nothing. Once the area counts as the whole frame it stays so and later calls return at
    // once.
    void add(Rect r) {
        if (_whole) return;
        // A corner that is infinite or NaN cannot be bounded, so the only sound answer is that
        // anything may have changed.
        if (!std::isfinite(r.origin.x) || !std::isfinite(r.origin.y) || !std::isfinite(r.size.width) ||
            !std::isfinite(r.size.height)) {
            _whole = true;
            return;
        }
        r = intersect(r, _viewport);
        if (r.size.width <= 0.f || r.size.height <= 0.f) return;
        // Each union makes r larger, so it may now reach a rectangle it missed before. The search
        // starts again after every join and ends when a full pass finds no neighbour.
        for (bool joined = true; joined;) {
            joined = false;
            for (size_t i = 0; i < _rects.size(); ++i)
                if (near(_rects[i], r)) {
                    r = unite(_rects[i], r);
                    _rects.erase(_rects.begin() + static_cast<long>(i));
                    joined = true;
                    break;
                }
        }
        _rects.push_back(r);
        if (_rects.size() > kMaxRects) joinCheapestPair();
        // Joined rectangles may overlap others and are then counted twice, which only makes the
        // whole frame more likely. On a 1000 x 1000 viewport the limit is 600000 pixels.
        float total = 0.f;
        for (const Rect& e : _rects) total += e.size.width * e.size.height;
        // Most of the frame: drawing it whole costs no more.
        if (total > 0.6f * _viewport.size.width * _viewport.size.height) _whole = true;
    }
    bool whole() const { return _whole; }
    const std::vector<Rect>& rects() const { return _rects; }

private:
    static Rect unite(const Rect& a, const Rect& b) {
        const float x0 = std::min(a.getMinX(), b.getMinX()), y0 = std::min(a.getMinY(), b.getMinY());
        const float x1 = std::max(a.getMaxX(), b.getMaxX()), y1 = std::max(a.getMaxY(), b.getMaxY());
        return Rect(x0, y0, x1 - x0, y1 - y0);
    }
    // True when the gap is at most kGap on both axes. A rectangle ending at x = 100 is near one
    // that begins at 116, but not near one that begins at 117.
    static bool near(const Rect& a, const Rect& b) {
        constexpr float kGap = 16.f; // pixels; a thin strip between two rectangles is not worth a pass
        return a.getMinX() <= b.getMaxX() + kGap && b.getMinX() <= a.getMaxX() + kGap &&
               a.getMinY() <= b.getMaxY() + kGap && b.getMinY() <= a.getMaxY() + kGap;
    }
    static float area(const Rect& r) { return r.size.width * r.size.height; }
    // Needs at least two rectangles. The cost of a pair is the area its union adds: two 10 x 10
    // squares at x = 0 and x = 100 have a union of 110 x 10, so joining them adds 1100 - 200 = 900
    // pixels.
    void joinCheapestPair() {
        size_t bi = 0, bj = 1;
        float best = -1.f;
        for (size_t i = 0; i < _rects.size(); ++i)
            for (size_t j = i + 1; j < _rects.size(); ++j) {
                const float added = area(unite(_rects[i], _rects[j])) - area(_rects[i]) - area(_rects[j]);
                if (best < 0.f || added < best) best = added, bi = i, bj = j;
            }
        _rects[bi] = unite(_rects[bi], _rects[bj]);
        // bj is greater than bi, so erasing it does not move the union just stored at bi.
        _rects.erase(_rects.begin() + static_cast<long>(bj));
    }

    Rect _viewport;
    std::vector<Rect> _rects;
    bool _whole = false;
};

// The size is never negative: for spans 0 to 10 and 20 to 30 the result starts at 20 with width
// max(0, 10 - 20) = 0. Callers test for a size of zero to see that nothing is left.
Rect intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.getMinX(), b.getMinX());
    const float y0 = std::max(a.getMinY(), b.getMinY());
    const float x1 = std::min(a.getMaxX(), b.getMaxX());
    const float y1 = std::min(a.getMaxY(), b.getMaxY());
    return Rect(x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0));
}

} // namespace

void setRenderTargetDevice(RenderTargetDevice* device) { g_targetDevice = device; }
RenderTargetDevice* getRenderTargetDevice() { return g_targetDevice; }

// Divides each colour by its alpha, rounding to nearest through the added a / 2: 64 at alpha 128
// gives (16320 + 64) / 128 = 128. Alpha 0 cannot be divided by and 255 changes nothing, so both
// are skipped. A colour above its alpha is capped at 255.
void unpremultiplyAlpha(Image& image) {
    uint8_t* p = image.rgba.data();
    const size_t n = image.rgba.size() / 4;
    for (size_t i = 0; i < n; ++i, p += 4) {
        const unsigned a = p[3];
        if (a == 0 || a == 255) continue;
        for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(std::min(255u, (p[c] * 255u + a / 2) / a));
    }
}

// Swaps rows from both ends towards the middle, so with an odd height the middle row stays where
// it is: at height 5 only 0 with 4 and 1 with 3 change places. The image must hold width x height
// x 4 bytes.
void flipRows(Image& image) {
    const size_t row = static_cast<size_t>(image.width) * 4;
    std::vector<uint8_t> tmp(row);
    for (int y = 0; y < image.height / 2; ++y) {
        uint8_t* top = image.rgba.data() + row * y;
        uint8_t* bottom = image.rgba.data() + row * (image.height - 1 - y);
        std::memcpy(tmp.data(), top, row);
        std::memcpy(top, bottom, row);
        std::memcpy(bottom, tmp.data(), row);
    }
}

// Turns what glReadPixels gives, bottom row first and premultiplied, into rows from the top with
// straight alpha. Apply it once per read: a second pass would turn the picture over again and
// brighten its translucent pixels.
void finishReadBack(Image& image) {
    flipRows(image);
    unpremultiplyAlpha(image);
}

bool RenderTargetDevice::readRenderTargetPixels(uint32_t framebuffer, int width, int height, Image& out) {
    if (!readRenderTargetRows(framebuffer, width, height, out)) return false;
    finishReadBack(out);
    return true;
}

GLRenderer::GLRenderer() = default;

// The GL context must be current unless graphicsLost has run, which leaves all these names 0 so
// that nothing is deleted. uninstall comes first so that the global devices no longer point at
// this object.
GLRenderer::~GLRenderer() {
    uninstall();
    for (GLuint p : _programs)
        if (p) glDeleteProgram(p);
    if (_vertexBuffer) glDeleteBuffers(1, &_vertexBuffer);
    if (_indexBuffer) glDeleteBuffers(1, &_indexBuffer);
    if (_fullscreenBuffer) glDeleteBuffers(1, &_fullscreenBuffer);
}

// Builds all GL objects and sets the state that the drawing code takes for granted.
// recreateGraphics runs it again on a new context, after graphicsLost has zeroed the names. False
// when a program fails or GL reports an error.
bool GLRenderer::init() {
    // Exactly "1" turns off the held frames, the cover search and the cheaper ways to draw a quad,
    // so that all quads go out as they were queued. Any other value is ignored.
    if (const char* all = std::getenv("TOVANELLE_DRAW_EVERYTHING"); all && std::strcmp(all, "1") == 0)
        _leaveOutWork = false;
    _programs[0] = linkProgram(kVertexShader, kTextureFragmentShader);
    _programs[1] = linkProgram(kVertexShader, kColorFragmentShader);
    _programs[2] = linkProgram(kVertexShader, kPlainTextureFragmentShader);
    if (!_programs[0] || !_programs[1] || !_programs[2]) return false;
    for (int i = 0; i < 3; ++i) _projLocation[i] = glGetUniformLocation(_programs[i], "u_projection");
    _samplerLocation = glGetUniformLocation(_programs[0], "u_texture");
    // glUniform1i writes to the program in use, so each sampler is set while its own program is
    // current. Program 0 comes last to agree with _boundProgram below.
    glUseProgram(_programs[2]);
    glUniform1i(glGetUniformLocation(_programs[2], "u_texture"), 0);
    glUseProgram(_programs[0]);
    glUniform1i(_samplerLocation, 0);
    _boundProgram = 0;
    glGenBuffers(1, &_vertexBuffer);
    glGenBuffers(1, &_indexBuffer);
    glGenBuffers(1, &_fullscreenBuffer);
    // Fills the index buffer just generated. On a new context this works only because graphicsLost
    // set the capacity to 0; otherwise growIndexBuffer would return early and leave the new buffer
    // empty.
    growIndexBuffer(1024);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    _blending = true;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    _quads.reserve(1024);
    return glGetError() == GL_NO_ERROR;
}

void GLRenderer::graphicsLost() {
    // Everything named here belonged to the context that went: forgotten, never deleted.
    _installedWhenLost = _installedWhenLost || _installed;
    // This clears _installed, which is why it is saved just before. The saved flag is only ever
    // added to here, so losing the context twice before recreateGraphics still remembers that the
    // renderer was installed.
    uninstall();
    for (int i = 0; i < 3; ++i) {
        _programs[i] = 0;
        _projLocation[i] = -1;
    }
    _samplerLocation = -1;
    _vertexBuffer = _indexBuffer = _fullscreenBuffer = 0;
    _indexCapacityQuads = 0;
    _quads.clear();
    _batches.clear();
    _targets.clear();
    _frame.framebuffer = 0;
    // Values that no real program, texture or blend function has, so the first run drawn in the
    // new context sets all three.
    _boundProgram = -1;
    _boundTexture = 0xffffffffu;
    _boundBlend = BlendFunc{0xffffffffu, 0xffffffffu};
    _scissorOn = false;
    _holding = false;
    _heldScissors.clear();
    _heldScissorStack.clear();
    // The framebuffer that held the frame before is gone too; an empty record keeps the next frame
    // from being taken for a repeat.
    _last = FrameRecord();
    _texturesMade.clear();
    _texturesChanged.clear();
    _targetTextures.clear();
    _lastFrameSkipped = false;
}

// When init fails, _installedWhenLost is kept, so a later attempt that succeeds still installs the
// renderer.
bool GLRenderer::recreateGraphics() {
    if (!init()) {
        log("the renderer cannot start in the new GL context");
        return false;
    }
    if (_installedWhenLost) install();
    _installedWhenLost = false;
    return true;
}

void GLRenderer::install() {
    setTextureDevice(this);
    setRenderTargetDevice(this);
    _installed = true;
}

// Clears a global only while it still points here, so a renderer installed after this one keeps
// its place.
void GLRenderer::uninstall() {
    if (!_installed) return;
    if (getTextureDevice() == this) setTextureDevice(nullptr);
    if (getRenderTargetDevice() == this) setRenderTargetDevice(nullptr);
    _installed = false;
}

// The indices depend only on a quad's position in the buffer, so they are built once and rebuilt
// only to grow. Growth at least doubles: from 1024, a request for 1500 gives 2048.
void GLRenderer::growIndexBuffer(size_t quads) {
    if (quads <= _indexCapacityQuads) return;
    size_t capacity = std::max<size_t>(_indexCapacityQuads * 2, quads);
    // 16384 quads have 65536 corners, the last numbered 65535, which is the largest value a
    // GLushort holds. drawQuads flushes at that count, so no request goes beyond it.
    capacity = std::min(capacity, kMaxQuadsPerFlush);
    std::vector<GLushort> indices(capacity * 6);
    for (size_t i = 0; i < capacity; ++i) {
        // Corners are bl, br, tl, tr: two triangles bl-br-tl and br-tr-tl.
        const GLushort base = static_cast<GLushort>(i * 4);
        GLushort* q = &indices[i * 6];
        q[0] = base;
        q[1] = static_cast<GLushort>(base + 1);
        q[2] = static_cast<GLushort>(base + 2);
        q[3] = static_cast<GLushort>(base + 1);
        q[4] = static_cast<GLushort>(base + 3);
        q[5] = static_cast<GLushort>(base + 2);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLushort)), indices.data(),
                 GL_STATIC_DRAW);
    _indexCapacityQuads = capacity;
}

// ---- targets ----

void GLRenderer::setFrameTarget(uint32_t framebuffer, int width, int height, bool keepsPixels) {
    // Only records the target; GL hears of it in bindFrameTarget. The viewport starts as the whole
    // framebuffer and the world size is left as it was, so setFrameViewport has to follow to match
    // the two.
    _frame.framebuffer = framebuffer;
    _frame.keepsPixels = keepsPixels;
    _frame.vpX = 0;
    _frame.vpY = 0;
    _frame.vpW = std::max(1, width);
    _frame.vpH = std::max(1, height);
}

// Sizes fall back to at least 1 pixel, and an empty design size to the viewport's own, because the
// projection and the pixel conversions divide by the world size.
void GLRenderer::setFrameViewport(int x, int y, int width, int height, const Size& designSize) {
    _frame.vpX = x;
    _frame.vpY = y;
    _frame.vpW = std::max(1, width);
    _frame.vpH = std::max(1, height);
    _frame.worldW = designSize.width > 0.f ? designSize.width : float(_frame.vpW);
    _frame.worldH = designSize.height > 0.f ? designSize.height : float(_frame.vpH);
}

// The clip comes from current() and not from the argument, so the target stack must already be
// changed when this is called.
void GLRenderer::applyTarget(const Target& target) {
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glViewport(target.vpX, target.vpY, target.vpW, target.vpH);
    applyScissor();
}

void GLRenderer::applyScissor() {
    const Target& t = current();
    applyScissorRect(t.scissors.empty() ? nullptr : &t.scissors.back());
}

// Null turns clipping off. The edges are rounded, not the size, so neighbouring clips meet without
// a gap: x = 10.4 with width 5.4 has edges 10.4 and 15.8, giving 10 to 16. The box is remembered
// because drawInParts must narrow it and put it back.
void GLRenderer::applyScissorRect(const Rect* pixels) {
    if (!pixels) {
        glDisable(GL_SCISSOR_TEST);
        _scissorOn = false;
        return;
    }
    const Rect& r = *pixels;
    const int x0 = static_cast<int>(std::lround(r.getMinX()));
    const int y0 = static_cast<int>(std::lround(r.getMinY()));
    const int x1 = static_cast<int>(std::lround(r.getMaxX()));
    const int y1 = static_cast<int>(std::lround(r.getMaxY()));
    glEnable(GL_SCISSOR_TEST);
    glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    _scissorOn = true;
    _scissorBox[0] = x0, _scissorBox[1] = y0, _scissorBox[2] = std::max(0, x1 - x0),
    _scissorBox[3] = std::max(0, y1 - y0);
}

// The flush comes first, while the old target is still bound, so quads queued for it land there.
// Render targets and clips left open are then dropped.
void GLRenderer::bindFrameTarget() {
    flush();
    _targets.clear();
    _frame.scissors.clear();
    applyTarget(_frame);
}

// Scales by viewport over world size and adds the viewport's origin. With a viewport 384 pixels
// wide at x = 100 and a world 768 wide, world x = 200 becomes 100 + 200 * 0.5 = 200.
Rect GLRenderer::worldToPixels(const Rect& world) const {
    const Target& t = current();
    const float sx = float(t.vpW) / t.worldW;
    const float sy = float(t.vpH) / t.worldH;
    return Rect(float(t.vpX) + world.getMinX() * sx, float(t.vpY) + world.getMinY() * sy, world.size.width * sx,
                world.size.height * sy);
}

// When nothing is held, quads already queued belong under the old clip and must be drawn before it
// changes. The new clip is cut to the one around it, so a nested clip cannot show more than its
// parent.
void GLRenderer::pushScissor(const Rect& worldRect) {
    if (!_holding) flush();
    Target& t = current();
    Rect px = worldToPixels(worldRect);
    if (!t.scissors.empty()) px = intersect(px, t.scissors.back());
    t.scissors.push_back(px);
    if (_holding) {
        // The quads queued from here on carry the rectangle; nothing is drawn yet.
        _heldScissors.push_back(px);
        // The stack holds indices into a list that only grows during the frame. Push A, push B,
        // pop, push C gives indices 0, 1 and 2; after the pop, quads carry 0 again and so are
        // clipped by A.
        _heldScissorStack.push_back(static_cast<int>(_heldScissors.size()) - 1);
        return;
    }
    applyScissor();
}

void GLRenderer::popScissor() {
    if (!_holding) flush();
    Target& t = current();
    if (!t.scissors.empty()) t.scissors.pop_back();
    if (_holding) {
        // Only the index goes. The rectangle stays in _heldScissors because queued runs still
        // refer to it.
        if (!_heldScissorStack.empty()) _heldScissorStack.pop_back();
        return;
    }
    applyScissor();
}

// ---- frame ----

void GLRenderer::beginFrame() {
    _drawCalls = 0;
    _quadCount = 0;
    _lastFrameSkipped = false;
    // A framebuffer of our own keeps its pixels from one frame to the next (a window's buffers do not).
    if (_leaveOutWork && _targets.empty() && _frame.keepsPixels && _frame.scissors.empty() && _batches.empty()) {
        // From here quads and clips only pile up, and even the clear waits for endFrame. An open
        // target, a clip or quads queued earlier rule this out, as they would not be part of the
        // record.
        _holding = true;
        _heldScissors.clear();
        _heldScissorStack.clear();
        return;
    }
    // glClear respects the scissor, so clipping goes off for the clear and comes back after it.
    applyScissorRect(nullptr);
    glClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
    glClear(GL_COLOR_BUFFER_BIT);
    applyScissor();
}

bool GLRenderer::sameSetupAsLastFrame() const { return sameTargetAsLastFrame() && !lastFrameSampledAChangedTexture(); }

// The recorded frame can be compared only if it went to the same framebuffer with the same
// viewport, world size and clear colour. A record marked invalid matches nothing.
bool GLRenderer::sameTargetAsLastFrame() const {
    const FrameRecord& l = _last;
    return l.valid && l.framebuffer == _frame.framebuffer && l.vpX == _frame.vpX && l.vpY == _frame.vpY &&
           l.vpW == _frame.vpW && l.vpH == _frame.vpH && l.worldW == _frame.worldW && l.worldH == _frame.worldH &&
           l.clearColor.r == _clearColor.r && l.clearColor.g == _clearColor.g && l.clearColor.b == _clearColor.b &&
           l.clearColor.a == _clearColor.a;
}

bool GLRenderer::changedSinceLastFrame(uint32_t texture) const {
    return texture != 0 &&
           std::find(_texturesChanged.begin(), _texturesChanged.end(), texture) != _texturesChanged.end();
}

// A texture can get new pixels while the quads that show it stay the same bit for bit, so
// comparing runs and vertices alone would miss the change.
bool GLRenderer::lastFrameSampledAChangedTexture() const {
    if (_texturesChanged.empty()) return false;
    for (const Batch& b : _last.batches)
        if (changedSinceLastFrame(b.texture)) return true;
    return false;
}

bool GLRenderer::sameAsLastFrame() const {
    const FrameRecord& l = _last;
    if (!sameSetupAsLastFrame()) return false;
    // The cheap counts go first, and the memcmp below relies on them: it reads as many quads from
    // the record as are queued now.
    if (l.batches != _batches || l.quads.size() != _quads.size() || l.scissors.size() != _heldScissors.size())
        return false;
    for (size_t i = 0; i < l.scissors.size(); ++i)
        if (!sameRect(l.scissors[i], _heldScissors[i])) return false;
    // Bit for bit: a vertex that moved by any amount is a change.
    return _quads.empty() || std::memcmp(l.quads.data(), _quads.data(), _quads.size() * sizeof(QuadVertices)) == 0;
}

// The minimum and maximum over all four corners also bound a turned quad. At scale 1 and offset 0,
// x from 10.2 to 20.5 gives floor 10 - 1 = 9 to ceil 21 + 1 = 22. It uses the frame's viewport, so
// it suits only quads drawn to the frame.
Rect GLRenderer::quadPixels(const QuadVertices& q) const {
    const float sx = float(_frame.vpW) / _frame.worldW, sy = float(_frame.vpH) / _frame.worldH;
    const float x0 = std::min(std::min(q.bl.position.x, q.br.position.x), std::min(q.tl.position.x, q.tr.position.x));
    const float x1 = std::max(std::max(q.bl.position.x, q.br.position.x), std::max(q.tl.position.x, q.tr.position.x));
    const float y0 = std::min(std::min(q.bl.position.y, q.br.position.y), std::min(q.tl.position.y, q.tr.position.y));
    const float y1 = std::max(std::max(q.bl.position.y, q.br.position.y), std::max(q.tl.position.y, q.tr.position.y));
    // Whole pixels, a pixel wider on every side than the quad's edges reach.
    const float px0 = std::floor(float(_frame.vpX) + x0 * sx) - 1.f, px1 = std::ceil(float(_frame.vpX) + x1 * sx) + 1.f;
    const float py0 = std::floor(float(_frame.vpY) + y0 * sy) - 1.f, py1 = std::ceil(float(_frame.vpY) + y1 * sy) + 1.f;
    return Rect(px0, py0, px1 - px0, py1 - py0);
}

bool GLRenderer::extendsLastFrame(std::vector<Rect>& areas) const {
    // The frame before's runs, then more quads: the framebuffer holds the frame before, so drawing it
    // again only where its quads changed (then and now), then what comes after it over the whole frame,
    // gives the whole frame's pixels.
    areas.clear();
    const FrameRecord& l = _last;
    if (!sameTargetAsLastFrame() || lastFrameSampledAChangedTexture() || l.batches.empty() ||
        _quads.size() <= l.quads.size() || _batches.size() < l.batches.size() ||
        l.scissors.size() > _heldScissors.size())
        return false;
    const size_t n = l.batches.size();
    for (size_t i = 0; i < n; ++i) {
        const Batch& was = l.batches[i];
        const Batch& now = _batches[i];
        if (!was.sameState(now) || was.firstQuad != now.firstQuad) return false;
        // Only the last of the old runs may have grown, because new quads of the same state join
        // it. Old runs of 10 and 5 quads match 10 and 8, but not 11 and 5 or 10 and 4.
        if (i + 1 < n ? now.quadCount != was.quadCount : now.quadCount < was.quadCount) return false;
    }
    for (size_t i = 0; i < l.scissors.size(); ++i)
        if (!sameRect(l.scissors[i], _heldScissors[i])) return false;
    ChangedArea changed(Rect(float(_frame.vpX), float(_frame.vpY), float(_frame.vpW), float(_frame.vpH)));
    // The old quads keep their places at the front of the queue, so equal indices can be compared.
    // The list may end up empty: then nothing under the new quads has to be redrawn.
    for (size_t q = 0; q < l.quads.size() && !changed.whole(); ++q)
        if (std::memcmp(&l.quads[q], &_quads[q], sizeof(QuadVertices)) != 0) {
            changed.add(quadPixels(l.quads[q]));
            changed.add(quadPixels(_quads[q]));
        }
    if (changed.whole()) return false;
    areas = changed.rects();
    return true;
}

// Cuts the queue at a quad number, keeping order and state. A run of 8 quads starting at 10, cut
// at 15, becomes 5 quads from 10 and 3 quads from 15.
void GLRenderer::splitBatchesAt(uint32_t firstQuad, std::vector<Batch>& before, std::vector<Batch>& after) const {
    before.clear();
    after.clear();
    for (const Batch& b : _batches) {
        const uint32_t end = b.firstQuad + b.quadCount;
        if (end <= firstQuad) {
            before.push_back(b);
        } else if (b.firstQuad >= firstQuad) {
            after.push_back(b);
        } else {
            Batch head = b, tail = b;
            head.quadCount = firstQuad - b.firstQuad;
            tail.firstQuad = firstQuad;
            tail.quadCount = end - firstQuad;
            before.push_back(head);
            after.push_back(tail);
        }
    }
}

void GLRenderer::textureChanged(uint32_t name) {
    if (!name || changedSinceLastFrame(name)) return;
    // One made since the frame before is not in it (a name that came back was marked when it went).
    if (std::find(_texturesMade.begin(), _texturesMade.end(), name) == _texturesMade.end())
        _texturesChanged.push_back(name);
}

bool GLRenderer::findChangedArea(std::vector<Rect>& areas) const {
    // Batch by batch and quad by quad against the frame before: a pixel no changed quad covered, then
    // or now, is covered by the same quads in the same order, so it comes out the same.
    areas.clear();
    const FrameRecord& l = _last;
    if (!sameTargetAsLastFrame() || l.batches.size() != _batches.size()) return false;
    ChangedArea changed(Rect(float(_frame.vpX), float(_frame.vpY), float(_frame.vpW), float(_frame.vpH)));
    auto scissorOf = [](const Batch& b, const std::vector<Rect>& scissors) {
        return b.scissor >= 0 ? &scissors[static_cast<size_t>(b.scissor)] : nullptr;
    };
    for (size_t i = 0; i < _batches.size() && !changed.whole(); ++i) {
        const Batch& was = l.batches[i];
        const Batch& now = _batches[i];
        // Clips are compared as rectangles, not by index, since the same clip may stand at another
        // place in this frame's list.
        const Rect* wasClip = scissorOf(was, l.scissors);
        const Rect* nowClip = scissorOf(now, _heldScissors);
        // A run that samples a texture whose pixels changed since is changed wherever it lies.
        const bool sameState = was.texture == now.texture && !changedSinceLastFrame(was.texture) &&
                               was.blend == now.blend && was.shader == now.shader && was.white == now.white &&
                               was.opaque == now.opaque && (wasClip == nullptr) == (nowClip == nullptr) &&
                               (!wasClip || sameRect(*wasClip, *nowClip));
        const QuadVertices* oldQuads = l.quads.data() + was.firstQuad;
        const QuadVertices* newQuads = _quads.data() + now.firstQuad;
        // In runs of the same state the quads are paired off and only the rest counts as gone or
        // new: 5 before and 7 now compares 5 and adds 2. With a different state nothing is paired,
        // so the old and the new quads all count as changed.
        const uint32_t common = sameState ? std::min(was.quadCount, now.quadCount) : 0;
        for (uint32_t q = 0; q < common && !changed.whole(); ++q)
            if (std::memcmp(&oldQuads[q], &newQuads[q], sizeof(QuadVertices)) != 0) {
                changed.add(quadPixels(oldQuads[q]));
                changed.add(quadPixels(newQuads[q]));
            }
        for (uint32_t q = common; q < was.quadCount && !changed.whole(); ++q) changed.add(quadPixels(oldQuads[q]));
        for (uint32_t q = common; q < now.quadCount && !changed.whole(); ++q) changed.add(quadPixels(newQuads[q]));
    }
    if (changed.whole()) return false;
    areas = changed.rects();
    return true;
}

// Gives up holding: issues the clear that beginFrame put off, then all that has been queued since.
// The rest of the frame is drawn as it is flushed, with GL's own scissor.
void GLRenderer::releaseHeldFrame() {
    if (!_holding) return;
    _holding = false;
    _last.valid = false; // drawn in parts: the next frame is compared with nothing
    applyScissorRect(nullptr);
    glClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
    glClear(GL_COLOR_BUFFER_BIT);
    drawBatches(true);
    _heldScissorStack.clear();
    applyScissor(); // the clipping in force for the rest of the frame
}

// Tries the cheapest answer first: skip an unchanged frame, redraw the changed areas, add quads on
// top, and draw the whole frame only when none of these fits.
void GLRenderer::endFrame() {
    if (_holding) {
        _holding = false;
        if (sameAsLastFrame()) {
            // The record and the lists of made and changed textures stay untouched. They still
            // describe the frame that is in the framebuffer, and later changes add to them.
            _lastFrameSkipped = true;
            ++_framesSkipped;
            _lastDrawCalls = static_cast<unsigned>(_batches.size());
            unsigned quads = 0;
            for (const Batch& b : _batches) quads += b.quadCount;
            _lastQuads = quads;
            _batches.clear();
            _quads.clear();
            return;
        }
        std::vector<Rect> areas;
        // Both searches compare with _last, so they must finish before the record is replaced
        // below.
        const bool inParts = findChangedArea(areas);
        std::vector<Rect> changedUnder;
        const bool onTop = !inParts && extendsLastFrame(changedUnder);
        // Taken before _last is overwritten: the number of quads in the frame before, which is
        // where splitBatchesAt cuts this one.
        const uint32_t drawnBefore = static_cast<uint32_t>(_last.quads.size());
        // The record is copied before anything is drawn, because drawing empties the queues. From
        // here the texture lists start afresh, relative to this frame.
        _last.framebuffer = _frame.framebuffer;
        _last.vpX = _frame.vpX, _last.vpY = _frame.vpY, _last.vpW = _frame.vpW, _last.vpH = _frame.vpH;
        _last.worldW = _frame.worldW, _last.worldH = _frame.worldH;
        _last.clearColor = _clearColor;
        _last.quads = _quads;
        _last.batches = _batches;
        _last.scissors = _heldScissors;
        _last.valid = true;
        _texturesMade.clear();
        _texturesChanged.clear();
        if (onTop) {
            // Only the quads that come after the frame before, over it.
            const unsigned calls = static_cast<unsigned>(_batches.size());
            unsigned quads = 0;
            for (const Batch& b : _batches) quads += b.quadCount;
            std::vector<Batch> under, over;
            splitBatchesAt(drawnBefore, under, over);
            uploadQuads();
            // A layer that paints over the whole frame hides the frame before and its changes.
            const size_t cover = lastCoveringRun(over, drawableArea(true), true);
            if (cover == over.size()) drawRunsWithin(under, changedUnder);
            // No clear of the whole frame goes before this: the frame already in the framebuffer
            // is the background the new quads are blended over.
            drawRuns(over, true, cover < over.size() ? cover : 0);
            _batches.clear();
            _quads.clear();
            _heldScissorStack.clear();
            applyScissor();
            ++_framesDrawn;
            ++_framesDrawnInParts;
            _lastDrawCalls = calls;
            _lastQuads = quads;
            return;
        }
        if (inParts) {
            // Only where something changed; the framebuffer keeps the rest of the frame before.
            const unsigned calls = static_cast<unsigned>(_batches.size());
            unsigned quads = 0;
            for (const Batch& b : _batches) quads += b.quadCount;
            drawHeldFrameWithin(areas);
            // Quads may differ yet lie wholly outside the viewport, both before and now. No area
            // is left then, nothing was drawn, and the frame counts as skipped.
            if (areas.empty()) {
                _lastFrameSkipped = true;
                ++_framesSkipped;
            } else {
                ++_framesDrawn;
                ++_framesDrawnInParts;
            }
            _heldScissorStack.clear();
            applyScissor();
            // These figures are the runs and quads the frame queued, not the GL calls made for the
            // areas, which may be fewer or more.
            _lastDrawCalls = calls;
            _lastQuads = quads;
            return;
        }
        applyScissorRect(nullptr);
        glClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
        glClear(GL_COLOR_BUFFER_BIT);
        drawBatches(true);
        _heldScissorStack.clear();
        applyScissor();
    } else {
        flush();
        // No frame is kept to compare with: the lists need not grow.
        _texturesMade.clear();
        _texturesChanged.clear();
    }
    ++_framesDrawn;
    _lastDrawCalls = _drawCalls;
    _lastQuads = _quadCount;
}

// Copies the quads into the queue, so the caller's array is free afterwards, and joins them to the
// last run when the state is the same. Without a texture they are drawn as plain colour; with one
// that has no device name they are dropped.
void GLRenderer::drawQuads(Texture2D* texture, const BlendFunc& blendFunc, const QuadVertices* quads, size_t count,
                           ShaderKind shader) {
    if (!quads || count == 0) return;
    uint32_t name = 0;
    if (shader == ShaderKind::TextureColor) {
        if (!texture) shader = ShaderKind::Color;
        else if (!(name = texture->getDeviceName())) return; // nothing to sample
    }
    // A picture of one opaque colour under white vertices gives that colour wherever it is sampled:
    // drawn as the colour, the rasteriser samples nothing.
    uint32_t colour = 0;
    if (_leaveOutWork && shader == ShaderKind::TextureColor && texture->isOneColour(colour) &&
        everyVertexWhite(quads, count)) {
        // The packed colour has red in its lowest byte: 0xff336699 gives r = 0x99, g = 0x66, b =
        // 0x33 and a = 0xff.
        const Color4B c(uint8_t(colour & 0xff), uint8_t((colour >> 8) & 0xff), uint8_t((colour >> 16) & 0xff),
                        uint8_t(colour >> 24));
        std::vector<QuadVertices> coloured(quads, quads + count);
        for (QuadVertices& q : coloured) q.bl.color = q.br.color = q.tl.color = q.tr.color = c;
        // Calls itself once only, since the plain colour shader does not come back to this branch.
        drawQuads(nullptr, blendFunc, coloured.data(), coloured.size(), ShaderKind::Color);
        return;
    }
    // Drawn without blending when blending could not change a pixel.
    bool opaque = _leaveOutWork && blendFunc == BlendFunc::DISABLE;
    if (_leaveOutWork && !opaque && keepsOnlyOpaqueSource(blendFunc) &&
        (shader == ShaderKind::Color || texture->isOpaque()))
        opaque = everyVertexOpaque(quads, count);
    while (count > 0) {
        // With 16000 quads queued and 1000 coming, 384 fit, the queue is flushed and 616 follow.
        // That flush also ends holding, so a frame with more quads than the limit is not compared
        // with the one before.
        if (_quads.size() >= kMaxQuadsPerFlush) flush();
        const size_t n = std::min(count, kMaxQuadsPerFlush - _quads.size());
        const uint32_t first = static_cast<uint32_t>(_quads.size());
        _quads.insert(_quads.end(), quads, quads + n);
        // -1 means that the run carries no clip: either none is open, or drawing is immediate and
        // GL's scissor already applies.
        const int scissor = _holding && !_heldScissorStack.empty() ? _heldScissorStack.back() : -1;
        Batch batch{name, blendFunc, shader, opaque, scissor, first, static_cast<uint32_t>(n)};
        batch.white = _leaveOutWork && shader == ShaderKind::TextureColor && everyVertexWhite(quads, n);
        if (_leaveOutWork && !opaque && shader == ShaderKind::TextureColor && leavesClearUnchanged(blendFunc)) {
            // The texel extents allow drawInParts to leave out transparent columns. That is right
            // only when blending transparent black changes nothing, which the condition above
            // checks.
            batch.rows = texture->sharedTexelRows();
            batch.textureWidth = texture->getPixelsWide();
            batch.textureHeight = texture->getPixelsHigh();
        }
        Batch* last = _batches.empty() ? nullptr : &_batches.back();
        // Runs join only when the new quads directly follow the old ones in the buffer, as one
        // draw call covers one unbroken range of indices.
        if (last && last->sameState(batch) && last->firstQuad + last->quadCount == first) {
            last->quadCount += static_cast<uint32_t>(n);
            last->opaque = last->opaque && opaque; // one quad that lets the background through blends all
        } else {
            _batches.push_back(batch);
        }
        quads += n;
        count -= n;
    }
}

// Apart from init this is the only place that switches GL_BLEND, which keeps _blending true to the
// context.
void GLRenderer::setBlending(bool on) {
    if (on == _blending) return;
    if (on) glEnable(GL_BLEND);
    else glDisable(GL_BLEND);
    _blending = on;
}

void GLRenderer::flush() {
    releaseHeldFrame(); // whatever asks for a flush needs the frame's drawing issued now
    drawBatches(false);
}

// Puts the whole queue in one buffer, in which runs are found by their firstQuad. The array buffer
// and layout are set again each time because drawFullscreenTexture points them at its own buffer.
void GLRenderer::uploadQuads() {
    growIndexBuffer(_quads.size());
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_quads.size() * sizeof(QuadVertices)), _quads.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    setVertexLayout();
}

// uploadQuads must have run for the queue this run belongs to. Program, texture and blend function
// are sent only when they differ from the cached ones.
void GLRenderer::drawBatch(const Batch& b) {
    const Target& t = current();
    // Maps the world's lower left corner to (-1, -1) and its upper right to (1, 1): with a world
    // 768 wide, x = 384 becomes 384 * 2 / 768 - 1 = 0.
    const float proj[4] = {2.f / t.worldW, 2.f / t.worldH, -1.f, -1.f};
    const int program = b.shader == ShaderKind::Color ? 1 : (b.white ? 2 : 0);
    if (program != _boundProgram) {
        glUseProgram(_programs[program]);
        _boundProgram = program;
    }
    // Each program keeps its own copy of the uniform and targets differ in world size, so it is
    // sent with each run.
    glUniform4fv(_projLocation[program], 1, proj);
    if (program != 1 && b.texture != _boundTexture) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, b.texture);
        _boundTexture = b.texture;
    }
    if (b.blend != _boundBlend) {
        glBlendFunc(b.blend.src, b.blend.dst);
        _boundBlend = b.blend;
    }
    _quadCount += b.quadCount;
    if (b.rows && b.quadCount == 1 && drawInParts(b)) return;
    setBlending(!b.opaque);
    // The offset is in bytes: quad 10 starts at 10 * 6 * 2 = 120.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.quadCount * 6), GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void*>(static_cast<uintptr_t>(b.firstQuad) * 6 * sizeof(GLushort)));
    ++_drawCalls;
    ++_totalDrawCalls;
}

// Draws one large quad several times under narrow scissor boxes, leaving out columns that are
// transparent and switching blending off over an opaque middle. The triangles are the same in each
// call, so the samples match those of a single draw. False means nothing was drawn and drawBatch
// must do it.
bool GLRenderer::drawInParts(const Batch& b) {
    const QuadVertices& q = _quads[b.firstQuad];
    // Axis-aligned, on the screen and in the picture.
    if (q.bl.position.y != q.br.position.y || q.tl.position.y != q.tr.position.y ||
        q.bl.position.x != q.tl.position.x || q.br.position.x != q.tr.position.x ||
        q.bl.texCoords.u != q.tl.texCoords.u || q.br.texCoords.u != q.tr.texCoords.u ||
        q.bl.texCoords.v != q.br.texCoords.v || q.tl.texCoords.v != q.tr.texCoords.v)
        return false;
    const Target& t = current();
    const double sx = double(t.vpW) / double(t.worldW), sy = double(t.vpH) / double(t.worldH);
    const double x0 = double(t.vpX) + double(q.bl.position.x) * sx, x1 = double(t.vpX) + double(q.br.position.x) * sx;
    const double y0 = double(t.vpY) + double(q.bl.position.y) * sy, y1 = double(t.vpY) + double(q.tl.position.y) * sy;
    const double u0 = q.bl.texCoords.u, u1 = q.br.texCoords.u, v0 = q.bl.texCoords.v, v1 = q.tl.texCoords.v;
    // The spans are divisors below, so none may be zero. One infinity or NaN among the eight
    // values makes their sum non-finite, so a single test covers them all.
    if (!(x1 != x0 && y1 != y0 && u1 != u0 && v1 != v0) || !std::isfinite(x0 + x1 + y0 + y1 + u0 + u1 + v0 + v1))
        return false;
    const int left = int(std::floor(std::min(x0, x1))) - 1, right = int(std::ceil(std::max(x0, x1))) + 1;
    const int bottom = int(std::floor(std::min(y0, y1))) - 1, top = int(std::ceil(std::max(y0, y1))) + 1;
    if (double(right - left) * double(top - bottom) < 128.0 * 128.0) return false; // not worth the calls
    const TexelRows& rows = *b.rows;
    const double w = b.textureWidth, h = b.textureHeight;
    // Texel columns and rows (in texel edges) to framebuffer pixels, and pixel rows to texel rows.
    auto columnToX = [&](double c) { return x0 + (c / w - u0) / (u1 - u0) * (x1 - x0); };
    // The inverse mapping, from a pixel row to a texel row. With h = 256, v from 1 to 0 and y from
    // 0 to 256, y = 64 gives 256 * (1 - 0.25) = 192.
    auto yToRow = [&](double y) { return h * (v0 + (y - y0) / (y1 - y0) * (v1 - v0)); };
    const int lastRow = b.textureHeight - 1;
    const bool opaqueCore = keepsOnlyOpaqueSource(b.blend) && everyVertexOpaque(&q, 1);

    struct Part {
        int x0, x1;
        bool opaque;
    };
    std::vector<Part> parts, bandParts;
    struct Span {
        int y0, y1;
        std::vector<Part> parts;
    };
    std::vector<Span> spans;
    // Bands of the framebuffer's rows, on the rasteriser's 64-pixel tiles.
    constexpr int kBand = 64;
    // floor keeps the bands aligned below zero as well: from bottom = -10 the first band starts at
    // -64 and is cut to -10 through 0, where an integer division would start at 0 and lose those
    // rows.
    for (int by = int(std::floor(double(bottom) / kBand)) * kBand; by < top; by += kBand) {
        const int bandBottom = std::max(by, bottom), bandTop = std::min(by + kBand, top);
        if (bandBottom >= bandTop) continue;
        // Every row a sample in the band can reach, with a margin for the filter and the rounding.
        const double ra = yToRow(bandBottom), rb = yToRow(bandTop);
        // Rows past the picture's edge are clamped because sampling repeats the edge row there.
        // endRow is exclusive.
        const int firstRow = std::clamp(int(std::floor(std::min(ra, rb))) - 2, 0, lastRow);
        const int endRow = std::clamp(int(std::ceil(std::max(ra, rb))) + 2, 0, lastRow) + 1;
        // Over the band's rows the used columns are united and the opaque ones intersected. Rows
        // using 10 to 50 and 20 to 70, opaque in 15 to 45 and 30 to 60, give 10 to 70 used and 30
        // to 45 opaque.
        int32_t begin = b.textureWidth, end = 0, opaqueBegin = 0, opaqueEnd = b.textureWidth;
        for (int r = firstRow; r < endRow; ++r) {
            const size_t i = size_t(r);
            if (rows.begin[i] < rows.end[i]) {
                begin = std::min(begin, rows.begin[i]);
                end = std::max(end, rows.end[i]);
            }
            opaqueBegin = std::max(opaqueBegin, rows.opaqueBegin[i]);
            opaqueEnd = std::min(opaqueEnd, rows.opaqueEnd[i]);
        }
        bandParts.clear();
        // When no row in the band has a used column, the band keeps an empty list and nothing is
        // drawn for it.
        if (begin < end) {
            // Two texels are added on each side because linear filtering mixes in neighbours. A
            // mirrored quad makes columnToX fall instead of rise, hence the min and max.
            const double ca = columnToX(begin - 2), cb = columnToX(end + 2);
            const int reachLeft = std::max(left, int(std::floor(std::min(ca, cb))) - 1);
            const int reachRight = std::min(right, int(std::ceil(std::max(ca, cb))) + 1);
            // Both set to reachRight means that there is no opaque core: the first part then takes
            // the whole reach and the other two are empty.
            int coreLeft = reachRight, coreRight = reachRight;
            if (opaqueCore && opaqueEnd - opaqueBegin > 4) {
                const double oa = columnToX(opaqueBegin + 2), ob = columnToX(opaqueEnd - 2);
                coreLeft = std::max(reachLeft, int(std::ceil(std::min(oa, ob))) + 1);
                coreRight = std::min(reachRight, int(std::floor(std::max(oa, ob))) - 1);
                if (coreRight - coreLeft < 16) coreLeft = coreRight = reachRight;
            }
            // The parts meet without overlapping, so no pixel is blended twice. A reach of 0 to
            // 200 with a core of 40 to 160 gives 0 to 40 blended, 40 to 160 opaque and 160 to 200
            // blended.
            if (coreLeft > reachLeft) bandParts.push_back({reachLeft, coreLeft, false});
            if (coreRight > coreLeft) bandParts.push_back({coreLeft, coreRight, true});
            if (reachRight > coreRight) bandParts.push_back({coreRight, reachRight, false});
        }
        auto sameParts = [](const std::vector<Part>& a, const std::vector<Part>& c) {
            if (a.size() != c.size()) return false;
            for (size_t i = 0; i < a.size(); ++i)
                if (a[i].x0 != c[i].x0 || a[i].x1 != c[i].x1 || a[i].opaque != c[i].opaque) return false;
            return true;
        };
        if (!spans.empty() && spans.back().y1 == bandBottom && sameParts(spans.back().parts, bandParts))
            spans.back().y1 = bandTop; // the band below reaches the same columns: one draw for both
        else spans.push_back({bandBottom, bandTop, bandParts});
    }

    // Each part within the clipping in force.
    const bool clipped = _scissorOn;
    // GL has a single scissor box, so the clip in force, as applyScissorRect left it, has to be
    // intersected with each part by hand.
    const int cx0 = _scissorBox[0], cy0 = _scissorBox[1], cx1 = cx0 + _scissorBox[2], cy1 = cy0 + _scissorBox[3];
    const void* indices = reinterpret_cast<const void*>(static_cast<uintptr_t>(b.firstQuad) * 6 * sizeof(GLushort));
    bool scissorChanged = false;
    for (const Span& span : spans)
        for (const Part& part : span.parts) {
            int px0 = part.x0, px1 = part.x1, py0 = span.y0, py1 = span.y1;
            if (clipped) {
                px0 = std::max(px0, cx0), px1 = std::min(px1, cx1);
                py0 = std::max(py0, cy0), py1 = std::min(py1, cy1);
            }
            if (px0 >= px1 || py0 >= py1) continue;
            if (!scissorChanged) glEnable(GL_SCISSOR_TEST);
            scissorChanged = true;
            glScissor(px0, py0, px1 - px0, py1 - py0);
            setBlending(!part.opaque);
            glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, indices);
            ++_drawCalls;
            ++_totalDrawCalls;
        }
    // Puts GL back to the clip held in _scissorOn and _scissorBox, which this method does not
    // touch, so later runs find the state they expect.
    if (scissorChanged) {
        if (clipped) glScissor(cx0, cy0, cx1 - cx0, cy1 - cy0);
        else glDisable(GL_SCISSOR_TEST);
    }
    // True even when no part was left to draw: the quad was transparent or clipped away, and
    // drawing it whole would be wasted work.
    return true;
}

void GLRenderer::drawBatches(bool held) {
    if (_batches.empty()) {
        _quads.clear();
        return;
    }
    uploadQuads();
    // Nothing under a run that paints over everything can show.
    const size_t cover = lastCoveringRun(_batches, drawableArea(held), held);
    // An index equal to the size means that no run covers the area, so drawing starts at the
    // first.
    drawRuns(_batches, held, cover < _batches.size() ? cover : 0);
    _batches.clear();
    _quads.clear();
}

// Held runs carry their own clips, which lastCoveringRun checks one by one, so their area is the
// full viewport. Otherwise the current clip bounds what can be painted.
Rect GLRenderer::drawableArea(bool held) const {
    const Target& t = current();
    const Rect viewport(float(t.vpX), float(t.vpY), float(t.vpW), float(t.vpH));
    return held || t.scissors.empty() ? viewport : intersect(viewport, t.scissors.back());
}

// Searches from the top down for an opaque run with one quad that covers the area alone; two
// halves side by side do not count. Returns runs.size() when there is none. It reads _quads, so it
// must be called before the queue is cleared.
size_t GLRenderer::lastCoveringRun(const std::vector<Batch>& runs, const Rect& area, bool held) const {
    if (!_leaveOutWork) return runs.size();
    // The pixels a scissor box of the area lets through (rounded as applyScissorRect rounds them).
    const double ax0 = double(std::lround(area.getMinX())), ax1 = double(std::lround(area.getMaxX()));
    const double ay0 = double(std::lround(area.getMinY())), ay1 = double(std::lround(area.getMaxY()));
    if (!(ax1 > ax0 && ay1 > ay0)) return runs.size();
    auto contains = [&](double x0, double y0, double x1, double y1) {
        // A pixel is painted when its centre is inside, and the centres lie half a pixel within the
        // area: a quarter of a pixel short of its edge is still over every centre, with room for the
        // rasteriser's rounding of the corners (1/16 of a pixel at the coarsest).
        constexpr double kSlack = 0.25;
        // For an area from 0 to 100, a quad from 0.2 to 99.8 passes and one from 0.3 does not.
        return x0 <= ax0 + kSlack && x1 >= ax1 - kSlack && y0 <= ay0 + kSlack && y1 >= ay1 - kSlack;
    };
    const Target& t = current();
    const double sx = double(t.vpW) / double(t.worldW), sy = double(t.vpH) / double(t.worldH);
    auto covers = [&](const QuadVertices& q) {
        if (q.bl.position.y != q.br.position.y || q.tl.position.y != q.tr.position.y ||
            q.bl.position.x != q.tl.position.x || q.br.position.x != q.tr.position.x)
            return false; // turned or skewed
        const double xa = double(t.vpX) + double(q.bl.position.x) * sx,
                     xb = double(t.vpX) + double(q.br.position.x) * sx;
        const double ya = double(t.vpY) + double(q.bl.position.y) * sy,
                     yb = double(t.vpY) + double(q.tl.position.y) * sy;
        return contains(std::min(xa, xb), std::min(ya, yb), std::max(xa, xb), std::max(ya, yb)); // NaN: false
    };
    for (size_t i = runs.size(); i-- > 0;) {
        const Batch& b = runs[i];
        if (!b.opaque) continue;
        if (held && b.scissor >= 0) {
            const Rect& clip = _heldScissors[static_cast<size_t>(b.scissor)];
            if (!contains(double(std::lround(clip.getMinX())), double(std::lround(clip.getMinY())),
                          double(std::lround(clip.getMaxX())), double(std::lround(clip.getMaxY()))))
                continue; // clipped within the area: what lies outside the clip still shows
        }
        for (uint32_t q = 0; q < b.quadCount; ++q)
            if (covers(_quads[b.firstQuad + q])) return i;
    }
    return runs.size();
}

// Draws from the given run on. For held runs it leaves the last clip applied, so the callers
// restore the target's own with applyScissor.
void GLRenderer::drawRuns(const std::vector<Batch>& runs, bool held, size_t from) {
    // Differs from -1, the mark of a run without a clip, so the first held run sets the scissor
    // even when it has none.
    int scissor = -2; // none applied yet
    for (size_t i = from; i < runs.size(); ++i) {
        const Batch& b = runs[i];
        if (held && b.scissor != scissor) {
            applyScissorRect(b.scissor >= 0 ? &_heldScissors[static_cast<size_t>(b.scissor)] : nullptr);
            scissor = b.scissor;
        }
        drawBatch(b);
    }
}

void GLRenderer::drawHeldFrameWithin(const std::vector<Rect>& areas) {
    if (!areas.empty() && !_batches.empty()) uploadQuads();
    drawRunsWithin(_batches, areas);
    _batches.clear();
    _quads.clear();
}

// The quads must already be in the vertex buffer: drawHeldFrameWithin and the on-top path of
// endFrame upload them before calling this.
void GLRenderer::drawRunsWithin(const std::vector<Batch>& runs, const std::vector<Rect>& areas) {
    if (areas.empty()) return;
    // Each run's reach, so a run that lies outside an area is not sent for it at all.
    std::vector<Rect> reach(runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
        const Batch& b = runs[i];
        float x0 = 0.f, y0 = 0.f, x1 = 0.f, y1 = 0.f;
        for (uint32_t q = 0; q < b.quadCount; ++q) {
            const Rect r = quadPixels(_quads[b.firstQuad + q]);
            // The first quad sets the bounds, so the zeros they start from do not stretch the
            // reach towards the origin.
            if (q == 0) x0 = r.getMinX(), y0 = r.getMinY(), x1 = r.getMaxX(), y1 = r.getMaxY();
            x0 = std::min(x0, r.getMinX()), y0 = std::min(y0, r.getMinY());
            x1 = std::max(x1, r.getMaxX()), y1 = std::max(y1, r.getMaxY());
        }
        // NaN corners give a reach no comparison excludes: such a run is always sent.
        reach[i] = Rect(x0, y0, x1 - x0, y1 - y0);
    }
    auto outside = [](const Rect& r, const Rect& area) {
        return r.getMaxX() <= area.getMinX() || r.getMinX() >= area.getMaxX() || r.getMaxY() <= area.getMinY() ||
               r.getMinY() >= area.getMaxY();
    };
    for (const Rect& area : areas) {
        // Within the area, the frame from its clear on: the same fragments in the same order as the
        // whole frame would give there.
        applyScissorRect(&area);
        glClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
        glClear(GL_COLOR_BUFFER_BIT);
        // Looked up anew for each area: a panel too small to cover the frame may well cover one
        // changed rectangle and spare the runs below it there.
        const size_t cover = lastCoveringRun(runs, area, true);
        for (size_t i = cover < runs.size() ? cover : 0; i < runs.size(); ++i) {
            const Batch& b = runs[i];
            if (outside(reach[i], area)) continue;
            Rect clip = area;
            if (b.scissor >= 0) {
                clip = intersect(area, _heldScissors[static_cast<size_t>(b.scissor)]);
                if (clip.size.width <= 0.f || clip.size.height <= 0.f) continue;
                applyScissorRect(&clip);
            }
            drawBatch(b);
            // Back to the whole area, so the next run without a clip of its own is not cut to this
            // one's.
            if (b.scissor >= 0) applyScissorRect(&area);
        }
    }
}

// ---- textures ----

uint32_t GLRenderer::createTexture(int width, int height, const uint8_t* premultipliedRgba, bool aliased) {
    if (width <= 0 || height <= 0) return 0;
    GLuint name = 0;
    glGenTextures(1, &name);
    if (!name) return 0;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name);
    // Uploading has to bind the texture, so the cache follows; otherwise the next run could skip a
    // bind it needs.
    _boundTexture = name;
    const GLint filter = aliased ? GL_NEAREST : GL_LINEAR;
    // There are no mipmaps, and GL's default minification filter expects them: without this the
    // texture would be incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    // GLES2 requires clamping for sizes that are not powers of two. drawInParts also relies on it
    // when it clamps rows to the picture.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, premultipliedRgba);
    if (glGetError() != GL_NO_ERROR) {
        log("cannot upload a texture of %dx%d", width, height);
        glDeleteTextures(1, &name);
        _boundTexture = 0xffffffffu;
        return 0;
    }
    _texturesMade.push_back(name); // no frame drawn so far sampled it
    return name;
}

bool GLRenderer::updateTextureRows(uint32_t name, int firstRow, int width, int rows, const uint8_t* premultipliedRgba) {
    if (!name || !premultipliedRgba || rows <= 0 || width <= 0) return false;
    // The quads that show this texture do not change when its pixels do, so this mark is what gets
    // them redrawn in the next comparison.
    textureChanged(name);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name);
    _boundTexture = name;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, firstRow, width, rows, GL_RGBA, GL_UNSIGNED_BYTE, premultipliedRgba);
    return glGetError() == GL_NO_ERROR;
}

void GLRenderer::setTextureAliased(uint32_t name, bool aliased) {
    if (!name) return;
    flush(); // quads already queued sample with the filter they were queued with
    textureChanged(name);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name);
    _boundTexture = name;
    const GLint filter = aliased ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

// Queued runs are drawn first only if one of them samples the texture, because a needless flush
// would release a held frame and lose its comparison.
void GLRenderer::destroyTexture(uint32_t name) {
    if (!name) return;
    for (const Batch& b : _batches)
        if (b.texture == name) {
            flush();
            // The flush has emptied _batches, so the loop must not go on iterating over it.
            break;
        }
    GLuint n = name;
    glDeleteTextures(1, &n);
    // Its name may come back with other pixels: the frame before's runs of it are changed from now on.
    _texturesMade.erase(std::remove(_texturesMade.begin(), _texturesMade.end(), name), _texturesMade.end());
    textureChanged(name);
    // GL may give the same name to the next texture; a stale cache entry would then skip binding
    // it.
    if (_boundTexture == name) _boundTexture = 0xffffffffu;
}

// ---- render targets ----

uint32_t GLRenderer::createRenderTarget(int width, int height, uint32_t& textureName) {
    textureName = 0;
    if (width <= 0 || height <= 0) return 0;
    // Quads still queued belong to the target now bound, and making the new one binds another
    // framebuffer.
    flush();
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (width > maxSize || height > maxSize) {
        log("render target of %dx%d is larger than the GL limit %d", width, height, maxSize);
        return 0;
    }
    GLuint texture = createTexture(width, height, nullptr, false);
    if (!texture) return 0;
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        log("render target of %dx%d is incomplete (0x%x)", width, height, status);
        glDeleteFramebuffers(1, &fbo);
        glDeleteTextures(1, &texture);
        applyTarget(current());
        return 0;
    }
    // Storage made without pixels has undefined contents, so the new target is cleared to
    // transparent, with clipping off to reach all of it.
    applyScissorRect(nullptr);
    glClearColor(0.f, 0.f, 0.f, 0.f);
    glClear(GL_COLOR_BUFFER_BIT);
    applyTarget(current());
    textureName = texture;
    // Lets targetDrawnInto find the texture behind a framebuffer. The caller owns both names and
    // destroys each with its own call.
    _targetTextures[fbo] = texture;
    return fbo;
}

void GLRenderer::destroyRenderTarget(uint32_t framebuffer) {
    if (!framebuffer) return;
    flush();
    for (const Target& t : _targets)
        if (t.framebuffer == framebuffer) log("a render target is destroyed while drawing into it");
    GLuint fbo = framebuffer;
    glDeleteFramebuffers(1, &fbo);
    _targetTextures.erase(framebuffer); // its texture goes on its own (destroyTexture)
    applyTarget(current());
}

// Targets nest: what was queued for the outer one is drawn first, then the new one goes on the
// stack. One world unit is one pixel here, with no design scaling.
void GLRenderer::beginRenderTarget(uint32_t framebuffer, int width, int height) {
    flush();
    targetDrawnInto(framebuffer);
    Target t;
    t.framebuffer = framebuffer;
    t.vpW = std::max(1, width);
    t.vpH = std::max(1, height);
    t.worldW = float(t.vpW);
    t.worldH = float(t.vpH);
    _targets.push_back(t);
    applyTarget(current());
}

// Drawing into an off-screen picture changes the texture behind it, so runs that show it count as
// changed. The frame's own framebuffer is tested first, as it too may be in the map.
void GLRenderer::targetDrawnInto(uint32_t framebuffer) {
    const auto it = _targetTextures.find(framebuffer);
    if (framebuffer == _frame.framebuffer || it == _targetTextures.end())
        _last.valid = false; // the frame's own (or not one of ours): what it held is not the frame before
    else textureChanged(it->second);
}

// Flushes while the inner target is still bound, then goes back to the outer one. A call without a
// matching begin pops nothing.
void GLRenderer::endRenderTarget() {
    flush();
    if (!_targets.empty()) _targets.pop_back();
    applyTarget(current());
}

void GLRenderer::clearRenderTarget(const Color4F& color) {
    // Quads queued before the clear must be drawn before it, or they would end up on top of the
    // cleared target.
    flush();
    targetDrawnInto(current().framebuffer);
    applyScissorRect(nullptr);
    glClearColor(color.r, color.g, color.b, color.a);
    glClear(GL_COLOR_BUFFER_BIT);
    applyScissor();
}

// Empties `out` first, so a failed read leaves an empty image. The rows come bottom first and
// premultiplied; finishReadBack converts them.
bool GLRenderer::readRenderTargetRows(uint32_t framebuffer, int width, int height, Image& out) {
    out = Image();
    if (width <= 0 || height <= 0) return false;
    flush();
    // Only this read's own failure counts, not one an earlier call left behind.
    for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {}
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    Image image;
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<size_t>(width) * height * 4); // glReadPixels writes every byte
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    const bool ok = glGetError() == GL_NO_ERROR;
    // The drawing target is bound again before the result is looked at, so success and failure
    // leave GL the same.
    applyTarget(current());
    if (!ok) {
        log("cannot read back the pixels of a %dx%d target", width, height);
        return false;
    }
    out = std::move(image);
    return true;
}

// Stretches a texture over the current viewport without blending, outside the queue and the draw
// counters. The framebuffer and viewport must be set by the caller.
void GLRenderer::drawFullscreenTexture(uint32_t textureName) {
    flush();
    const V2F_C4B_T2F corners[4] = {
        {Vec2(0.f, 0.f), Color4B(255, 255, 255, 255), {0.f, 0.f}},
        {Vec2(1.f, 0.f), Color4B(255, 255, 255, 255), {1.f, 0.f}},
        {Vec2(0.f, 1.f), Color4B(255, 255, 255, 255), {0.f, 1.f}},
        {Vec2(1.f, 1.f), Color4B(255, 255, 255, 255), {1.f, 1.f}},
    };
    glBindBuffer(GL_ARRAY_BUFFER, _fullscreenBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STREAM_DRAW);
    setVertexLayout();
    glUseProgram(_programs[0]);
    _boundProgram = 0;
    // The corners run from 0 to 1, so a scale of 2 and an offset of -1 fill the viewport whatever
    // its size.
    const float proj[4] = {2.f, 2.f, -1.f, -1.f};
    glUniform4fv(_projLocation[0], 1, proj);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textureName);
    _boundTexture = textureName;
    setBlending(false);
    // Clipping stays off afterwards, until the next applyScissor or applyTarget sets it again.
    applyScissorRect(nullptr);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

} // namespace engine
