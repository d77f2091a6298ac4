// The Android platform: the JNI glue between the host's GL surface (GameRenderer's natives) and the
// engine. Only an Android build compiles this folder.
#pragma once

#include <jni.h>

namespace engine {
class Application;
namespace android {

// The JVM the library was loaded into (set in JNI_OnLoad).
JavaVM* javaVM();
// The app's Java class whose static showMessageBox(String title, String text) shows the native
// message box ("a/b/C" form); without one, message boxes are skipped.
void setMessageBoxClass(const char* className);

} // namespace android
} // namespace engine

// Supplied by the app: the native start-up entry, called once on the GL thread before the engine
// makes its view. It creates the application object and returns it.
engine::Application* tovanelleAndroidAppInit(JNIEnv* env);
