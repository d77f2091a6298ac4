package com.quorvane.engine;

import android.content.Context;
import android.content.res.AssetFileDescriptor;
import android.media.AudioAttributes;
import android.media.AudioFocusRequest;
import android.media.AudioManager;
import android.media.MediaPlayer;
import android.media.SoundPool;
import android.util.Log;

import java.io.IOException;
import java.util.HashMap;
import java.util.Iterator;
import java.util.Map;

/**
 * The engine's sound on a device: effects through a SoundPool, the looping music through a
 * MediaPlayer. Called by the engine on its GL thread. Handles are the engine's own (non-zero, never
 * reused), mapped to SoundPool streams; an effect asked for before its sound has loaded starts when
 * the load completes, unless it was stopped meanwhile. The music opens off the caller's thread
 * (prepareAsync) so a change of track never holds a frame. Paths under /android_asset/ are read from
 * the app package's assets.
 *
 * Sound is heard only while the app is in front (pauseAll / resumeAll) and holds the audio focus: a
 * call or another app's sound holds the game's sound, and it comes back with the focus. What was not
 * playing before a hold does not start after it.
 */
public final class AudioPlayers {
    private static final String TAG = "Tovanelle.Audio";
    private static final String ASSET_ROOT = "/android_asset/";

    private static SoundPool sPool;
    private static final Map<String, Integer> sSounds = new HashMap<>();
    private static final Map<Integer, Boolean> sLoaded = new HashMap<>();
    private static final Map<Integer, Pending> sPending = new HashMap<>();
    private static final Map<Integer, Playing> sPlaying = new HashMap<>();
    private static int sNextHandle;
    private static float sEffectsVolume = 1f;

    private static MediaPlayer sMusic;
    private static boolean sMusicPrepared;
    /** The game wants the music heard (asked to play it, not stopped since, not a finished one-shot track). */
    private static boolean sMusicWanted;
    private static float sMusicVolume = 1f;

    private static boolean sPaused;
    private static boolean sFocusLost;
    private static AudioFocusRequest sFocusRequest;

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

    private static AudioAttributes gameAttributes() {
        return new AudioAttributes.Builder()
                .setUsage(AudioAttributes.USAGE_GAME)
                .setContentType(AudioAttributes.CONTENT_TYPE_SONIFICATION)
                .build();
    }

    private static synchronized SoundPool pool() {
        if (sPool == null) {
            sPool = new SoundPool.Builder().setMaxStreams(16).setAudioAttributes(gameAttributes()).build();
            sPool.setOnLoadCompleteListener((pool, sound, status) -> loaded(sound, status == 0));
        }
        return sPool;
    }

    /** Sound is heard now: the app is in front and holds the focus. */
    private static boolean audible() {
        return !sPaused && !sFocusLost;
    }

    // ---- Audio focus -------------------------------------------------------------------------------

    private static void requestFocus() {
        if (sFocusRequest != null) return;
        Context context = EngineHost.context();
        AudioManager audio = context == null ? null : (AudioManager) context.getSystemService(Context.AUDIO_SERVICE);
        if (audio == null) return;
        AudioFocusRequest request = new AudioFocusRequest.Builder(AudioManager.AUDIOFOCUS_GAIN)
                .setAudioAttributes(gameAttributes())
                .setAcceptsDelayedFocusGain(true)
                .setOnAudioFocusChangeListener(AudioPlayers::focusChanged)
                .build();
        int result = audio.requestAudioFocus(request);
        if (result == AudioManager.AUDIOFOCUS_REQUEST_GRANTED) {
            sFocusRequest = request;
            setFocusLost(false);
        } else {
            // A call holds the phone's sound: the game stays quiet until the focus comes (delayed) or
            // until it asks again when the player comes back.
            Log.i(TAG, "audio focus not granted yet; the game's sound waits");
            if (result == AudioManager.AUDIOFOCUS_REQUEST_DELAYED) sFocusRequest = request;
            setFocusLost(true);
        }
    }

    private static void abandonFocus() {
        if (sFocusRequest == null) return;
        Context context = EngineHost.context();
        AudioManager audio = context == null ? null : (AudioManager) context.getSystemService(Context.AUDIO_SERVICE);
        if (audio != null) audio.abandonAudioFocusRequest(sFocusRequest);
        sFocusRequest = null;
    }

    private static synchronized void focusChanged(int change) {
        switch (change) {
            case AudioManager.AUDIOFOCUS_GAIN:
                setFocusLost(false);
                break;
            case AudioManager.AUDIOFOCUS_LOSS:
                // For good (another app plays its music): asked again when the player comes back to the game.
                sFocusRequest = null;
                setFocusLost(true);
                break;
            case AudioManager.AUDIOFOCUS_LOSS_TRANSIENT:
            case AudioManager.AUDIOFOCUS_LOSS_TRANSIENT_CAN_DUCK:
                // A game's music under a navigation prompt is noise: hold it rather than duck it.
                setFocusLost(true);
                break;
            default:
                break;
        }
    }

    /** Holds or brings back everything as the focus comes and goes (the app's pause is separate). */
    private static void setFocusLost(boolean lost) {
        boolean wasAudible = audible();
        sFocusLost = lost;
        boolean nowAudible = audible();
        if (wasAudible && !nowAudible) hold();
        else if (!wasAudible && nowAudible) release();
    }

    private static void hold() {
        if (sMusic != null && sMusicPrepared && sMusic.isPlaying()) sMusic.pause();
        if (sPool != null) sPool.autoPause();
    }

    private static void release() {
        if (sMusic != null && sMusicPrepared && sMusicWanted) sMusic.start();
        if (sPool != null) sPool.autoResume();
    }

    // ---- Effects -----------------------------------------------------------------------------------

    private static synchronized void loaded(int sound, boolean ok) {
        sLoaded.put(sound, ok);
        Pending pending = sPending.remove(sound);
        if (pending != null && ok) start(sound, pending);
    }

    private static void start(int sound, Pending p) {
        float[] lr = volumes(p.pan, p.gain);
        int stream = pool().play(sound, lr[0], lr[1], 1, p.loop ? -1 : 0, Math.max(0.5f, Math.min(2f, p.pitch)));
        if (stream == 0) return;
        sPlaying.put(p.handle, new Playing(stream, p.pan, p.gain));
        if (!audible()) pool().pause(stream);
    }

    private static float[] volumes(float pan, float gain) {
        float p = Math.max(-1f, Math.min(1f, pan));
        float v = Math.max(0f, Math.min(1f, gain * sEffectsVolume));
        return new float[] {v * (p <= 0 ? 1f : 1f - p), v * (p >= 0 ? 1f : 1f + p)};
    }

    public static synchronized int playEffect(String path, boolean loop, float pitch, float pan, float gain) {
        requestFocus();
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
        // Stopped before its sound had loaded: it must not start when the load completes.
        for (Iterator<Pending> it = sPending.values().iterator(); it.hasNext();)
            if (it.next().handle == handle) it.remove();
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

    // ---- Music -------------------------------------------------------------------------------------

    public static synchronized void playMusic(String path, boolean loop) {
        stopMusic();
        requestFocus();
        final MediaPlayer player = new MediaPlayer();
        try {
            player.setAudioAttributes(new AudioAttributes.Builder()
                    .setUsage(AudioAttributes.USAGE_GAME)
                    .setContentType(AudioAttributes.CONTENT_TYPE_MUSIC)
                    .build());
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
            player.setOnPreparedListener(AudioPlayers::prepared);
            player.setOnCompletionListener(AudioPlayers::completed);
            player.setOnErrorListener((mp, what, extra) -> {
                Log.w(TAG, "the music player failed (" + what + ", " + extra + ")");
                synchronized (AudioPlayers.class) {
                    if (mp == sMusic) {
                        sMusic = null;
                        sMusicPrepared = false;
                        sMusicWanted = false;
                    }
                }
                mp.release();
                return true;
            });
            sMusic = player;
            sMusicPrepared = false;
            sMusicWanted = true;
            player.prepareAsync();
        } catch (IOException | RuntimeException e) {
            Log.w(TAG, "cannot play the music " + path + ": " + e.getClass().getSimpleName());
            if (sMusic == player) sMusic = null;
            sMusicWanted = false;
            player.release();
        }
    }

    private static synchronized void prepared(MediaPlayer player) {
        if (player != sMusic) return; // a track changed again before this one opened
        sMusicPrepared = true;
        if (sMusicWanted && audible()) player.start();
    }

    private static synchronized void completed(MediaPlayer player) {
        if (player == sMusic && !player.isLooping()) sMusicWanted = false;
    }

    public static synchronized void stopMusic() {
        sMusicWanted = false;
        if (sMusic == null) return;
        MediaPlayer player = sMusic;
        sMusic = null;
        if (sMusicPrepared) player.stop();
        sMusicPrepared = false;
        player.release();
    }

    public static synchronized void setMusicVolume(float volume) {
        sMusicVolume = volume;
        if (sMusic != null) sMusic.setVolume(volume, volume);
    }

    /** Playing, or opening to play: the game asked for music and has not stopped it. */
    public static synchronized boolean isMusicPlaying() {
        if (sMusic == null) return false;
        return sMusicPrepared ? sMusic.isPlaying() : sMusicWanted && audible();
    }

    /** The app went to the background: everything holds. */
    public static synchronized void pauseAll() {
        boolean wasAudible = audible();
        sPaused = true;
        if (wasAudible) hold();
        abandonFocus();
    }

    /** The app is in front again: what was playing plays on; what was not stays quiet. */
    public static synchronized void resumeAll() {
        if (!sPaused) return;
        if (sMusicWanted || !sPlaying.isEmpty()) requestFocus();
        boolean wasAudible = audible();
        sPaused = false;
        if (!wasAudible && audible()) release();
    }
}
