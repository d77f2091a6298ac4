// The application base class: the object the platform calls at launch, when the app goes to the
// background and when it comes back. One per process.
#pragma once

#include "engine/platform/GLView.h"

namespace engine {

class Application {
public:
    Application();
    virtual ~Application();
    static Application* getInstance();

    // Asked before the GL surface is made.
    virtual void initGLContextAttrs() {}
    // The GL surface exists: build the first scene. Returns false to quit.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}

private:
    static Application* s_instance;
};

} // namespace engine
