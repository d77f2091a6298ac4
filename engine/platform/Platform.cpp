// The main loop, shared by the desktop and headless platforms.
#include "engine/platform/Platform.h"

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/TextureCache.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/platform/desktop/DesktopPlatform.h"
#include "engine/render/FrameView.h"

#include <chrono>
#include <thread>

namespace engine {

int runMainLoop(Application& app) {
    using Clock = std::chrono::steady_clock;
    Director& director = Director::getInstance();
    app.initGLContextAttrs();
    int code = 0;
    if (!app.applicationDidFinishLaunching()) {
        log("the application did not start");
        code = 1;
    } else if (!director.getOpenGLView()) {
        log("the application made no view");
        code = 1;
    } else {
        Clock::time_point last = Clock::now();
        for (;;) {
            GLView* view = director.getOpenGLView();
            if (!view || !view->pollEvents() || view->isCloseRequested() || director.isEnding()) break;
            const Clock::time_point frameStart = Clock::now();
            const float dt = std::chrono::duration<float>(frameStart - last).count();
            last = frameStart;
            if (view->isMinimised()) {
                // Paused: nothing to draw, wake now and then for the restore event.
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                continue;
            }
            director.mainLoop(dt); // the director clamps a stalled frame
            const float interval = std::max(0.001f, director.getAnimationInterval());
            std::this_thread::sleep_until(
                frameStart + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<float>(interval)));
        }
    }
    // Files being written are finished before the process goes.
    RenderTexture::finishPendingSaves();
    director.reset();
    TextureCache::getInstance().removeAllTextures();
    director.setOpenGLView(nullptr);
    AutoreleasePool::instance().drain();
    shutdownDesktopPlatform();
    return code;
}

} // namespace engine
