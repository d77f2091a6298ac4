// The native methods the host calls, exported under their JNI names so the JVM finds them by name
// once the host has loaded the library. Each may arrive on any host thread; the game side
// (HostCallbacks) only stores a value or hands its work to the main thread.
#include "bridge/NativeInterface.h"
#include "bridge/jni/HostClasses.h"

#include <jni.h>

extern "C" {

// Declared by the host activity: static native void nativeUnzipCallBack(boolean succeeded).
JNIEXPORT void JNICALL TOVANELLE_ACTIVITY_NATIVE(nativeUnzipCallBack)(JNIEnv*, jclass, jboolean succeeded) {
    HostCallbacks::unzipFinished(succeeded != JNI_FALSE);
}

// Declared by the host activity: static native void nativeImageDownloaded(boolean succeeded).
JNIEXPORT void JNICALL TOVANELLE_ACTIVITY_NATIVE(nativeImageDownloaded)(JNIEnv*, jclass, jboolean succeeded) {
    HostCallbacks::imageDownloaded(succeeded != JNI_FALSE);
}

// Declared by com.jni.NativeJNI.NativeJNI: static native void getScaleRatio(float ratio).
JNIEXPORT void JNICALL TOVANELLE_NATIVEJNI_NATIVE(getScaleRatio)(JNIEnv*, jclass, jfloat ratio) {
    HostCallbacks::scaleRatioChanged(ratio);
}

} // extern "C"
