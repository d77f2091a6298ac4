// The Android packaged files: the app package's assets, read through the host's asset reader
// (com.quorvane.engine.PackagedAssets: AssetManager.open on a device). Full paths of packaged files
// start with kPackagedRoot. Safe from any thread: each call takes the calling thread's JNIEnv.
#include "engine/platform/android/AndroidPlatform.h"

#include "engine/base/Log.h"
#include "engine/base/PackagedFiles.h"
#include "engine/platform/android/JavaClasses.h"

namespace engine {
namespace android {
namespace {

// Reads packaged files by passing a name to static Java methods held in g_assets, which
// bindPackagedAssets fills and AssetPackagedFiles only reads. With a null method ID or no JNIEnv,
// exists and read both answer false, so a missing host class looks like a package without files.
struct AssetMethods {
    jclass cls = nullptr;
    jmethodID exists = nullptr;
    jmethodID read = nullptr;
};
AssetMethods g_assets;

class AssetPackagedFiles : public PackagedFiles {
public:
    const std::string& root() const override { return _root; }

    bool exists(const std::string& name) const override {
        JNIEnv* env = threadEnv();
        if (!env || !g_assets.exists) return false;
        jstring jName = toJavaString(env, name);
        const jboolean found = env->CallStaticBooleanMethod(g_assets.cls, g_assets.exists, jName);
        env->DeleteLocalRef(jName);
        if (clearException(env, "PackagedAssets.exists")) return false;
        return found != JNI_FALSE;
    }

    bool read(const std::string& name, std::vector<uint8_t>& out) const override {
        // Emptied before anything can fail, so a false return never leaves an earlier file's bytes
        // in `out`.
        out.clear();
        JNIEnv* env = threadEnv();
        if (!env || !g_assets.read) return false;
        jstring jName = toJavaString(env, name);
        auto bytes = static_cast<jbyteArray>(env->CallStaticObjectMethod(g_assets.cls, g_assets.read, jName));
        env->DeleteLocalRef(jName);
        // A null array means the file could not be read; an empty array is an empty file, which
        // returns true with `out` empty.
        if (clearException(env, "PackagedAssets.read") || !bytes) return false;
        const jsize n = env->GetArrayLength(bytes);
        out.resize(size_t(n));
        // The bytes are copied out, so the Java array can be released straight after. An empty
        // vector's data() may be null, hence the test on n.
        if (n > 0) env->GetByteArrayRegion(bytes, 0, n, reinterpret_cast<jbyte*>(out.data()));
        env->DeleteLocalRef(bytes);
        return true;
    }

private:
    // Kept as a string because root() returns a reference, which stays valid as long as this
    // object.
    std::string _root = kPackagedRoot;
};

} // namespace

// Needs no early return for a missing class: findStaticMethod gives null for a null class, without
// logging again.
void bindPackagedAssets(JNIEnv* env) {
    g_assets.cls = findEngineClass(env, kPackagedAssetsClass);
    g_assets.exists = findStaticMethod(env, g_assets.cls, kPackagedAssetsClass, "exists", "(Ljava/lang/String;)Z");
    g_assets.read = findStaticMethod(env, g_assets.cls, kPackagedAssetsClass, "read", "(Ljava/lang/String;)[B");
}

std::unique_ptr<PackagedFiles> createAssetPackagedFiles() { return std::make_unique<AssetPackagedFiles>(); }

} // namespace android
} // namespace engine
