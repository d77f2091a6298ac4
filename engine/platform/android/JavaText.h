// Text between UTF-8 and Java strings for the JNI crossings of the Android build (the game's host
// port and the engine's platform). Needs only jni.h, so the desktop's bridge tests build it too.
#pragma once

#include <jni.h>

#include <string>

namespace engine {
namespace android {

// A new local Java string; bytes that are not UTF-8 become U+FFFD.
jstring toJavaString(JNIEnv* env, const std::string& utf8);
// The UTF-8 text of `text` (empty for null); a lone surrogate becomes U+FFFD.
std::string fromJavaString(JNIEnv* env, jstring text);

} // namespace android
} // namespace engine
