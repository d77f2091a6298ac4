// The Java classes the library talks to, named in one place. The host activity's name appears twice:
// as the class the JNI port looks its static methods up on, and as the prefix of the native methods
// the activity declares (the JNI naming rule: "Java_" + the class name with '.' written as '_' + "_" +
// the method). A compile-time check keeps the two in step, so renaming the activity is a one-line
// change here plus the Java package.
#pragma once

#include <cstddef>

namespace hostclasses {

// The host activity (also declares nativeUnzipCallBack and nativeImageDownloaded).
inline constexpr char kActivity[] = "com/quorvane/tovanelle/AppActivity";
// The bridge class that declares getScaleRatio.
inline constexpr char kNativeJNI[] = "com/jni/NativeJNI/NativeJNI";
// The optional plugin facade of the host (analytics and review prompt); missing methods are skipped.
inline constexpr char kPlugins[] = "com/quorvane/tovanelle/Plugins";

} // namespace hostclasses

// Exported names of the natives: TOVANELLE_ACTIVITY_NATIVE(nativeUnzipCallBack) and
// TOVANELLE_NATIVEJNI_NATIVE(getScaleRatio).
#define TOVANELLE_ACTIVITY_JNI_PREFIX Java_com_quorvane_tovanelle_AppActivity_
#define TOVANELLE_NATIVEJNI_JNI_PREFIX Java_com_jni_NativeJNI_NativeJNI_
#define TOVANELLE_JNI_PASTE2(a, b) a##b
#define TOVANELLE_JNI_PASTE(a, b) TOVANELLE_JNI_PASTE2(a, b)
#define TOVANELLE_ACTIVITY_NATIVE(method) TOVANELLE_JNI_PASTE(TOVANELLE_ACTIVITY_JNI_PREFIX, method)
#define TOVANELLE_NATIVEJNI_NATIVE(method) TOVANELLE_JNI_PASTE(TOVANELLE_NATIVEJNI_JNI_PREFIX, method)

namespace hostclasses {
namespace detail {

#define TOVANELLE_JNI_STR2(x) #x
#define TOVANELLE_JNI_STR(x) TOVANELLE_JNI_STR2(x)

// True when `symbolPrefix` is "Java_" + `className` with '/' as '_' + "_" (no '_' in the class name,
// which would need the "_1" escape).
constexpr bool prefixMatches(const char* className, const char* symbolPrefix) {
    const char head[] = "Java_";
    std::size_t i = 0;
    for (; head[i] != '\0'; ++i)
        if (symbolPrefix[i] != head[i]) return false;
    std::size_t j = 0;
    for (; className[j] != '\0'; ++j, ++i) {
        const char c = className[j];
        if (c == '_') return false;
        if (symbolPrefix[i] != (c == '/' ? '_' : c)) return false;
    }
    return symbolPrefix[i] == '_' && symbolPrefix[i + 1] == '\0';
}

static_assert(prefixMatches(kActivity, TOVANELLE_JNI_STR(TOVANELLE_ACTIVITY_JNI_PREFIX)),
              "TOVANELLE_ACTIVITY_JNI_PREFIX must be the JNI name of kActivity");
static_assert(prefixMatches(kNativeJNI, TOVANELLE_JNI_STR(TOVANELLE_NATIVEJNI_JNI_PREFIX)),
              "TOVANELLE_NATIVEJNI_JNI_PREFIX must be the JNI name of kNativeJNI");

} // namespace detail
} // namespace hostclasses
