#include "bridge/jni/JniHostPort.h"

#include "engine/base/Log.h"

#include <memory>
#include <utility>
#include <vector>

namespace {

// A local reference deleted when it goes out of scope.
class LocalRef {
public:
    LocalRef(JNIEnv* env, jobject ref) : _env(env), _ref(ref) {}
    ~LocalRef() {
        if (_ref) _env->DeleteLocalRef(_ref);
    }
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
    env->ExceptionClear();
    return true;
}

// Looks a static method up; on failure logs it, clears the exception and returns false.
bool findStatic(JNIEnv* env, const std::string& cls, const char* name, const char* signature, jclass& outClass,
                jmethodID& outMethod) {
    outClass = env->FindClass(cls.c_str());
    if (!outClass) {
        clearPendingException(env);
        engine::log("JNI: class %s not found, %s skipped", cls.c_str(), name);
        return false;
    }
    outMethod = env->GetStaticMethodID(outClass, name, signature);
    if (!outMethod) {
        clearPendingException(env);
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

// Appends the UTF-8 form of one code point.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

} // namespace

jstring newJavaString(JNIEnv* env, const std::string& utf8) {
    std::vector<jchar> units;
    units.reserve(utf8.size());
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t n = utf8.size();
    size_t i = 0;
    while (i < n) {
        char32_t c = s[i];
        size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        bool ok = len != 0 && i + len <= n;
        if (ok && len > 1) {
            c &= (0x7F >> len);
            for (size_t k = 1; k < len; ++k) {
                if ((s[i + k] & 0xC0) != 0x80) { ok = false; break; }
                c = (c << 6) | (s[i + k] & 0x3F);
            }
            // Overlong forms, surrogates and values past U+10FFFF are not text.
            static const char32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
            if (ok && (c < minimum[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
        }
        if (!ok) {
            units.push_back(0xFFFD);
            ++i;
            continue;
        }
        if (c >= 0x10000) {
            c -= 0x10000;
            units.push_back(jchar(0xD800 + (c >> 10)));
            units.push_back(jchar(0xDC00 + (c & 0x3FF)));
        } else {
            units.push_back(jchar(c));
        }
        i += len;
    }
    return env->NewString(units.data(), jsize(units.size()));
}

std::string fromJavaString(JNIEnv* env, jstring text) {
    std::string out;
    if (!text) return out;
    const jsize n = env->GetStringLength(text);
    std::vector<jchar> units(size_t(n) + 1);
    env->GetStringRegion(text, 0, n, units.data());
    for (jsize i = 0; i < n; ++i) {
        char32_t c = units[size_t(i)];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && units[size_t(i) + 1] >= 0xDC00 && units[size_t(i) + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[size_t(i) + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD; // a lone surrogate
        }
        appendUtf8(out, c);
    }
    return out;
}

JniHostPort::JniHostPort(JavaVM* vm, std::string activityClass, std::string pluginsClass)
    : _vm(vm), _activity(std::move(activityClass)), _plugins(std::move(pluginsClass)) {}

JNIEnv* JniHostPort::env() const {
    if (!_vm) return nullptr;
    JNIEnv* env = nullptr;
    const jint got = _vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (got == JNI_OK) return env;
    if (got != JNI_EDETACHED) return nullptr;
    // The game calls the host from its main thread, which the host normally runs as a Java thread;
    // a thread the JVM does not know yet is attached once and stays attached.
#if defined(__ANDROID__)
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
    for (int i = 0; i < stringArgs; ++i) strings.push_back(std::make_unique<LocalRef>(e, args[i].l));
    jclass c = nullptr;
    jmethodID m = nullptr;
    if (!findStatic(e, cls, name, signature, c, m)) return;
    LocalRef classRef(e, c);
    e->CallStaticVoidMethodA(c, m, args);
    reportThrown(e, cls, name);
}

std::string JniHostPort::getCashPath() {
    JNIEnv* e = env();
    if (!e) return {};
    jclass c = nullptr;
    jmethodID m = nullptr;
    if (!findStatic(e, _activity, "getCashPath", "()Ljava/lang/String;", c, m)) return {};
    LocalRef classRef(e, c);
    LocalRef result(e, e->CallStaticObjectMethod(c, m));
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
    callVoid(_activity, "unzipResources", "(Ljava/lang/String;)V", args, 1);
}

void JniHostPort::saveImageToLibrary() { callVoid(_activity, "saveImageToLibrary", "()V", nullptr, 0); }

void JniHostPort::openShareActivityWithScore(long long score) {
    jvalue args[1];
    args[0].j = jlong(score);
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
