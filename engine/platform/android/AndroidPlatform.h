// The Android platform: the JNI glue between the host's GL surface (GameRenderer's natives) and the
// engine, and the platform's seams: packaged files from the app package's assets, the writable
// folder asked of the host (its files folder), sound through the host's players, labels in the font
// shipped with the packaged files. Only the Android library compiles this folder (on a device, and
// for the host's architecture in the embedded-JVM suite).
#pragma once

#include <functional>

#include <jni.h>

#include <memory>
#include <string>

namespace engine {
class Application;
class AudioBackend;
class PackagedFiles;
namespace android {

// The JVM the library was loaded into (set in JNI_OnLoad).
JavaVM* javaVM();
// The app's Java class whose static showMessageBox(String title, String text) shows the native
// message box ("a/b/C" form); without one, message boxes are skipped.
void setMessageBoxClass(const char* className);

// The seams' Android implementations (bound to their Java classes in JNI_OnLoad).
std::unique_ptr<PackagedFiles> createAssetPackagedFiles();
std::unique_ptr<AudioBackend> createHostAudioBackend();
void bindPackagedAssets(JNIEnv* env);
void bindAudioPlayers(JNIEnv* env);
void bindAppFolders(JNIEnv* env);
// The host's files folder (AppFolders.filesFolder), "" when the host has none.
std::string askFilesFolder();

} // namespace android
} // namespace engine

// Supplied by the app: the native start-up entry, called once on the GL thread before the engine
// makes its view. It creates the application object and returns it.
engine::Application* tovanelleAndroidAppInit(JNIEnv* env);

namespace engine::android {
// Who makes the game's frames on the GL thread: by default the director's main loop with the real
// elapsed time; a driver set here (the game playing itself, for the device suite) takes its place.
void setFrameDriver(std::function<void(float dt)> driver);
// How many times the surface's GL context was made (1 after the first onSurfaceCreated).
int surfacesCreated();
} // namespace engine::android
