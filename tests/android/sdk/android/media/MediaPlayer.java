package android.media;

import android.os.Handler;
import android.os.Looper;

import java.io.FileDescriptor;
import java.io.FileNotFoundException;
import java.io.IOException;

/**
 * A music player with the platform's states: Idle, Initialized, Preparing, Prepared, Started, Paused,
 * Stopped, PlaybackCompleted, End. A call not allowed in the current state throws
 * IllegalStateException, as on a device. prepare() blocks its caller while the track opens;
 * prepareAsync() opens it on a thread of its own and tells the OnPreparedListener (on the main thread:
 * the creating thread has no Looper).
 */
public class MediaPlayer {
    public interface OnPreparedListener { void onPrepared(MediaPlayer mp); }
    public interface OnCompletionListener { void onCompletion(MediaPlayer mp); }
    public interface OnErrorListener { boolean onError(MediaPlayer mp, int what, int extra); }

    public static final int MEDIA_ERROR_UNKNOWN = 1;

    private enum State { IDLE, INITIALIZED, PREPARING, PREPARED, STARTED, PAUSED, STOPPED, COMPLETED, END, ERROR }

    private State mState = State.IDLE;
    private String mSource;
    private boolean mLooping;
    private float mLeft = 1f, mRight = 1f;
    private OnPreparedListener mPrepared;
    private OnErrorListener mError;
    private OnCompletionListener mCompletion;
    private final int mId;
    private static int sNextId;

    public MediaPlayer() {
        synchronized (StandInSpeaker.class) {
            mId = ++sNextId;
            StandInSpeaker.sPlayers.add(this);
        }
    }

    private void require(String call, State... allowed) {
        for (State s : allowed)
            if (mState == s) return;
        StandInSpeaker.record("MediaPlayer#" + mId + "." + call + " in state " + mState + ": IllegalStateException");
        throw new IllegalStateException(call + " called in state " + mState);
    }

    private void record(String call) {
        StandInSpeaker.record("MediaPlayer#" + mId + "." + call);
    }

    public synchronized void setDataSource(String path) throws IOException {
        require("setDataSource", State.IDLE);
        if (!StandInSpeaker.readable(path)) throw new FileNotFoundException(path);
        mSource = path;
        mState = State.INITIALIZED;
        record("setDataSource " + path);
    }

    public synchronized void setDataSource(FileDescriptor fd, long offset, long length) throws IOException {
        require("setDataSource", State.IDLE);
        if (fd == null || !fd.valid()) throw new IllegalArgumentException("invalid file descriptor");
        mSource = StandInSpeaker.nameOf(fd);
        mState = State.INITIALIZED;
        record("setDataSource " + mSource);
    }

    public synchronized void setAudioAttributes(AudioAttributes attributes) {
        if (attributes == null) throw new IllegalArgumentException("Cannot set AudioAttributes to null");
        require("setAudioAttributes", State.IDLE, State.INITIALIZED, State.STOPPED);
    }

    public synchronized void setLooping(boolean looping) {
        require("setLooping", State.IDLE, State.INITIALIZED, State.STOPPED, State.PREPARED, State.STARTED, State.PAUSED,
                State.COMPLETED, State.PREPARING);
        mLooping = looping;
    }

    public synchronized void setVolume(float leftVolume, float rightVolume) {
        require("setVolume", State.IDLE, State.INITIALIZED, State.STOPPED, State.PREPARED, State.STARTED, State.PAUSED,
                State.COMPLETED, State.PREPARING);
        mLeft = leftVolume;
        mRight = rightVolume;
        record("setVolume " + leftVolume + " " + rightVolume);
    }

    public void prepare() throws IOException {
        synchronized (this) {
            require("prepare", State.INITIALIZED, State.STOPPED);
            mState = State.PREPARING;
            record("prepare (blocking its caller)");
        }
        sleep(StandInSpeaker.sPrepareMillis);
        synchronized (this) {
            if (mState == State.PREPARING) mState = State.PREPARED;
        }
    }

    public void prepareAsync() {
        synchronized (this) {
            require("prepareAsync", State.INITIALIZED, State.STOPPED);
            mState = State.PREPARING;
            record("prepareAsync");
        }
        Thread opener = new Thread(() -> {
            sleep(StandInSpeaker.sPrepareMillis);
            final OnPreparedListener listener;
            synchronized (MediaPlayer.this) {
                if (mState != State.PREPARING) return; // released or reset meanwhile
                mState = State.PREPARED;
                listener = mPrepared;
            }
            if (listener != null) new Handler(Looper.getMainLooper()).post(() -> {
                synchronized (MediaPlayer.this) {
                    if (mState == State.END) return;
                }
                listener.onPrepared(MediaPlayer.this);
            });
        }, "MediaPlayerPrepare");
        opener.setDaemon(true);
        opener.start();
    }

    private static void sleep(long ms) {
        try {
            Thread.sleep(ms);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    public synchronized void start() {
        require("start", State.PREPARED, State.STARTED, State.PAUSED, State.COMPLETED);
        mState = State.STARTED;
        record("start");
    }

    public synchronized void pause() {
        require("pause", State.STARTED, State.PAUSED, State.COMPLETED);
        if (mState == State.STARTED) mState = State.PAUSED;
        record("pause");
    }

    public synchronized void stop() {
        require("stop", State.PREPARED, State.STARTED, State.STOPPED, State.PAUSED, State.COMPLETED);
        mState = State.STOPPED;
        record("stop");
    }

    public synchronized void reset() {
        require("reset", State.IDLE, State.INITIALIZED, State.PREPARING, State.PREPARED, State.STARTED, State.PAUSED,
                State.STOPPED, State.COMPLETED, State.ERROR);
        mState = State.IDLE;
        mSource = null;
    }

    public synchronized void release() {
        if (mState == State.END) return;
        mState = State.END;
        record("release");
        synchronized (StandInSpeaker.class) {
            StandInSpeaker.sPlayers.remove(this);
        }
    }

    public synchronized boolean isPlaying() {
        require("isPlaying", State.IDLE, State.INITIALIZED, State.PREPARING, State.PREPARED, State.STARTED, State.PAUSED,
                State.STOPPED, State.COMPLETED);
        return mState == State.STARTED;
    }

    public synchronized boolean isLooping() {
        return mLooping;
    }

    public synchronized void setOnPreparedListener(OnPreparedListener listener) {
        mPrepared = listener;
    }

    public synchronized void setOnCompletionListener(OnCompletionListener listener) {
        mCompletion = listener;
    }

    public synchronized void setOnErrorListener(OnErrorListener listener) {
        mError = listener;
    }

    /** The track ends (a track that does not loop): PlaybackCompleted, and the completion listener on the main thread. */
    public static void standInFinishTracks() {
        java.util.List<MediaPlayer> players;
        synchronized (StandInSpeaker.class) {
            players = new java.util.ArrayList<>(StandInSpeaker.sPlayers);
        }
        for (final MediaPlayer p : players) {
            final OnCompletionListener listener;
            synchronized (p) {
                if (p.mState != State.STARTED || p.mLooping) continue;
                p.mState = State.COMPLETED;
                listener = p.mCompletion;
            }
            if (listener != null) new Handler(Looper.getMainLooper()).post(() -> listener.onCompletion(p));
        }
        Looper.standInIdle();
    }

    synchronized String standInHeard() {
        if (mState != State.STARTED || (mLeft <= 0 && mRight <= 0)) return null;
        return "music " + mSource + " loop=" + mLooping + " volume=" + mLeft + "," + mRight;
    }
}
