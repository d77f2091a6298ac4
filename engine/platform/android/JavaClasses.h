// The engine's own Java classes on Android (package com.quorvane.engine, in host/android/src), the
// JNI signatures of the static methods the engine calls on them, and the small JNI helpers the
// Android platform shares. The class references are taken once, in JNI_OnLoad (where the app's class
// loader is the one that finds them); a class the host lacks is logged and its calls are skipped.
#pragma once

#include "engine/platform/android/JavaText.h"

#include <jni.h>

namespace engine {
namespace android {

// GameRenderer declares the frame natives; the others are called by the engine.
inline constexpr char kPackagedAssetsClass[] = "com/quorvane/engine/PackagedAssets";
inline constexpr char kAppFoldersClass[] = "com/quorvane/engine/AppFolders";
inline constexpr char kAudioPlayersClass[] = "com/quorvane/engine/AudioPlayers";

// Where packaged files appear in the engine's full paths (no real file has this prefix on a device;
// the host's AudioPlayers knows it too, to open such a sound from the app's assets).
inline constexpr char kPackagedRoot[] = "/android_asset/";

// The calling thread's JNIEnv; a thread the JVM does not know is attached, and detached again when
// it ends. Null when there is no JVM.
JNIEnv* threadEnv();
// A global reference to `name`, found now (JNI_OnLoad); null, after a log line, when it is missing.
jclass findEngineClass(JNIEnv* env, const char* name);
// A static method of `cls`; null, after a log line, when it is missing.
jmethodID findStaticMethod(JNIEnv* env, jclass cls, const char* className, const char* name, const char* signature);
// Clears a pending Java exception, logging `what` threw. True when there was one.
bool clearException(JNIEnv* env, const char* what);

} // namespace android
} // namespace engine
