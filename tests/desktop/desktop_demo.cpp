// A small desktop program that shows the engine's test scene in a real window: coloured layers,
// sprites turned, scaled, skewed and faded, a label, a masked picture made through render targets,
// and a scroll strip of buttons. It can save what it shows and ends when its window is closed.
//
//   desktop_demo [--width W] [--height H] [--screenshot FILE] [--frames N] [--quit-after N]
//
// --screenshot writes the view's picture after N frames (default 30); --quit-after ends the
// program on its own after N frames (for scripted runs that do not close the window).
#include "engine/Engine.h"
#include "engine/platform/desktop/DesktopPlatform.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace engine;

namespace {

struct DemoOptions {
    int width = 576;
    int height = 768;
    std::string screenshot;
    int screenshotFrame = 30;
    int quitAfter = 0;
};

Image makeImage(int w, int h, const std::function<Color4B(float u, float v)>& colour) {
    Image img;
    img.width = w;
    img.height = h;
    img.rgba.resize(size_t(w) * h * 4, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Color4B c = colour((float(x) + 0.5f) / float(w), (float(y) + 0.5f) / float(h));
            uint8_t* p = &img.rgba[(size_t(y) * w + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    return img;
}

uint8_t mix(float a, float b, float t) { return static_cast<uint8_t>(std::lround(a + (b - a) * t)); }

// A round cake seen from the side: sponge, cream stripe and icing, with a soft edge.
Texture2D* cakeTexture() {
    return Texture2D::createWithImage(makeImage(220, 160, [](float u, float v) {
        const float dx = (u - 0.5f) * 2.f;
        const float edge = 1.f - std::fabs(dx);
        const uint8_t a = static_cast<uint8_t>(std::min(1.f, edge * 60.f) * 255.f);
        if (v < 0.22f) return Color4B(255, 250, 252, a);                           // icing
        if (v < 0.3f) return Color4B(240, 120, 160, a);                            // jam
        if (v < 0.55f) return Color4B(mix(236, 214, v), mix(190, 160, v), 110, a); // sponge
        if (v < 0.62f) return Color4B(255, 236, 240, a);                           // cream
        return Color4B(mix(230, 200, v), mix(180, 140, v), 100, a);                // sponge
    }));
}

Texture2D* discTexture(Color4B inner, Color4B outer) {
    return Texture2D::createWithImage(makeImage(64, 64, [=](float u, float v) {
        const float r = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f)) * 2.f;
        if (r > 1.f) return Color4B(0, 0, 0, 0);
        const float t = r * r;
        const uint8_t a = static_cast<uint8_t>(std::min(1.f, (1.f - r) * 16.f) * 255.f);
        return Color4B(mix(inner.r, outer.r, t), mix(inner.g, outer.g, t), mix(inner.b, outer.b, t), a);
    }));
}

Texture2D* stripesTexture() {
    return Texture2D::createWithImage(makeImage(128, 128, [](float u, float v) {
        const bool on = (int(std::floor((u + v) * 8.f)) % 2) == 0;
        return on ? Color4B(255, 214, 102, 255) : Color4B(255, 160, 90, 255);
    }));
}

class DemoScene {
public:
    static Scene* create() {
        Scene* scene = Scene::create();
        const Size win = Director::getInstance().getWinSize();
        scene->addChild(LayerColor::create(Color4B(255, 228, 236, 255)));
        // The table.
        LayerColor* table = LayerColor::create(Color4B(178, 120, 84, 255), win.width, 300);
        scene->addChild(table);

        Label* title = Label::createWithSystemFont("Tovanelle", "Arial", 72);
        title->setTextColor(Color4B(190, 40, 110, 255));
        title->setPosition(win.width / 2, win.height - 90);
        scene->addChild(title);
        Label* subtitle = Label::createWithSystemFont("engine test scene", "Arial", 30);
        subtitle->setTextColor(Color4B(120, 60, 90, 255));
        subtitle->setPosition(win.width / 2, win.height - 150);
        scene->addChild(subtitle);

        Sprite* cake = Sprite::createWithTexture(cakeTexture());
        cake->setPosition(win.width / 2, 420);
        cake->setScale(1.6f);
        scene->addChild(cake);

        // Cherries: rotated, scaled, skewed and faded copies of one texture (one draw call).
        Texture2D* cherry = discTexture(Color4B(255, 90, 90, 255), Color4B(170, 0, 30, 255));
        const float xs[5] = {250, 320, 384, 448, 518};
        for (int i = 0; i < 5; ++i) {
            Sprite* s = Sprite::createWithTexture(cherry);
            s->setPosition(xs[i], float(560 + (i % 2) * 14));
            s->setScale(0.5f + 0.1f * float(i));
            s->setRotation(20.f * float(i));
            if (i == 1) s->setSkewX(25.f);
            if (i == 3) s->setOpacity(140);
            scene->addChild(s);
        }
        Sprite* spinner = Sprite::createWithTexture(stripesTexture());
        spinner->setPosition(130, 760);
        spinner->setScale(0.8f);
        spinner->runAction(RepeatForever::create(RotateBy::create(4.f, 360.f)));
        scene->addChild(spinner);

        // A picture made offscreen: stripes masked by a disc (mask ONE/ZERO, picture DST_ALPHA/ZERO).
        scene->addChild(maskedStripes(Vec2(640, 760)));

        // A strip of buttons under the cake.
        ui::ScrollView* strip = ui::ScrollView::create();
        strip->setContentSize(Size(600, 150));
        strip->setAnchorPoint(Vec2(0.5f, 0.5f));
        strip->setPosition(win.width / 2, 140);
        strip->setInnerContainerSize(Size(1400, 150));
        LayerColor* panel = LayerColor::create(Color4B(255, 250, 240, 255), 1400, 150);
        strip->addChild(panel, -1);
        Texture2D* thumbs[3] = {discTexture(Color4B(255, 255, 255, 255), Color4B(250, 170, 200, 255)),
                                discTexture(Color4B(255, 250, 200, 255), Color4B(240, 190, 60, 255)),
                                discTexture(Color4B(210, 240, 255, 255), Color4B(90, 150, 230, 255))};
        for (int i = 0; i < 9; ++i) {
            ui::Button* b = ui::Button::create();
            b->setContentSize(Size(64, 64));
            Sprite* face = Sprite::createWithTexture(thumbs[i % 3]);
            face->setPosition(32, 32);
            b->addChild(face);
            b->setScale(1.6f);
            b->setPosition(110.f + 150.f * float(i), 75.f);
            b->setTag(501 + i);
            b->addClickEventListener([](Ref* sender) { log("Tag : %d", static_cast<Node*>(sender)->getTag()); });
            strip->addChild(b, 100);
        }
        strip->jumpToRight();
        strip->scrollToLeft(1.f, true);
        scene->addChild(strip);
        return scene;
    }

private:
    static Sprite* maskedStripes(const Vec2& at) {
        Sprite* image = Sprite::createWithTexture(stripesTexture());
        Sprite* mask = Sprite::createWithTexture(discTexture(Color4B(255, 255, 255, 255), Color4B(255, 255, 255, 255)));
        mask->setScale(1.f);
        const Size ms = mask->getContentSize();
        image->setPosition(ms.width / 2, ms.height / 2);
        mask->setPosition(ms.width / 2, ms.height / 2);
        mask->setBlendFunc(BlendFunc{blend::ONE, blend::ZERO});
        mask->getTexture()->setAliasTexParameters();
        image->setBlendFunc(BlendFunc{blend::DST_ALPHA, blend::ZERO});
        RenderTexture* target = RenderTexture::create(int(ms.width), int(ms.height));
        target->begin();
        target->drawNode(mask);
        target->drawNode(image);
        target->end();
        Sprite* result = Sprite::createWithTexture(target->getTexture());
        result->setFlippedY(true);
        result->setScale(2.f);
        result->setPosition(at);
        return result;
    }
};

class DemoApp : public Application {
public:
    explicit DemoApp(const DemoOptions& options) : _options(options) {}

    bool applicationDidFinishLaunching() override {
        GLView* view = GLView::createWithTitle("Tovanelle");
        if (!view || !view->isOpenGLReady()) return false;
        Director& director = Director::getInstance();
        director.setOpenGLView(view);
        view->setDesignResolutionSize(768, 1024, ResolutionPolicy::EXACT_FIT);
        director.setAnimationInterval(1.f / 60.f);
        Scene* scene = DemoScene::create();
        director.runWithScene(scene);
        // Scripted runs: a picture after some frames, an exit after more.
        scene->schedule(
            [this](float) {
                ++_frames;
                const Size frame = Director::getInstance().getOpenGLView()->getFrameSize();
                if (frame != _lastFrame) {
                    _lastFrame = frame;
                    std::printf("frame %.0fx%.0f\n", frame.width, frame.height);
                    std::fflush(stdout);
                }
                if (!_options.screenshot.empty() && _frames == _options.screenshotFrame) {
                    const bool ok = saveScreenshot(_options.screenshot);
                    std::printf("screenshot %s: %s\n", _options.screenshot.c_str(), ok ? "written" : "failed");
                    std::fflush(stdout);
                }
                if (_options.quitAfter > 0 && _frames >= _options.quitAfter) Director::getInstance().end();
            },
            0.f, "demo-script");
        std::printf("window open\n");
        std::fflush(stdout);
        return true;
    }

    void applicationDidEnterBackground() override {
        Director::getInstance().stopAnimation();
        log("paused");
    }
    void applicationWillEnterForeground() override {
        Director::getInstance().startAnimation();
        log("resumed");
    }

private:
    DemoOptions _options;
    int _frames = 0;
    Size _lastFrame;
};

} // namespace

// Leak checks (sanitizer builds): the D-Bus client library and SDL's EGL loader keep small
// allocations for the life of the process that nothing frees at exit. Everything of ours is checked.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\nleak:libSDL2-2.0.so\n"; }
// Thread checks: Mesa's software rasteriser synchronises its own worker threads in ways the checker
// cannot see (its code is not instrumented); races reported inside the driver are not ours.
extern "C" const char* __tsan_default_suppressions() { return "race:swrast_dri.so\n"; }

int main(int argc, char** argv) {
    DemoOptions options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        const char* value = argv[i + 1];
        if (key == "--width") options.width = std::atoi(value);
        else if (key == "--height") options.height = std::atoi(value);
        else if (key == "--screenshot") options.screenshot = value;
        else if (key == "--frames") options.screenshotFrame = std::atoi(value);
        else if (key == "--quit-after") options.quitAfter = std::atoi(value);
        else {
            std::fprintf(stderr, "unknown option %s\n", key.c_str());
            return 2;
        }
    }
    setLogEcho(true);
    PlatformOptions platform;
    platform.windowWidth = options.width;
    platform.windowHeight = options.height;
    platform.audio = false;
    if (!installDesktopPlatform(platform)) return 1;
    DemoApp app(options);
    const int code = runMainLoop(app);
    std::printf("closed cleanly (%d)\n", code);
    return code;
}
