package android.media;

import android.content.res.AssetFileDescriptor;
import android.os.Handler;
import android.os.Looper;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/**
 * Short sounds, decoded ahead: load returns a sample id at once and decodes on a thread of its own;
 * the load-complete listener hears of it later (on the main thread: the pool's creator has no
 * Looper). play on a sample not yet loaded fails (returns 0), as on a device. Streams are non-zero,
 * never reused.
 */
public class SoundPool {
    public interface OnLoadCompleteListener { void onLoadComplete(SoundPool soundPool, int sampleId, int status); }

    public static class Builder {
        private int mMaxStreams = 1;

        public Builder() {}

        public Builder setMaxStreams(int maxStreams) {
            if (maxStreams <= 0) throw new IllegalArgumentException("Strictly positive value required for the maximum number of streams");
            mMaxStreams = maxStreams;
            return this;
        }

        public Builder setAudioAttributes(AudioAttributes attributes) {
            if (attributes == null) throw new IllegalArgumentException("Invalid null AudioAttributes");
            return this;
        }

        public SoundPool build() {
            return new SoundPool(mMaxStreams);
        }
    }

    private static final class Stream {
        final int sample;
        float left, right;
        int loop;
        boolean paused, autoPaused;
        final long started = System.nanoTime();

        Stream(int sample, float left, float right, int loop) {
            this.sample = sample;
            this.left = left;
            this.right = right;
            this.loop = loop;
        }
    }

    private final int mMaxStreams;
    private final Map<Integer, String> mSamples = new HashMap<>();
    private final Map<Integer, Boolean> mReady = new HashMap<>();
    private final Map<Integer, Stream> mStreams = new HashMap<>();
    private int mNextSample, mNextStream;
    private OnLoadCompleteListener mListener;
    private boolean mReleased;

    SoundPool(int maxStreams) {
        mMaxStreams = maxStreams;
        synchronized (StandInSpeaker.class) {
            StandInSpeaker.sPools.add(this);
        }
    }

    public void setOnLoadCompleteListener(OnLoadCompleteListener listener) {
        synchronized (this) {
            mListener = listener;
        }
    }

    private int startLoad(final String name, final boolean ok) {
        final int sample;
        synchronized (this) {
            if (mReleased) return 0;
            sample = ++mNextSample;
            mSamples.put(sample, name);
        }
        StandInSpeaker.record("SoundPool.load " + name + " -> " + sample);
        Thread decoder = new Thread(() -> {
            try {
                Thread.sleep(StandInSpeaker.sLoadMillis);
            } catch (InterruptedException e) {
                return;
            }
            final OnLoadCompleteListener listener;
            synchronized (SoundPool.this) {
                if (mReleased) return;
                mReady.put(sample, ok);
                listener = mListener;
            }
            if (listener != null)
                new Handler(Looper.getMainLooper()).post(() -> listener.onLoadComplete(SoundPool.this, sample, ok ? 0 : 1));
        }, "SoundPoolDecoder");
        decoder.setDaemon(true);
        decoder.start();
        return sample;
    }

    public int load(String path, int priority) {
        return startLoad(path, StandInSpeaker.readable(path));
    }

    public int load(AssetFileDescriptor afd, int priority) {
        return startLoad(StandInSpeaker.nameOf(afd.getFileDescriptor()), true);
    }

    public final synchronized boolean unload(int soundID) {
        mReady.remove(soundID);
        return mSamples.remove(soundID) != null;
    }

    public final int play(int soundID, float leftVolume, float rightVolume, int priority, int loop, float rate) {
        int stream;
        synchronized (this) {
            Boolean ready = mReady.get(soundID);
            if (mReleased || ready == null || !ready) {
                StandInSpeaker.record("SoundPool.play " + soundID + " not READY -> 0");
                return 0;
            }
            if (mStreams.size() >= mMaxStreams) mStreams.remove(mStreams.keySet().iterator().next());
            stream = ++mNextStream;
            mStreams.put(stream, new Stream(soundID, leftVolume, rightVolume, loop));
        }
        StandInSpeaker.record("SoundPool.play " + mSamples.get(soundID) + " left=" + leftVolume + " right=" + rightVolume
                + " loop=" + loop + " rate=" + rate + " -> " + stream);
        return stream;
    }

    public final synchronized void pause(int streamID) {
        Stream s = mStreams.get(streamID);
        if (s != null) s.paused = true;
        StandInSpeaker.record("SoundPool.pause " + streamID);
    }

    public final synchronized void resume(int streamID) {
        Stream s = mStreams.get(streamID);
        if (s != null) s.paused = false;
        StandInSpeaker.record("SoundPool.resume " + streamID);
    }

    public final synchronized void stop(int streamID) {
        mStreams.remove(streamID);
        StandInSpeaker.record("SoundPool.stop " + streamID);
    }

    public final synchronized void setVolume(int streamID, float leftVolume, float rightVolume) {
        Stream s = mStreams.get(streamID);
        if (s != null) {
            s.left = leftVolume;
            s.right = rightVolume;
        }
        StandInSpeaker.record("SoundPool.setVolume " + streamID + " " + leftVolume + " " + rightVolume);
    }

    public final synchronized void autoPause() {
        for (Stream s : mStreams.values())
            if (!s.paused) s.autoPaused = s.paused = true;
        StandInSpeaker.record("SoundPool.autoPause");
    }

    public final synchronized void autoResume() {
        for (Stream s : mStreams.values())
            if (s.autoPaused) s.autoPaused = s.paused = false;
        StandInSpeaker.record("SoundPool.autoResume");
    }

    public final synchronized void release() {
        mReleased = true;
        mStreams.clear();
        StandInSpeaker.record("SoundPool.release");
    }

    /** The streams heard now; a one-shot stream is heard for half a second (the stand-in knows no lengths). */
    synchronized List<String> standInHeard() {
        List<String> out = new ArrayList<>();
        for (Map.Entry<Integer, Stream> e : mStreams.entrySet()) {
            Stream s = e.getValue();
            boolean over = s.loop == 0 && System.nanoTime() - s.started > 500_000_000L;
            if (!s.paused && !over && (s.left > 0 || s.right > 0))
                out.add("effect " + mSamples.get(s.sample) + " loop=" + s.loop + " volume=" + s.left + "," + s.right);
        }
        return out;
    }
}
