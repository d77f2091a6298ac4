// Shared by the particle and skeleton tests: a renderer that keeps every drawQuads call, and the
// folder of small fixture files those tests load.
#pragma once

#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

#include <string>
#include <vector>

namespace fxtest {

struct RecordingRenderer : engine::Renderer {
    struct Call {
        engine::Texture2D* texture;
        engine::BlendFunc blend;
        std::vector<engine::QuadVertices> quads;
    };
    std::vector<Call> calls;

    void drawQuads(engine::Texture2D* texture, const engine::BlendFunc& blend, const engine::QuadVertices* quads,
                   size_t count, engine::ShaderKind) override {
        calls.push_back(Call{texture, blend, std::vector<engine::QuadVertices>(quads, quads + count)});
    }
    void pushScissor(const engine::Rect&) override {}
    void popScissor() override {}
    void flush() override {}

    size_t quadCount() const {
        size_t n = 0;
        for (const Call& c : calls) n += c.quads.size();
        return n;
    }
};

inline std::string fixtures() { return std::string(TOVANELLE_SOURCE_DIR) + "/tests/fixtures/fx/"; }

inline engine::Vec2 centre(const engine::QuadVertices& q) {
    return (q.bl.position + q.br.position + q.tl.position + q.tr.position) * 0.25f;
}

} // namespace fxtest
