// The Android audio backend: every call goes to the host's players (com.quorvane.engine.AudioPlayers:
// SoundPool for effects, MediaPlayer for the looping music, on a device) through JNI. The host hands
// out the effect handles (non-zero, never reused). A host without the class or a method plays
// nothing, after one log line at start-up.
#include "engine/platform/android/AndroidPlatform.h"

#include "engine/audio/AudioBackend.h"
#include "engine/base/Log.h"
#include "engine/platform/android/JavaClasses.h"

namespace engine {
namespace android {
namespace {

// Sound requests become static Java calls through one shared table, g_audio, which holds the class
// and its method IDs. bindAudioPlayers fills the table, and HostAudioBackend, which has no state
// of its own, reads it on each call. A method ID is only looked up once the class is found, so a
// non-null ID also means a usable class, and ready() need test nothing else. Until binding, or
// where a lookup failed, the ID stays null and that one call is skipped. The table has no lock, so
// binding has to come before playback on other threads.
struct AudioMethods {
    jclass cls = nullptr;
    jmethodID playMusic = nullptr, stopMusic = nullptr, setMusicVolume = nullptr, isMusicPlaying = nullptr;
    jmethodID playEffect = nullptr, stopEffect = nullptr, stopAllEffects = nullptr, setEffectsVolume = nullptr;
    jmethodID pauseAll = nullptr, resumeAll = nullptr;
};
AudioMethods g_audio;

class HostAudioBackend : public AudioBackend {
public:
    void playMusic(const std::string& path, bool loop) override {
        JNIEnv* env = ready(g_audio.playMusic);
        if (!env) return;
        jstring jPath = toJavaString(env, path);
        env->CallStaticVoidMethod(g_audio.cls, g_audio.playMusic, jPath, jboolean(loop ? JNI_TRUE : JNI_FALSE));
        // Freed here rather than left to the JVM: a native thread that stays attached has no
        // return to Java that would drop its local references. DeleteLocalRef is one of the JNI
        // calls permitted while an exception is pending, so it can come before clearException.
        env->DeleteLocalRef(jPath);
        clearException(env, "AudioPlayers.playMusic");
    }
    void stopMusic() override { callVoid(g_audio.stopMusic, "AudioPlayers.stopMusic"); }
    void setMusicVolume(float volume) override {
        if (JNIEnv* env = ready(g_audio.setMusicVolume)) {
            env->CallStaticVoidMethod(g_audio.cls, g_audio.setMusicVolume, jfloat(volume));
            clearException(env, "AudioPlayers.setMusicVolume");
        }
    }
    bool isMusicPlaying() const override {
        JNIEnv* env = ready(g_audio.isMusicPlaying);
        if (!env) return false;
        const jboolean playing = env->CallStaticBooleanMethod(g_audio.cls, g_audio.isMusicPlaying);
        // After a throw the returned value means nothing, so the exception is tested first and
        // counts as not playing.
        return !clearException(env, "AudioPlayers.isMusicPlaying") && playing != JNI_FALSE;
    }

    uint32_t playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override {
        JNIEnv* env = ready(g_audio.playEffect);
        if (!env) return 0;
        jstring jPath = toJavaString(env, path);
        // The variadic call checks no types: the arguments must follow the order bound as (String,
        // Z, F, F, F), which is path, loop, pitch, pan, gain.
        const jint handle = env->CallStaticIntMethod(g_audio.cls, g_audio.playEffect, jPath,
                                                     jboolean(loop ? JNI_TRUE : JNI_FALSE), jfloat(pitch), jfloat(pan),
                                                     jfloat(gain));
        env->DeleteLocalRef(jPath);
        // Zero is the one failure value callers see: an exception, a 0 or a negative such as -1
        // from the host all become 0.
        if (clearException(env, "AudioPlayers.playEffect") || handle <= 0) return 0;
        return uint32_t(handle);
    }
    void stopEffect(uint32_t handle) override {
        // The 0 of an effect that did not start can be passed back here and costs no JNI call.
        // Handles from playEffect are positive jints, so the cast back below loses nothing.
        if (handle == 0) return;
        if (JNIEnv* env = ready(g_audio.stopEffect)) {
            env->CallStaticVoidMethod(g_audio.cls, g_audio.stopEffect, jint(handle));
            clearException(env, "AudioPlayers.stopEffect");
        }
    }
    void stopAllEffects() override { callVoid(g_audio.stopAllEffects, "AudioPlayers.stopAllEffects"); }
    void setEffectsVolume(float volume) override {
        if (JNIEnv* env = ready(g_audio.setEffectsVolume)) {
            env->CallStaticVoidMethod(g_audio.cls, g_audio.setEffectsVolume, jfloat(volume));
            clearException(env, "AudioPlayers.setEffectsVolume");
        }
    }
    void pauseAll() override { callVoid(g_audio.pauseAll, "AudioPlayers.pauseAll"); }
    void resumeAll() override { callVoid(g_audio.resumeAll, "AudioPlayers.resumeAll"); }

private:
    // The thread's JNIEnv when the host has `method`; null (the call is skipped) otherwise.
    static JNIEnv* ready(jmethodID method) { return method ? threadEnv() : nullptr; }
    // Only for methods bound as "()V", since no arguments are passed on; `what` is just the name
    // logged after an exception.
    static void callVoid(jmethodID method, const char* what) {
        if (JNIEnv* env = ready(method)) {
            env->CallStaticVoidMethod(g_audio.cls, method);
            clearException(env, what);
        }
    }
};

} // namespace

// Each signature must match the Java declaration exactly, return type included. A mismatch is
// logged and turns off that method alone, while a missing class leaves all the IDs null.
void bindAudioPlayers(JNIEnv* env) {
    const char* c = kAudioPlayersClass;
    g_audio.cls = findEngineClass(env, c);
    if (!g_audio.cls) return;
    g_audio.playMusic = findStaticMethod(env, g_audio.cls, c, "playMusic", "(Ljava/lang/String;Z)V");
    g_audio.stopMusic = findStaticMethod(env, g_audio.cls, c, "stopMusic", "()V");
    g_audio.setMusicVolume = findStaticMethod(env, g_audio.cls, c, "setMusicVolume", "(F)V");
    g_audio.isMusicPlaying = findStaticMethod(env, g_audio.cls, c, "isMusicPlaying", "()Z");
    g_audio.playEffect = findStaticMethod(env, g_audio.cls, c, "playEffect", "(Ljava/lang/String;ZFFF)I");
    g_audio.stopEffect = findStaticMethod(env, g_audio.cls, c, "stopEffect", "(I)V");
    g_audio.stopAllEffects = findStaticMethod(env, g_audio.cls, c, "stopAllEffects", "()V");
    g_audio.setEffectsVolume = findStaticMethod(env, g_audio.cls, c, "setEffectsVolume", "(F)V");
    g_audio.pauseAll = findStaticMethod(env, g_audio.cls, c, "pauseAll", "()V");
    g_audio.resumeAll = findStaticMethod(env, g_audio.cls, c, "resumeAll", "()V");
}

std::unique_ptr<AudioBackend> createHostAudioBackend() { return std::make_unique<HostAudioBackend>(); }

} // namespace android
} // namespace engine
