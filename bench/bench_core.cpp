// Core costs: stepping 10,000 running actions, and visiting a 2,000-node tree (transforms and quad
// submission to a renderer that draws nothing). Each is a median over runs, with a ratio against a
// baseline measured in the same run: a plain loop doing the same arithmetic on a flat array.
#include "engine/Engine.h"
#include "engine/render/Renderer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace engine;
using Clock = std::chrono::steady_clock;

namespace {

// Takes its own copy, so the caller's runs keep their order. The vector must not be empty; an even
// count gives the upper of the two middle values, and 15 runs give index 7.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Returns the nanoseconds of a single call; callers divide by their item count to get the cost per
// item.
template <typename F> double timeIt(F&& f) {
    const auto t0 = Clock::now();
    f();
    return std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
}

class PlainView : public GLView {
public:
    PlainView() { setFrameSize(768, 1024); }
};

} // namespace

int main(int argc, char** argv) {
    // At least 3 runs: a smaller number, or text that atoi reads as 0, becomes 3, so the medians
    // always have values to pick from.
    const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
    Director& director = Director::getInstance();
    auto* view = new PlainView();
    view->autorelease(); // the director keeps it
    director.setOpenGLView(view);

    // ---- 10,000 actions ----
    constexpr int kActions = 10000;
    Scene* scene = Scene::create();
    director.runWithScene(scene);
    director.setFixedStep(1.f / 60.f);
    director.mainLoop(1.f / 60.f);
    for (int i = 0; i < kActions; ++i) {
        Node* n = Node::create();
        scene->addChild(n);
        // Each node goes 10 right and 10 back in one second, so it never drifts and its action
        // never runs out during the timing.
        n->runAction(RepeatForever::create(
            Sequence::create(MoveBy::create(0.5f, Vec2(10, 0)), MoveBy::create(0.5f, Vec2(-10, 0)), nullptr)));
    }
    // One whole frame passes with every action attached before the clock starts, keeping
    // first-frame work out of the runs.
    director.mainLoop(1.f / 60.f);
    std::vector<double> actionRuns, actionBase;
    std::vector<Vec2> flat(kActions);
    for (int r = 0; r < runs; ++r) {
        // Calls the action manager directly, so no visit or drawing is counted.
        actionRuns.push_back(timeIt([&] { director.getActionManager().update(1.f / 60.f); }) / kActions);
        actionBase.push_back(timeIt([&] {
                                 for (auto& p : flat) p = p.lerp(Vec2(10, 0), 0.5f);
                             }) /
                             kActions);
    }
    // The visit below starts at the scene: nodes left here would be walked too, while the time is
    // still divided by 2,000.
    scene->removeAllChildren();

    // ---- 2,000-node visit ----
    constexpr int kNodes = 2000;
    Node* root = Node::create();
    scene->addChild(root);
    Node* parent = root;
    // Every 50th sprite hangs from the root and becomes the parent of the next 49: 40 groups of
    // 50, with z-orders 0 to 2 mixed among siblings.
    for (int i = 0; i < kNodes; ++i) {
        Sprite* s = Sprite::create();
        s->setContentSize(Size(10, 10));
        s->setPosition(Vec2(float(i % 40), float(i / 40)));
        s->setRotation(float(i % 17));
        (i % 50 == 0 ? root : parent)->addChild(s, i % 3);
        if (i % 50 == 0) parent = s;
    }
    NullRenderer renderer;
    std::vector<double> visitRuns, visitBase;
    std::vector<AffineTransform> mats(kNodes);
    for (int r = 0; r < runs; ++r) {
        visitRuns.push_back(timeIt([&] {
                                renderer.beginFrame();
                                scene->visit(renderer, AffineTransform::IDENTITY);
                                renderer.endFrame();
                            }) /
                            kNodes);
        visitBase.push_back(timeIt([&] {
                                // Each product needs the one before it, as a child's transform
                                // needs its parent's; restarting from identity makes every run end
                                // at (2000, 2000).
                                AffineTransform acc = AffineTransform::IDENTITY;
                                for (auto& m : mats) {
                                    m = acc * AffineTransform::translation(1, 1);
                                    acc = m;
                                }
                            }) /
                            kNodes);
    }
    // The printed ratios divide median by median, not run by run.
    const double a = median(actionRuns), ab = median(actionBase);
    const double v = median(visitRuns), vb = median(visitBase);
    std::printf("actions: %d running, %.1f ns per action per frame (median of %d), baseline %.1f ns, ratio %.1f\n",
                kActions, a, runs, ab, a / ab);
    std::printf("visit: %d nodes, %.1f ns per node per frame (median of %d), baseline %.1f ns, ratio %.1f\n", kNodes, v,
                runs, vb, v / vb);
    director.reset();
    return 0;
}
