package com.jni.NativeJNI;

/**
 * The bridge class through which the host reports the view-scale ratio to the game. The game's
 * library (loaded by the activity) implements the native method; it may be called from any thread.
 */
public final class NativeJNI {
    private NativeJNI() {}

    /** Tells the game the running scene's new vertical scale. */
    public static native void getScaleRatio(float ratio);
}
