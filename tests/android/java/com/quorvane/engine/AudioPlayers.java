package com.quorvane.engine;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/**
 * Stands in for the host's players (SoundPool and MediaPlayer on a device): every call is recorded with
 * the milliseconds since the stand-in started, and the state a player would have is kept: the music
 * track and whether it plays, the effects playing by handle, the volumes, paused or not. Handles are
 * handed out as SoundPool would: non-zero, never reused.
 */
public final class AudioPlayers {
    private static final long start = System.nanoTime();
    private static final List<String> calls = new ArrayList<>();
    private static final Map<Integer, String> playing = new HashMap<>();
    private static String music = "";
    private static boolean musicLoops, musicPlaying, paused;
    private static float musicVolume = 1f, effectsVolume = 1f;
    private static int nextHandle;

    private AudioPlayers() {}

    private static void record(String call) {
        long ms = (System.nanoTime() - start) / 1_000_000L;
        calls.add(ms + " " + call);
    }

    public static synchronized void playMusic(String path, boolean loop) {
        record("playMusic " + path + " loop=" + loop);
        music = path;
        musicLoops = loop;
        musicPlaying = !paused;
    }

    public static synchronized void stopMusic() {
        record("stopMusic");
        musicPlaying = false;
    }

    public static synchronized void setMusicVolume(float volume) {
        record("setMusicVolume " + volume);
        musicVolume = volume;
    }

    public static synchronized boolean isMusicPlaying() {
        return musicPlaying && !paused;
    }

    public static synchronized int playEffect(String path, boolean loop, float pitch, float pan, float gain) {
        int handle = ++nextHandle;
        record("playEffect " + path + " loop=" + loop + " pitch=" + pitch + " pan=" + pan + " gain=" + gain
                + " -> " + handle);
        playing.put(handle, path);
        return handle;
    }

    public static synchronized void stopEffect(int handle) {
        record("stopEffect " + handle);
        playing.remove(handle);
    }

    public static synchronized void stopAllEffects() {
        record("stopAllEffects");
        playing.clear();
    }

    public static synchronized void setEffectsVolume(float volume) {
        record("setEffectsVolume " + volume);
        effectsVolume = volume;
    }

    public static synchronized void pauseAll() {
        record("pauseAll");
        paused = true;
    }

    public static synchronized void resumeAll() {
        record("resumeAll");
        paused = false;
    }

    /** Every call since the last take, one per line ("ms call ..."). */
    public static synchronized String takeCalls() {
        String all = String.join("\n", calls);
        calls.clear();
        return all;
    }

    /** What a listener would hear now: "music <path> loop=<b> volume=<v>" or "silence", and the state. */
    public static synchronized String state() {
        return (isMusicPlaying() ? "music " + music + " loop=" + musicLoops + " volume=" + musicVolume : "no music")
                + (paused ? " paused" : "") + " effects=" + playing.size() + " effectsVolume=" + effectsVolume;
    }
}
