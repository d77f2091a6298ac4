package android.media;

import android.os.Handler;

public final class AudioFocusRequest {
    final int mGain;
    final AudioManager.OnAudioFocusChangeListener mListener;
    final Handler mHandler;
    final AudioAttributes mAttributes;
    final boolean mDelayedOk;

    AudioFocusRequest(int gain, AudioManager.OnAudioFocusChangeListener listener, Handler handler, AudioAttributes attributes,
                      boolean delayedOk) {
        mDelayedOk = delayedOk;
        mGain = gain;
        mListener = listener;
        mHandler = handler;
        mAttributes = attributes;
    }

    public int getFocusGain() { return mGain; }

    public static final class Builder {
        private final int mGain;
        private AudioManager.OnAudioFocusChangeListener mListener;
        private Handler mHandler;
        private AudioAttributes mAttributes;
        private boolean mDelayedOk;

        public Builder(int focusGain) {
            if (focusGain < AudioManager.AUDIOFOCUS_GAIN || focusGain > 4)
                throw new IllegalArgumentException("Illegal audio focus gain type " + focusGain);
            mGain = focusGain;
        }

        public Builder setAudioAttributes(AudioAttributes attributes) {
            if (attributes == null) throw new NullPointerException("Illegal null AudioAttributes");
            mAttributes = attributes;
            return this;
        }

        public Builder setOnAudioFocusChangeListener(AudioManager.OnAudioFocusChangeListener listener) {
            return setOnAudioFocusChangeListener(listener, null);
        }

        public Builder setOnAudioFocusChangeListener(AudioManager.OnAudioFocusChangeListener listener, Handler handler) {
            if (listener == null) throw new NullPointerException("Illegal null focus listener");
            mListener = listener;
            mHandler = handler;
            return this;
        }

        public Builder setAcceptsDelayedFocusGain(boolean acceptsDelayedFocusGain) {
            mDelayedOk = acceptsDelayedFocusGain;
            return this;
        }

        public Builder setWillPauseWhenDucked(boolean pauseOnDuck) {
            return this;
        }

        public AudioFocusRequest build() {
            if (mDelayedOk && mListener == null)
                throw new IllegalStateException("Can't use delayed focus or pause on duck without a listener");
            return new AudioFocusRequest(mGain, mListener, mHandler, mAttributes, mDelayedOk);
        }
    }
}
