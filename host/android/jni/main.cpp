// The game's native start-up entry on Android: installs the JNI host port (the game's way out to the
// activity) and creates the application object. The engine's Android glue calls it once, on the GL
// thread, before it makes the game's view.
#include "AutoplayRun.h"
#include "bridge/NativeInterface.h"
#include "bridge/jni/JniHostPort.h"
#include "engine/platform/android/AndroidPlatform.h"
#include "shell/GameApp.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"

#include <memory>

engine::Application* tovanelleAndroidAppInit(JNIEnv* /*env*/) {
    // The GL thread is the game's main thread: the port is installed here so callbacks from the
    // host's other threads are handed over to it.
    NativeInterface::setHostPort(std::make_unique<JniHostPort>(engine::android::javaVM()));
    engine::android::setMessageBoxClass(hostclasses::kActivity);
    engine::Application* app = gameAppMain();
    if (app) startAutoplayIfAsked();
    return app;
}

// The system is short of memory (the activity's onTrimMemory, handed to the GL thread, which is the
// game's main thread): the game drops what no scene holds and the scene goes on as it was.
extern "C" JNIEXPORT void JNICALL Java_com_quorvane_engine_GameRenderer_nativeOnTrimMemory(JNIEnv*, jclass, jint level) {
    engine::log("low memory (level %d): dropping what no scene holds", int(level));
    engine::Director::getInstance().trimMemory();
}
