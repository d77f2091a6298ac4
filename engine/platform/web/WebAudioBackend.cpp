// Web Audio backend: see WebPlatform.h. The sounds' bytes are read from the game's file system (the
// resources the bundle brought) and decoded by the browser; everything else happens in the page's
// script below, keyed by the handles the engine hands out. Every call is also written to the page's
// audio log (Module.tovanelleAudio.log: what was asked, when, and whether it was heard), which the
// browser tests read.
#include "engine/audio/AudioEngine.h"
#include "engine/platform/web/WebPlatform.h"

#include <emscripten.h>

namespace engine {
namespace {

// Builds the page's audio object once; a later backend finds it and keeps its log, volumes and
// unlocked state. Sound is gated by `unlocked`: music asked for earlier is remembered and started
// on unlock, while effects asked for earlier are dropped. Decoding is asynchronous, so each
// callback checks again whether its sound is still wanted. The listeners use the capture phase, so
// page handlers further down can't hide a gesture from them.
EM_JS(void, webAudioInit, (), {
    if (Module.tovanelleAudio) return;
    const audio = {
        context: null, music: null, musicGain: null, effectsGain: null, musicVolume: 1, effectsVolume: 1,
        decoded: new Map(), effects: new Map(), log: [], unlocked: false, pausedByPage: false,
        now() { return performance.now() / 1000; },
        record(entry) {
            entry.t = audio.now();
            audio.log.push(entry);
            // Keeps the newest 5000 entries; the oldest one goes first.
            if (audio.log.length > 5000) audio.log.shift();
            // A sound that cannot be played is one line in the game's log, and silence.
            if (entry.kind === "error") err("audio: cannot play " + entry.file + ": " + entry.error);
        },
        ensure() {
            // Creates the context on first need, along with one gain node for music and one for
            // effects. The gains start from the stored volumes, so setMusicVolume(0.5) called
            // before any context exists still takes effect here. Returns null when the browser has
            // no Web Audio.
            if (audio.context) return audio.context;
            const Context = window.AudioContext || window.webkitAudioContext;
            if (!Context) return null;
            audio.context = new Context();
            audio.musicGain = audio.context.createGain();
            audio.effectsGain = audio.context.createGain();
            audio.musicGain.gain.value = audio.musicVolume;
            audio.effectsGain.gain.value = audio.effectsVolume;
            audio.musicGain.connect(audio.context.destination);
            audio.effectsGain.connect(audio.context.destination);
            return audio.context;
        },
        // Browsers start a page's sound from a touch, a click or a key.
        unlock() {
            // Runs on every gesture until one succeeds. `unlocked` turns true only once resume()
            // has resolved; a rejection is swallowed and leaves it false, so the next gesture
            // tries again.
            const context = audio.ensure();
            if (!context || audio.unlocked) return;
            context.resume().then(() => {
                audio.unlocked = true;
                audio.record({kind: "unlocked"});
                if (audio.music && !audio.music.source && !audio.pausedByPage) audio.startMusic(audio.music);
            }, () => {});
        },
        buffer(path) {
            // The cache holds the promise rather than the finished buffer, so two requests for one
            // path during decoding share a single decode.
            let entry = audio.decoded.get(path);
            if (entry) return entry;
            let bytes;
            // A missing file becomes a rejected promise instead of an exception, so it reaches the
            // same error handler as a failed decode.
            try { bytes = FS.readFile(path); } catch (e) { return Promise.reject(new Error("no file " + path)); }
            const context = audio.ensure();
            if (!context) return Promise.reject(new Error("no Web Audio"));
            // decodeAudioData detaches the ArrayBuffer it is given, so it gets a copy of exactly
            // the file's bytes, taken by offset and length because the array may be a view into a
            // larger buffer.
            entry = context.decodeAudioData(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength));
            // A failed decode leaves the cache, so a later request reads the file again.
            entry.catch(() => audio.decoded.delete(path));
            audio.decoded.set(path, entry);
            return entry;
        },
        startMusic(music) {
            // By the time the buffer arrives the music may have been stopped, replaced or already
            // started. Objects are compared, not paths: if A is replaced by B while decoding, A's
            // callback finds audio.music is B and returns. The `source` check stops a double start
            // when two calls wait for the same music. When music that doesn't loop ends,
            // audio.music is cleared, which is what isMusicPlaying reads.
            audio.buffer(music.path).then(buffer => {
                if (audio.music !== music || music.source || !audio.unlocked) return;
                const source = audio.context.createBufferSource();
                source.buffer = buffer;
                source.loop = music.loop;
                source.connect(audio.musicGain);
                source.onended = () => { if (audio.music === music && !music.loop) audio.music = null; };
                source.start();
                music.source = source;
                audio.record({kind: "music-started", file: music.path});
            }, error => audio.record({kind: "error", file: music.path, error: String(error)}));
        },
        playMusic(path, loop) {
            // Old music is stopped before the new record replaces it. The record is a fresh object
            // each time, so replaying the same path still invalidates callbacks of the earlier
            // request.
            audio.stopMusic();
            audio.music = {path, loop, source: null};
            audio.record({kind: "music", file: path, loop});
            if (audio.unlocked) audio.startMusic(audio.music);
        },
        stopMusic() {
            if (!audio.music) return;
            // The handler is removed before stop(), because stopping also fires onended. Music
            // still decoding has no source, and clearing audio.music below is enough to cancel it.
            if (audio.music.source) { audio.music.source.onended = null; audio.music.source.stop(); }
            audio.record({kind: "music-stopped", file: audio.music.path});
            audio.music = null;
        },
        playEffect(handle, path, loop, pitch, pan, gain) {
            // Logged before the check below, so a dropped effect also appears, with heard false.
            audio.record({kind: "effect", handle, file: path, loop, pitch, pan, gain, heard: audio.unlocked});
            if (!audio.unlocked) return; // before the first touch the page may make no sound
            const effect = {source: null, stopped: false};
            // Registered before decoding starts, so stopEffect can find the handle while there is
            // no source yet; it sets `stopped` and the callback then plays nothing. Pitch is the
            // playback rate, with 1 used for zero or negative values.
            audio.effects.set(handle, effect);
            audio.buffer(path).then(buffer => {
                if (effect.stopped) return;
                const context = audio.context;
                const source = context.createBufferSource();
                source.buffer = buffer;
                source.loop = loop;
                source.playbackRate.value = pitch > 0 ? pitch : 1;
                const volume = context.createGain();
                volume.gain.value = gain;
                let last = volume;
                source.connect(volume);
                if (pan !== 0 && context.createStereoPanner) {
                    // The panner goes in between the effect's own gain and the shared effects
                    // gain, and only for a pan other than 0. Its range is -1 to 1, so a pan of 1.5
                    // becomes 1.
                    const panner = context.createStereoPanner();
                    panner.pan.value = Math.max(-1, Math.min(1, pan));
                    volume.connect(panner);
                    last = panner;
                }
                last.connect(audio.effectsGain);
                source.onended = () => audio.effects.delete(handle);
                source.start();
                effect.source = source;
            }, error => { audio.effects.delete(handle); audio.record({kind: "error", file: path, error: String(error)}); });
        },
        stopEffect(handle) {
            // Effects that ended by themselves have left the map, so stopping an old or unknown
            // handle does nothing and logs nothing.
            const effect = audio.effects.get(handle);
            if (!effect) return;
            effect.stopped = true;
            if (effect.source) { effect.source.onended = null; effect.source.stop(); }
            audio.effects.delete(handle);
            audio.record({kind: "effect-stopped", handle});
        },
        stopAllEffects() { for (const handle of [...audio.effects.keys()]) audio.stopEffect(handle); },
        setMusicVolume(v) { audio.musicVolume = v; if (audio.musicGain) audio.musicGain.gain.value = v; },
        setEffectsVolume(v) { audio.effectsVolume = v; if (audio.effectsGain) audio.effectsGain.gain.value = v; },
        pause() { audio.pausedByPage = true; if (audio.context && audio.unlocked) audio.context.suspend(); audio.record({kind: "paused"}); },
        resume() {
            audio.pausedByPage = false;
            if (audio.context && audio.unlocked) audio.context.resume();
            audio.record({kind: "resumed"});
        },
    };
    Module.tovanelleAudio = audio;
    for (const type of ["touchend", "mousedown", "keydown", "pointerup"])
        window.addEventListener(type, () => audio.unlock(), {capture: true, passive: true});
});

// UTF8ToString copies the text out of the program's memory, so the pointer needs to be valid only
// during this call, although decoding goes on afterwards.
EM_JS(void, webAudioPlayMusic, (const char* path, int loop), { Module.tovanelleAudio.playMusic(UTF8ToString(path), !!loop); });
EM_JS(void, webAudioStopMusic, (), { Module.tovanelleAudio.stopMusic(); });
// True from the moment music is asked for, even while it is decoding or waiting for the first
// gesture.
EM_JS(int, webAudioMusicPlaying, (), { return Module.tovanelleAudio.music ? 1 : 0; });
EM_JS(void, webAudioPlayEffect, (unsigned handle, const char* path, int loop, float pitch, float pan, float gain), {
    Module.tovanelleAudio.playEffect(handle, UTF8ToString(path), !!loop, pitch, pan, gain);
});
EM_JS(void, webAudioStopEffect, (unsigned handle), { Module.tovanelleAudio.stopEffect(handle); });
// The script walks a copy of the handles, since stopEffect removes each from the map as it goes.
EM_JS(void, webAudioStopAllEffects, (), { Module.tovanelleAudio.stopAllEffects(); });
EM_JS(void, webAudioSetVolumes, (int music, float volume), {
    if (music) Module.tovanelleAudio.setMusicVolume(volume); else Module.tovanelleAudio.setEffectsVolume(volume);
});
// Pausing suspends the whole context, so music and effects halt together and continue from the
// same place. Before the unlock only the flag and the log change.
EM_JS(void, webAudioPause, (int pause), { if (pause) Module.tovanelleAudio.pause(); else Module.tovanelleAudio.resume(); });

// Holds no sound state except the handle counter; the rest lives in the page's object, which
// outlasts this one.
class WebAudioBackend : public AudioBackend {
public:
    WebAudioBackend() { webAudioInit(); }
    // Silences what is playing, but leaves the audio context, the decoded sounds and the gesture
    // listeners for a later backend.
    ~WebAudioBackend() override {
        webAudioStopAllEffects();
        webAudioStopMusic();
    }
    void playMusic(const std::string& path, bool loop) override { webAudioPlayMusic(path.c_str(), loop); }
    void stopMusic() override { webAudioStopMusic(); }
    void setMusicVolume(float volume) override { webAudioSetVolumes(1, volume); }
    bool isMusicPlaying() const override { return webAudioMusicPlaying() != 0; }
    // A nonzero handle means only that the effect was asked for: it is returned even if the sound
    // is dropped before the unlock or fails to decode.
    uint32_t playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override {
        if (path.empty()) return 0;
        // 0 is reserved for "no effect", so the counter skips it when it wraps: after 4294967295
        // the first increment gives 0 and the second gives 1.
        const uint32_t handle = ++_next == 0 ? ++_next : _next;
        webAudioPlayEffect(handle, path.c_str(), loop, pitch, pan, gain);
        return handle;
    }
    void stopEffect(uint32_t handle) override { webAudioStopEffect(handle); }
    void stopAllEffects() override { webAudioStopAllEffects(); }
    void setEffectsVolume(float volume) override { webAudioSetVolumes(0, volume); }
    void pauseAll() override { webAudioPause(1); }
    void resumeAll() override { webAudioPause(0); }

private:
    uint32_t _next = 0;
};

} // namespace

std::unique_ptr<AudioBackend> createWebAudioBackend() { return std::make_unique<WebAudioBackend>(); }

} // namespace engine
