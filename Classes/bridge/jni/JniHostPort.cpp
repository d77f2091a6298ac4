/*
 * Turns each host request into a call of a static Java method: fetch this thread's JNIEnv, find
 * the class and method, call, then clear and log whatever Java threw. The void calls share
 * callVoid; cachePath walks the same steps itself because it needs the returned object. Methods
 * with text arguments create the Java strings first and leave their release to callVoid. The
 * signature string, the jvalue member filled in and the count of strings must agree, because the
 * compiler cannot check them against each other.
 */
#include "bridge/jni/JniHostPort.h"

#include "engine/base/Log.h"

#include <memory>
#include <utility>
#include <vector>

namespace {

// A local reference deleted when it goes out of scope.
class LocalRef {
public:
    // Takes over the reference. A JNIEnv and its local references belong to one thread, so the
    // object must be destroyed on the thread that made it; a null reference is accepted and
    // skipped.
    LocalRef(JNIEnv* env, jobject ref) : _env(env), _ref(ref) {}
    ~LocalRef() {
        if (_ref) _env->DeleteLocalRef(_ref);
    }
    // A copy would delete the same reference a second time.
    LocalRef(const LocalRef&) = delete;
    LocalRef& operator=(const LocalRef&) = delete;
    jobject get() const { return _ref; }

private:
    JNIEnv* _env;
    jobject _ref;
};

// Clears a pending Java exception (a failed lookup raises NoSuchMethodError or NoClassDefFoundError).
bool clearPendingException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    // JNI permits only a few calls while an exception is pending, so it has to be cleared before
    // the next lookup or call.
    env->ExceptionClear();
    return true;
}

// Looks a static method up; on failure logs it, clears the exception and returns false.
bool findStatic(JNIEnv* env, const std::string& cls, const char* name, const char* signature, jclass& outClass,
                jmethodID& outMethod) {
    // On success the caller owns outClass and must release it; on failure outClass is null and
    // nothing is left to release.
    outClass = env->FindClass(cls.c_str());
    if (!outClass) {
        clearPendingException(env);
        engine::log("JNI: class %s not found, %s skipped", cls.c_str(), name);
        return false;
    }
    outMethod = env->GetStaticMethodID(outClass, name, signature);
    if (!outMethod) {
        clearPendingException(env);
        // Callers wrap the class in a LocalRef only after success, so this path has to release it
        // itself.
        env->DeleteLocalRef(outClass);
        outClass = nullptr;
        engine::log("JNI: %s.%s%s not found, skipped", cls.c_str(), name, signature);
        return false;
    }
    return true;
}

void reportThrown(JNIEnv* env, const std::string& cls, const char* name) {
    if (clearPendingException(env)) engine::log("JNI: %s.%s threw an exception", cls.c_str(), name);
}

} // namespace

JniHostPort::JniHostPort(JavaVM* vm, std::string activityClass, std::string pluginsClass)
    : _vm(vm), _activity(std::move(activityClass)), _plugins(std::move(pluginsClass)) {}

// Returns the calling thread's JNIEnv, or null without a VM, when JNI 1.6 is not supported or when
// attaching fails. It is asked for at each call because a JNIEnv is valid only on its own thread.
JNIEnv* JniHostPort::env() const {
    if (!_vm) return nullptr;
    JNIEnv* env = nullptr;
    const jint got = _vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (got == JNI_OK) return env;
    // The game calls the host from its main thread, which the host normally runs as a Java thread;
    // a thread the JVM does not know yet is attached once and stays attached.
    if (got != JNI_EDETACHED) return nullptr;
#if defined(__ANDROID__)
    // Android's jni.h declares the first parameter as JNIEnv**, the desktop JDK's as void**, hence
    // the two forms of the same call.
    if (_vm->AttachCurrentThread(&env, nullptr) != JNI_OK) return nullptr;
#else
    if (_vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return nullptr;
#endif
    return env;
}

// Calls a static void method; `args` holds `stringArgs` leading jstring arguments this call made,
// which are released afterwards together with the class reference.
void JniHostPort::callVoid(const std::string& cls, const char* name, const char* signature, const jvalue* args,
                           int stringArgs) const {
    JNIEnv* e = env();
    if (!e) return;
    std::vector<std::unique_ptr<LocalRef>> strings;
    // The guards are set up before the lookup, so the strings are released even when the method is
    // missing and the function returns early. With a count of 0, args is not read here and may be
    // null.
    for (int i = 0; i < stringArgs; ++i) strings.push_back(std::make_unique<LocalRef>(e, args[i].l));
    jclass c = nullptr;
    jmethodID m = nullptr;
    if (!findStatic(e, cls, name, signature, c, m)) return;
    LocalRef classRef(e, c);
    // The "A" form takes its arguments as a jvalue array, which lets one function serve every
    // signature used here.
    e->CallStaticVoidMethodA(c, m, args);
    reportThrown(e, cls, name);
}

std::string JniHostPort::cachePath() {
    JNIEnv* e = env();
    if (!e) return {};
    jclass c = nullptr;
    jmethodID m = nullptr;
    // The name is looked up exactly as spelled, so it must match the Java method letter for
    // letter; a mismatch yields an empty path and a log line.
    if (!findStatic(e, _activity, "getCashPath", "()Ljava/lang/String;", c, m)) return {};
    LocalRef classRef(e, c);
    LocalRef result(e, e->CallStaticObjectMethod(c, m));
    // Checked before the result is used: after an exception there is no valid string to convert.
    if (clearPendingException(e)) {
        engine::log("JNI: %s.getCashPath threw an exception", _activity.c_str());
        return {};
    }
    return fromJavaString(e, static_cast<jstring>(result.get()));
}

void JniHostPort::unzipResources(const std::string& password) {
    JNIEnv* e = env();
    if (!e) return;
    jvalue args[1];
    args[0].l = newJavaString(e, password);
    // The 1 hands args[0] to callVoid for release; with 0 the string's local reference would stay
    // behind.
    callVoid(_activity, "unzipResources", "(Ljava/lang/String;)V", args, 1);
}

void JniHostPort::saveImageToLibrary() { callVoid(_activity, "saveImageToLibrary", "()V", nullptr, 0); }

void JniHostPort::openShareActivityWithScore(long long score) {
    jvalue args[1];
    args[0].j = jlong(score);
    // The count is 0 because the argument is a plain number: with 1, callVoid would try to delete
    // the score as if it were a reference.
    callVoid(_activity, "OpenShareActivityWithScore", "(J)V", args, 0);
}

void JniHostPort::openURL(const std::string& url) {
    JNIEnv* e = env();
    if (!e) return;
    jvalue args[1];
    args[0].l = newJavaString(e, url);
    callVoid(_activity, "OpenURL", "(Ljava/lang/String;)V", args, 1);
}

void JniHostPort::hideMoreButton() { callVoid(_activity, "hideMoreButton", "()V", nullptr, 0); }

void JniHostPort::reviewInit() { callVoid(_plugins, "reviewInit", "()V", nullptr, 0); }

void JniHostPort::reviewShow(bool immediately) {
    jvalue args[1];
    args[0].z = immediately ? JNI_TRUE : JNI_FALSE;
    callVoid(_plugins, "reviewShow", "(Z)V", args, 0);
}

void JniHostPort::analyticsInit() { callVoid(_plugins, "analyticsInit", "()V", nullptr, 0); }

void JniHostPort::analyticsSetUserProperty(const std::string& name, const std::string& value) {
    JNIEnv* e = env();
    if (!e) return;
    jvalue args[2];
    args[0].l = newJavaString(e, name);
    args[1].l = newJavaString(e, value);
    // Both strings are handed over for release, in the order the signature lists them: name, then
    // value.
    callVoid(_plugins, "analyticsSetUserProperty", "(Ljava/lang/String;Ljava/lang/String;)V", args, 2);
}

void JniHostPort::analyticsSetScreen(const std::string& name, const std::string& screenClass) {
    JNIEnv* e = env();
    if (!e) return;
    jvalue args[2];
    args[0].l = newJavaString(e, name);
    args[1].l = newJavaString(e, screenClass);
    callVoid(_plugins, "analyticsSetScreen", "(Ljava/lang/String;Ljava/lang/String;)V", args, 2);
}
