// JNI helpers of the Android platform: per-thread environments, class and method lookups, exceptions
// and text.
#include "engine/platform/android/JavaClasses.h"

#include "engine/base/Log.h"
#include "engine/platform/android/AndroidPlatform.h"


namespace engine {
namespace android {
namespace {

// Detaches a thread this code attached when the thread ends (the JVM aborts on a thread that ends
// attached).
struct Attachment {
    JavaVM* vm = nullptr;
    ~Attachment() {
        if (vm) vm->DetachCurrentThread();
    }
};
thread_local Attachment t_attachment;

} // namespace

JNIEnv* threadEnv() {
    JavaVM* vm = javaVM();
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    const jint got = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (got == JNI_OK) return env;
    if (got != JNI_EDETACHED) return nullptr;
#if defined(__ANDROID__)
    if (vm->AttachCurrentThread(&env, nullptr) != JNI_OK) return nullptr;
#else
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return nullptr;
#endif
    t_attachment.vm = vm;
    return env;
}

bool clearException(JNIEnv* env, const char* what) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    log("JNI: %s threw an exception", what);
    return true;
}

jclass findEngineClass(JNIEnv* env, const char* name) {
    jclass local = env->FindClass(name);
    if (!local) {
        env->ExceptionClear();
        log("JNI: class %s not found; what it does is skipped", name);
        return nullptr;
    }
    auto global = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    return global;
}

jmethodID findStaticMethod(JNIEnv* env, jclass cls, const char* className, const char* name, const char* signature) {
    if (!cls) return nullptr;
    jmethodID method = env->GetStaticMethodID(cls, name, signature);
    if (!method) {
        env->ExceptionClear();
        log("JNI: %s.%s%s not found, skipped", className, name, signature);
    }
    return method;
}

} // namespace android
} // namespace engine
