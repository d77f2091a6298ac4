package com.quorvane.engine;

/**
 * The EGL part of the GLSurfaceView stand-in, implemented by the test program: a GLES2 context on an
 * offscreen pbuffer of the window's size, made current on the calling (GL) thread, and a read-back of
 * what was drawn into it (RGBA rows from the top).
 */
public final class StandInEgl {
    private StandInEgl() {}

    public static native boolean makeCurrent(int width, int height);
    public static native byte[] readPixels(int width, int height);
    public static native void release();
}
