// A window into the running game for the browser tests: which stage shows, where a few of its nodes
// are on the page (CSS pixels of the canvas) and whether they are moving, and the kitchen's state. The
// tests touch those places through the browser's own touch events, as a finger would, and watch the
// state change. Nothing here changes the game.
#include "Autoplay.h"
#include "engine/Engine.h"
#include "front/MainScreen.h"
#include "gate/GrownUpsGate.h"
#include "workshop/BatterKitchen.h"
#include "workshop/CakeSelection.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <nlohmann/json.hpp>

#include <string>

namespace web {
namespace {

using engine::Node;
using engine::Vec2;

// A point of `space` (null: GL coordinates) in the canvas's CSS pixels.
Vec2 toPage(const Node* space, const Vec2& p) {
    engine::GLView* view = engine::Director::getInstance().getOpenGLView();
    if (!view) return Vec2();
    const Vec2 gl = space ? space->convertToWorldSpace(p) : p;
    const Vec2 frame = view->glToView(gl);
    double cssW = 1, cssH = 1;
    emscripten_get_element_css_size("#canvas", &cssW, &cssH);
    const engine::Size size = view->getFrameSize();
    return Vec2(float(frame.x * cssW / std::max(1.f, size.width)), float(frame.y * cssH / std::max(1.f, size.height)));
}

nlohmann::json describe(const Node* node) {
    if (!node) return nullptr;
    const engine::Rect box = node->getBoundingBox();
    const Node* parent = node->getParent();
    const Vec2 a = toPage(parent, Vec2(box.getMinX(), box.getMinY()));
    const Vec2 b = toPage(parent, Vec2(box.getMaxX(), box.getMaxY()));
    bool shown = true;
    for (const Node* n = node; n; n = n->getParent()) shown = shown && n->isVisible();
    return {{"x", (a.x + b.x) / 2},
            {"y", (a.y + b.y) / 2},
            {"width", std::abs(b.x - a.x)},
            {"height", std::abs(b.y - a.y)},
            {"tag", node->getTag()},
            {"busy", node->getNumberOfRunningActions()},
            {"visible", shown}};
}

// A kitchen item as describe() gives a node, from the values the kitchen shows of it.
nlohmann::json describe(const BatterKitchen* k, BatterKitchen::Item item) {
    const BatterKitchen::Look look = k->look(item);
    if (!look.exists) return nullptr;
    const Vec2 a = toPage(k, Vec2(look.box.getMinX(), look.box.getMinY()));
    const Vec2 b = toPage(k, Vec2(look.box.getMaxX(), look.box.getMaxY()));
    return {{"x", (a.x + b.x) / 2},           {"y", (a.y + b.y) / 2},
            {"width", std::abs(b.x - a.x)},   {"height", std::abs(b.y - a.y)},
            {"busy", look.animating ? 1 : 0}, {"visible", look.visible && k->isVisible()}};
}

template <typename T> T* layerOf() {
    engine::Scene* scene = engine::Director::getInstance().getRunningScene();
    if (!scene) return nullptr;
    for (Node* child : scene->getChildren())
        if (auto* layer = dynamic_cast<T*>(child)) return layer;
    return nullptr;
}

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* tovanelleProbe() {
    static std::string text;
    nlohmann::json out;
    out["stage"] = autoplay::stageName(autoplay::currentStage());
    out["inputOn"] = engine::Director::getInstance().getEventDispatcher().isEnabled();
    nlohmann::json nodes = nlohmann::json::object();
    out["gameTime"] = engine::Director::getInstance().getTotalTime();
    // Frames drawn so far, and whether the drawing waits for a new GL context.
    out["frames"] = engine::Director::getInstance().getTotalFrames();
    out["graphicsLost"] = engine::Director::getInstance().isGraphicsLost();
    if (auto* menu = layerOf<MainScreen>()) {
        nodes["play"] = describe(menu->playButton());
        nodes["more"] = describe(menu->moreButton());
    }
    if (auto* sel = layerOf<CakeSelection>())
        for (size_t i = 0; i < sel->cakes().size(); ++i)
            nodes["cake" + std::to_string(i + 1)] = describe(sel->cakes()[i]);
    if (auto* k = layerOf<BatterKitchen>()) {
        nodes["stoveKnob"] = describe(k, BatterKitchen::Item::StoveKnob);
        nodes["fryPan"] = describe(k, BatterKitchen::Item::FryPan);
        const engine::Rect t = BatterKitchen::kPanTarget;
        const Vec2 centre = toPage(k, Vec2(t.getMidX(), t.getMidY()));
        nodes["panTarget"] = {{"x", centre.x}, {"y", centre.y}};
        const char* const states[] = {"idle", "held", "placed"};
        out["kitchen"] = {{"gasOn", k->isGasOn()},
                          {"pan", states[static_cast<int>(k->stateOf(BatterKitchen::Item::FryPan))]}};
    }
    // The grown-ups' gate, when it shows: what it asks (as a grown-up reads it) and where its keys are.
    if (engine::Scene* scene = engine::Director::getInstance().getRunningScene())
        if (Node* gate = scene->getChildByName(gate::kGateName)) {
            std::function<Node*(Node*, const std::string&)> find = [&](Node* root, const std::string& name) -> Node* {
                if (root->getName() == name) return root;
                for (Node* child : root->getChildren())
                    if (Node* hit = find(child, name)) return hit;
                return nullptr;
            };
            nlohmann::json keys = nlohmann::json::object();
            for (int d = 0; d <= 9; ++d)
                if (Node* key = find(gate, "key-" + std::to_string(d))) keys[std::to_string(d)] = describe(key);
            auto* question = dynamic_cast<engine::Label*>(find(gate, gate::kQuestionName));
            out["gate"] = {{"question", question ? question->getString() : ""}, {"keys", keys}};
        }
    out["nodes"] = nodes;
    text = out.dump();
    return text.c_str();
}

} // namespace web

// Holds the game's clock still (actions, particles and timers stop; frames are still drawn), or lets
// it run again: a test compares two frames of a scene whose sparkles never stand still.
extern "C" EMSCRIPTEN_KEEPALIVE void tovanelleHoldTime(int hold) {
    engine::Director::getInstance().getScheduler().setTimeScale(hold ? 0.f : 1.f);
}
