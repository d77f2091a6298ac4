// The game's native start-up entry on Android: installs the JNI host port (the game's way out to the
// activity) and creates the application object. The engine's Android glue calls it once, on the GL
// thread, before it makes the game's view.
#include "bridge/NativeInterface.h"
#include "bridge/jni/JniHostPort.h"
#include "engine/platform/android/AndroidPlatform.h"
#include "shell/GameApp.h"

#include <memory>

engine::Application* tovanelleAndroidAppInit(JNIEnv* /*env*/) {
    // The GL thread is the game's main thread: the port is installed here so callbacks from the
    // host's other threads are handed over to it.
    NativeInterface::setHostPort(std::make_unique<JniHostPort>(engine::android::javaVM()));
    engine::android::setMessageBoxClass(hostclasses::kActivity);
    return gameAppMain();
}
