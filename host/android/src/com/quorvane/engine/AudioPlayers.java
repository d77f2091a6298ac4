package com.quorvane.engine;

import android.content.Context;
import android.content.res.AssetFileDescriptor;
import android.media.AudioAttributes;
import android.media.MediaPlayer;
import android.media.SoundPool;
import android.util.Log;

import java.io.IOException;
import java.util.HashMap;
import java.util.Map;

/**
 * The engine's sound on a device: effects through a SoundPool, the looping music through a
 * MediaPlayer. Called by the engine on its GL thread. Handles are the engine's own (non-zero, never
 * reused), mapped to SoundPool streams; an effect asked for before its sound has loaded starts when
 * the load completes. Paths under /android_asset/ are read from the app package's assets.
 */
public final class AudioPlayers {
    private static final String TAG = "Tovanelle";
    private static final String ASSET_ROOT = "/android_asset/";

    private static SoundPool sPool;
    private static final Map<String, Integer> sSounds = new HashMap<>();
    private static final Map<Integer, Boolean> sLoaded = new HashMap<>();
    private static final Map<Integer, Pending> sPending = new HashMap<>();
    private static final Map<Integer, Playing> sPlaying = new HashMap<>();
    private static int sNextHandle;
    private static float sEffectsVolume = 1f;
    private static MediaPlayer sMusic;
    private static float sMusicVolume = 1f;
    private static boolean sPaused;

    private AudioPlayers() {}

    private static final class Pending {
        final int handle;
        final boolean loop;
        final float pitch, pan, gain;

        Pending(int handle, boolean loop, float pitch, float pan, float gain) {
            this.handle = handle;
            this.loop = loop;
            this.pitch = pitch;
            this.pan = pan;
            this.gain = gain;
        }
    }

    private static final class Playing {
        final int stream;
        final float pan, gain;

        Playing(int stream, float pan, float gain) {
            this.stream = stream;
            this.pan = pan;
            this.gain = gain;
        }
    }

    private static synchronized SoundPool pool() {
        if (sPool == null) {
            AudioAttributes attributes = new AudioAttributes.Builder()
                    .setUsage(AudioAttributes.USAGE_GAME)
                    .setContentType(AudioAttributes.CONTENT_TYPE_SONIFICATION)
                    .build();
            sPool = new SoundPool.Builder().setMaxStreams(16).setAudioAttributes(attributes).build();
            sPool.setOnLoadCompleteListener((pool, sound, status) -> loaded(sound, status == 0));
        }
        return sPool;
    }

    private static synchronized void loaded(int sound, boolean ok) {
        sLoaded.put(sound, ok);
        Pending pending = sPending.remove(sound);
        if (pending != null && ok) start(sound, pending);
    }

    private static void start(int sound, Pending p) {
        float[] lr = volumes(p.pan, p.gain);
        int stream = pool().play(sound, lr[0], lr[1], 1, p.loop ? -1 : 0, Math.max(0.5f, Math.min(2f, p.pitch)));
        if (stream != 0) sPlaying.put(p.handle, new Playing(stream, p.pan, p.gain));
        if (sPaused && stream != 0) pool().pause(stream);
    }

    private static float[] volumes(float pan, float gain) {
        float p = Math.max(-1f, Math.min(1f, pan));
        float v = Math.max(0f, Math.min(1f, gain * sEffectsVolume));
        return new float[] {v * (p <= 0 ? 1f : 1f - p), v * (p >= 0 ? 1f : 1f + p)};
    }

    public static synchronized int playEffect(String path, boolean loop, float pitch, float pan, float gain) {
        Integer sound = sSounds.get(path);
        if (sound == null) {
            sound = load(path);
            if (sound == 0) return 0;
            sSounds.put(path, sound);
        }
        int handle = ++sNextHandle;
        Pending request = new Pending(handle, loop, pitch, pan, gain);
        Boolean ok = sLoaded.get(sound);
        if (ok == null) sPending.put(sound, request); // one waiting play per sound is enough for a click
        else if (ok) start(sound, request);
        return handle;
    }

    private static int load(String path) {
        try {
            if (path.startsWith(ASSET_ROOT)) {
                Context context = EngineHost.context();
                if (context == null) return 0;
                try (AssetFileDescriptor fd = context.getAssets().openFd(path.substring(ASSET_ROOT.length()))) {
                    return pool().load(fd, 1);
                }
            }
            return pool().load(path, 1);
        } catch (IOException e) {
            Log.w(TAG, "cannot load the sound " + path);
            return 0;
        }
    }

    public static synchronized void stopEffect(int handle) {
        Playing playing = sPlaying.remove(handle);
        if (playing != null) pool().stop(playing.stream);
    }

    public static synchronized void stopAllEffects() {
        for (Playing playing : sPlaying.values()) pool().stop(playing.stream);
        sPlaying.clear();
        sPending.clear();
    }

    public static synchronized void setEffectsVolume(float volume) {
        sEffectsVolume = volume;
        for (Playing playing : sPlaying.values()) {
            float[] lr = volumes(playing.pan, playing.gain);
            pool().setVolume(playing.stream, lr[0], lr[1]);
        }
    }

    public static synchronized void playMusic(String path, boolean loop) {
        stopMusic();
        MediaPlayer player = new MediaPlayer();
        try {
            if (path.startsWith(ASSET_ROOT)) {
                Context context = EngineHost.context();
                if (context == null) throw new IOException("no context");
                try (AssetFileDescriptor fd = context.getAssets().openFd(path.substring(ASSET_ROOT.length()))) {
                    player.setDataSource(fd.getFileDescriptor(), fd.getStartOffset(), fd.getLength());
                }
            } else {
                player.setDataSource(path);
            }
            player.setLooping(loop);
            player.setVolume(sMusicVolume, sMusicVolume);
            player.prepare();
            if (!sPaused) player.start();
            sMusic = player;
        } catch (IOException | RuntimeException e) {
            Log.w(TAG, "cannot play the music " + path);
            player.release();
        }
    }

    public static synchronized void stopMusic() {
        if (sMusic == null) return;
        sMusic.stop();
        sMusic.release();
        sMusic = null;
    }

    public static synchronized void setMusicVolume(float volume) {
        sMusicVolume = volume;
        if (sMusic != null) sMusic.setVolume(volume, volume);
    }

    public static synchronized boolean isMusicPlaying() {
        return sMusic != null && sMusic.isPlaying();
    }

    /** The app went to the background: everything holds. */
    public static synchronized void pauseAll() {
        sPaused = true;
        if (sMusic != null && sMusic.isPlaying()) sMusic.pause();
        if (sPool != null) sPool.autoPause();
    }

    public static synchronized void resumeAll() {
        sPaused = false;
        if (sMusic != null) sMusic.start();
        if (sPool != null) sPool.autoResume();
    }
}
