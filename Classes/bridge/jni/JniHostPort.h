// The Android host port: every NativeInterface call becomes a call of a static method of the host
// activity through JNI. Each call looks its method up again by class, name and signature (nothing is
// cached), skips a method that is missing (clearing the pending Java exception and writing a log
// line), converts text arguments to Java strings and releases every local reference it made.
#pragma once

#include "bridge/NativeInterface.h"
#include "bridge/jni/HostClasses.h"
#include "engine/platform/android/JavaText.h"

#include <jni.h>

#include <string>

class JniHostPort : public HostPort {
public:
    explicit JniHostPort(JavaVM* vm, std::string activityClass = hostclasses::kActivity,
                         std::string pluginsClass = hostclasses::kPlugins);

    std::string cachePath() override;
    void unzipResources(const std::string& password) override;
    void saveImageToLibrary() override;
    void openShareActivityWithScore(long long score) override;
    void openURL(const std::string& url) override;
    void hideMoreButton() override;

    // The plugins live behind static methods of the host's plugin class; a host without them skips.
    void reviewInit() override;
    void reviewShow(bool immediately) override;
    void analyticsInit() override;
    void analyticsSetUserProperty(const std::string& name, const std::string& value) override;
    void analyticsSetScreen(const std::string& name, const std::string& screenClass) override;

private:
    JNIEnv* env() const;
    void callVoid(const std::string& cls, const char* name, const char* signature, const jvalue* args,
                  int stringArgs) const;

    JavaVM* _vm;
    std::string _activity;
    std::string _plugins;
};

// Text conversions between UTF-8 and Java strings (UTF-16), so text outside the Basic Multilingual
// Plane and embedded NULs survive the crossing (the JNI "UTF" calls use a modified encoding).
inline jstring newJavaString(JNIEnv* env, const std::string& utf8) { return engine::android::toJavaString(env, utf8); }
inline std::string fromJavaString(JNIEnv* env, jstring text) { return engine::android::fromJavaString(env, text); }
