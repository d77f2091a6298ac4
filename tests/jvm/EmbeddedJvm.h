// An embedded JVM for the suites that drive the game through Java stand-ins of the host's classes
// (the bridge suite, the Android suite): one JVM per test process, started with the stand-ins'
// classes, and small helpers to call their static methods and read their answers.
#pragma once

#include <jni.h>

#include <string>
#include <vector>

namespace jvm {

struct Options {
    std::string classPath;          // ':'-separated
    std::string libraryPath;        // where System.loadLibrary looks
    std::vector<std::string> extra; // further -X / -D options
};

// Starts the process's JVM the first time (later calls return the same one); null when it does not
// start. Every JNI call is checked (-Xcheck:jni) and the test program keeps its own signal handling.
JNIEnv* start(const Options& options);
JavaVM* vm();
// The calling thread's JNIEnv (the thread that started the JVM, or one attached now).
JNIEnv* env();

// Calls a static method; the result kind follows the signature's return type (V, Z, I, J or an
// object). A missing class or method, or a Java exception, is described on stderr and fails the
// current test.
jvalue callStatic(const char* cls, const char* name, const char* signature, const jvalue* args = nullptr);
// A static method returning a String, as UTF-8.
std::string callString(const char* cls, const char* name, const char* signature = "()Ljava/lang/String;",
                       const jvalue* args = nullptr);
// A static method returning a byte[] (empty for null).
std::vector<uint8_t> callBytes(const char* cls, const char* name, const char* signature, const jvalue* args = nullptr);

jvalue boolean(bool b);
jvalue integer(int i);
jvalue real(float f);
jvalue wide(long long j);
// A new local Java string (the caller's frame owns it).
jvalue text(const std::string& s);

} // namespace jvm
