// The baseline of the frame benchmarks: a minimal GLES2 loop that draws given quads with given
// textures and blend functions into a framebuffer, with nothing in between: one vertex upload per
// frame and one draw call per run of quads sharing a texture and blend function.
#pragma once

#include "engine/render/Renderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace bench {

// Replays a fixed list of quads: init() copies quads and runs and builds the program, the index
// buffer and a white texel, then each frame() clears the target, uploads the vertices and walks
// the runs. RecordingRenderer, further down, collects quads and runs in the form init() takes. The
// order is init(), which must return true, then any number of frame() calls. The GL context has to
// be current for these and for the destructor.
class MinimalLoop {
public:
    // A span of consecutive quads, counted in quads and not in vertices or indices. The texture is
    // only borrowed: its owner must keep it alive while frames are drawn.
    struct Run {
        GLuint texture; // 0: plain colour (a white texel is sampled)
        GLsizei first;
        GLsizei count;
        engine::BlendFunc blend = engine::BlendFunc::ALPHA_PREMULTIPLIED;
    };
    // Quads one frame can hold with 16-bit indices.
    static constexpr size_t kMaxQuads = 16383;

    // `width` x `height` pixels of `framebuffer` show the `designWidth` x `designHeight` world.
    bool init(const std::vector<engine::QuadVertices>& quads, const std::vector<Run>& runs, GLuint framebuffer,
              int width, int height, float designWidth, float designHeight) {
        // Quads past the limit are dropped, but the runs are kept as given, so frame() has to clip
        // them: of 20000 quads the first 16383 stay, with 65532 vertices and a highest index of
        // 65531.
        _quads.assign(quads.begin(), quads.begin() + std::min(quads.size(), kMaxQuads));
        _runs = runs;
        _framebuffer = framebuffer;
        _width = width;
        _height = height;
        _designWidth = designWidth;
        _designHeight = designHeight;
        const char* vs = "attribute vec2 a_position; attribute vec4 a_color; attribute vec2 a_texCoord;"
                         "uniform vec4 u_projection; varying vec4 v_color; varying vec2 v_texCoord;"
                         "void main() { gl_Position = vec4(a_position * u_projection.xy + u_projection.zw, 0.0, 1.0);"
                         " v_color = a_color; v_texCoord = a_texCoord; }";
        const char* fs =
            "precision highp float; uniform sampler2D u_texture; varying vec4 v_color;"
            "varying vec2 v_texCoord; void main() { gl_FragColor = texture2D(u_texture, v_texCoord) * v_color; }";
        GLuint v = glCreateShader(GL_VERTEX_SHADER), f = glCreateShader(GL_FRAGMENT_SHADER);
        glShaderSource(v, 1, &vs, nullptr);
        glShaderSource(f, 1, &fs, nullptr);
        glCompileShader(v);
        glCompileShader(f);
        _program = glCreateProgram();
        glAttachShader(_program, v);
        glAttachShader(_program, f);
        // Locations bound here take effect at the link, so they must come before it; frame()
        // relies on 0, 1 and 2.
        glBindAttribLocation(_program, 0, "a_position");
        glBindAttribLocation(_program, 1, "a_color");
        glBindAttribLocation(_program, 2, "a_texCoord");
        glLinkProgram(_program);
        // The shaders are still attached, so GL only marks them now and frees them with the
        // program.
        glDeleteShader(v);
        glDeleteShader(f);
        GLint ok = 0;
        glGetProgramiv(_program, GL_LINK_STATUS, &ok);
        if (!ok) return false;
        _proj = glGetUniformLocation(_program, "u_projection");
        glGenBuffers(1, &_vbo);
        glGenBuffers(1, &_ibo);
        std::vector<GLushort> indices(_quads.size() * 6);
        for (size_t i = 0; i < _quads.size(); ++i) {
            // Four vertices a quad, two triangles sharing the edge between the second and third:
            // quad 1 has b = 4 and gives 4, 5, 6 and 5, 7, 6.
            const GLushort b = GLushort(i * 4);
            const GLushort q[6] = {
                b, GLushort(b + 1), GLushort(b + 2), GLushort(b + 1), GLushort(b + 3), GLushort(b + 2)};
            std::copy(q, q + 6, &indices[i * 6]);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(GLushort)), indices.data(),
                     GL_STATIC_DRAW);
        const uint8_t white[4] = {255, 255, 255, 255};
        glGenTextures(1, &_white);
        glBindTexture(GL_TEXTURE_2D, _white);
        // The default minifying filter expects mipmaps; with this single level the texture would
        // be incomplete and sample as black, blotting out the plain colours.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        return true;
    }

    void frame() {
        glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
        glViewport(0, 0, _width, _height);
        // glClear obeys the scissor box, so a test left on by other code would leave part of the
        // target uncleared.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        if (_quads.empty()) return;
        glUseProgram(_program);
        // Scale in xy, offset in zw: with a design width of 768, x = 0 lands on -1, 384 on 0 and
        // 768 on 1.
        const float proj[4] = {2.f / _designWidth, 2.f / _designHeight, -1.f, -1.f};
        glUniform4fv(_proj, 1, proj);
        glBindBuffer(GL_ARRAY_BUFFER, _vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(_quads.size() * sizeof(engine::QuadVertices)), _quads.data(),
                     GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
        using engine::V2F_C4B_T2F;
        const GLsizei stride = sizeof(V2F_C4B_T2F);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(V2F_C4B_T2F, position)));
        // Normalised, so colour bytes 0 to 255 reach the shader as 0 to 1.
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<void*>(offsetof(V2F_C4B_T2F, color)));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(V2F_C4B_T2F, texCoords)));
        if (_blending) glEnable(GL_BLEND);
        else glDisable(GL_BLEND);
        // The sampler uniform is never set and keeps its initial value 0, which is this unit.
        glActiveTexture(GL_TEXTURE0);
        // No GL blend factor has this value, so the first run sets its own function whatever was
        // bound before.
        engine::BlendFunc bound{0xffffffffu, 0xffffffffu};
        for (const Run& r : _runs) {
            // Recorded runs start at rising positions, so once one starts past the kept quads the
            // later ones do too.
            if (size_t(r.first) >= _quads.size()) break;
            // A run across the limit is shortened: first 16380 and count 10 with 16383 quads
            // leaves 3.
            const GLsizei count = GLsizei(std::min<size_t>(size_t(r.count), _quads.size() - size_t(r.first)));
            if (r.blend != bound) {
                glBlendFunc(r.blend.src, r.blend.dst);
                bound = r.blend;
            }
            glBindTexture(GL_TEXTURE_2D, r.texture ? r.texture : _white);
            // The last argument is a byte offset into the bound index buffer: a run starting at
            // quad 3 begins at 3 * 6 * 2 = 36.
            glDrawElements(GL_TRIANGLES, count * 6, GL_UNSIGNED_SHORT,
                           reinterpret_cast<void*>(uintptr_t(r.first) * 6 * sizeof(GLushort)));
        }
    }

    size_t quadCount() const { return _quads.size(); }
    // Off: every run drawn without blending (the one-opaque-picture baseline).
    void setBlending(bool on) { _blending = on; }

    ~MinimalLoop() {
        if (_program) glDeleteProgram(_program);
        if (_vbo) glDeleteBuffers(1, &_vbo);
        if (_ibo) glDeleteBuffers(1, &_ibo);
        if (_white) glDeleteTextures(1, &_white);
    }

private:
    std::vector<engine::QuadVertices> _quads;
    std::vector<Run> _runs;
    GLuint _framebuffer = 0;
    int _width = 1, _height = 1;
    float _designWidth = 1.f, _designHeight = 1.f;
    GLuint _program = 0, _vbo = 0, _ibo = 0, _white = 0;
    GLint _proj = -1;
    bool _blending = true;
};

} // namespace bench

namespace bench {

// A renderer that only remembers what it was given: the quads of one visit in drawing order, with the
// runs a perfect batcher would send (consecutive quads sharing texture and blend function).
class RecordingRenderer : public engine::Renderer {
public:
    void drawQuads(engine::Texture2D* texture, const engine::BlendFunc& blend, const engine::QuadVertices* quads,
                   size_t count, engine::ShaderKind shader) override;
    // Clipping is not recorded, so quads inside a scissor are kept whole.
    void pushScissor(const engine::Rect&) override {}
    void popScissor() override {}
    void flush() override {}

    // Both grow together, and runs index into quads; nothing here empties them, so a second visit
    // is appended to the first.
    std::vector<engine::QuadVertices> quads;
    std::vector<MinimalLoop::Run> runs;
};

} // namespace bench

#include "engine/render/Texture2D.h"

// Quads drawn with another shader kind, or without a texture, are recorded under name 0 and
// replayed as plain colour.
inline void bench::RecordingRenderer::drawQuads(engine::Texture2D* texture, const engine::BlendFunc& blend,
                                                const engine::QuadVertices* q, size_t count, engine::ShaderKind shader) {
    if (!q || count == 0) return;
    GLuint name = 0;
    if (shader == engine::ShaderKind::TextureColor && texture) {
        name = texture->getDeviceName();
        if (!name) return; // the engine draws nothing for it either
    }
    // A new run starts at the current end of the quads with count 0, so it must be pushed before
    // the insert. Two quads and then three with the same texture and blend make one run of 5; a
    // different texture next starts a run at 5.
    if (runs.empty() || runs.back().texture != name || runs.back().blend != blend)
        runs.push_back(MinimalLoop::Run{name, GLsizei(quads.size()), 0, blend});
    quads.insert(quads.end(), q, q + count);
    runs.back().count += GLsizei(count);
}
