/*
 * Runs a Java virtual machine inside the test process and calls static Java methods by class, name
 * and signature. start() comes first; after that env() finds the JNI environment of whichever
 * thread asks. callStatic() does the lookup and the call, turning a missing class, a missing
 * method or a thrown exception into a GoogleTest failure, and the string and byte helpers convert
 * what it returns.
 */
#include "EmbeddedJvm.h"

#include <gtest/gtest.h>

namespace jvm {
namespace {
// Null until start() succeeds; nothing here destroys the machine, so it then stays set.
JavaVM* g_vm = nullptr;
} // namespace

JNIEnv* start(const Options& options) {
    // A later call keeps the running machine and ignores its options.
    if (g_vm) return env();
    std::vector<std::string> texts = {
        "-Djava.class.path=" + options.classPath,
        "-Djava.library.path=" + options.libraryPath,
        // Every JNI call is checked: a call made with an exception pending is reported.
        "-Xcheck:jni",
        // The test program keeps its own signal handling, and the JVM starts no attach listener.
        "-Xrs",
        "-XX:+DisableAttachMechanism",
        "-XX:-UsePerfData",
        "-XX:+UseSerialGC",
    };
    texts.insert(texts.end(), options.extra.begin(), options.extra.end());
    std::vector<JavaVMOption> list;
    // The list points into the strings, so `texts` must be complete before this loop and outlive
    // JNI_CreateJavaVM.
    for (std::string& t : texts) list.push_back({const_cast<char*>(t.c_str()), nullptr});
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = jint(list.size());
    args.options = list.data();
    // An option the JVM does not know makes creation fail, so start() returns null.
    args.ignoreUnrecognized = JNI_FALSE;
    JNIEnv* created = nullptr;
    if (JNI_CreateJavaVM(&g_vm, reinterpret_cast<void**>(&created), &args) != JNI_OK) {
        g_vm = nullptr;
        return nullptr;
    }
    return created;
}

JavaVM* vm() { return g_vm; }

// A JNIEnv belongs to one thread, so it is looked up on each call. A thread the JVM does not know
// yet is attached, and nothing here detaches it.
JNIEnv* env() {
    if (!g_vm) return nullptr;
    JNIEnv* e = nullptr;
    if (g_vm->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_8) == JNI_OK) return e;
    if (g_vm->AttachCurrentThread(reinterpret_cast<void**>(&e), nullptr) != JNI_OK) return nullptr;
    return e;
}

// The signature must return void, boolean, int, long or a reference. The result starts zeroed, so
// a failed lookup yields a null reference. A returned object is a local reference the caller
// deletes.
jvalue callStatic(const char* cls, const char* name, const char* signature, const jvalue* args) {
    JNIEnv* e = env();
    jvalue result{};
    if (!e) {
        ADD_FAILURE() << "no JVM";
        return result;
    }
    jclass c = e->FindClass(cls);
    if (!c) {
        e->ExceptionDescribe();
        // Cleared because most JNI calls are not allowed while an exception is pending.
        e->ExceptionClear();
        ADD_FAILURE() << "no class " << cls;
        return result;
    }
    jmethodID m = e->GetStaticMethodID(c, name, signature);
    if (!m) {
        e->ExceptionDescribe();
        e->ExceptionClear();
        ADD_FAILURE() << "no method " << cls << "." << name << signature;
        e->DeleteLocalRef(c);
        return result;
    }
    const std::string sig(signature);
    // The return type follows the closing bracket: "(Ljava/lang/String;I)Z" gives "Z".
    const std::string ret = sig.substr(sig.find(')') + 1);
    if (ret == "V") e->CallStaticVoidMethodA(c, m, args);
    else if (ret == "Z") result.z = e->CallStaticBooleanMethodA(c, m, args);
    else if (ret == "I") result.i = e->CallStaticIntMethodA(c, m, args);
    else if (ret == "J") result.j = e->CallStaticLongMethodA(c, m, args);
    else result.l = e->CallStaticObjectMethodA(c, m, args);
    if (e->ExceptionCheck()) {
        e->ExceptionDescribe();
        e->ExceptionClear();
        ADD_FAILURE() << cls << "." << name << " threw";
    }
    e->DeleteLocalRef(c);
    return result;
}

// The text comes back in JNI's modified UTF-8, which differs from standard UTF-8 for NUL and for
// characters beyond U+FFFF.
std::string callString(const char* cls, const char* name, const char* signature, const jvalue* args) {
    JNIEnv* e = env();
    auto s = static_cast<jstring>(callStatic(cls, name, signature, args).l);
    // Also taken when there is no JVM, so `e` is not used while null.
    if (!s) return {};
    const char* chars = e->GetStringUTFChars(s, nullptr);
    std::string out = chars ? chars : "";
    if (chars) e->ReleaseStringUTFChars(s, chars);
    e->DeleteLocalRef(s);
    return out;
}

std::vector<uint8_t> callBytes(const char* cls, const char* name, const char* signature, const jvalue* args) {
    JNIEnv* e = env();
    auto a = static_cast<jbyteArray>(callStatic(cls, name, signature, args).l);
    std::vector<uint8_t> out;
    if (!a) return out;
    out.resize(size_t(e->GetArrayLength(a)));
    // The region call copies the bytes, so there is no array buffer to release.
    if (!out.empty()) e->GetByteArrayRegion(a, 0, jsize(out.size()), reinterpret_cast<jbyte*>(out.data()));
    e->DeleteLocalRef(a);
    return out;
}

// A jvalue carries no type, so each builder must match its parameter: "(IZ)V" takes integer(3),
// then boolean(true).
jvalue boolean(bool b) {
    jvalue v;
    v.z = b ? JNI_TRUE : JNI_FALSE;
    return v;
}
jvalue integer(int i) {
    jvalue v;
    v.i = i;
    return v;
}
jvalue real(float f) {
    jvalue v;
    v.f = f;
    return v;
}
jvalue wide(long long j) {
    jvalue v;
    v.j = jlong(j);
    return v;
}
// Needs a started JVM. The new string is a local reference that callStatic() does not delete.
jvalue text(const std::string& s) {
    jvalue v;
    v.l = env()->NewStringUTF(s.c_str());
    return v;
}

} // namespace jvm
