package com.quorvane.engine;

/**
 * Stands in for the host's GameRenderer: the same natives (the library's exported functions are found
 * by these names), and the three renderer calls GLSurfaceView makes on its GL thread, without the
 * Android types in their arguments.
 */
public final class GameRenderer {
    public void onSurfaceCreated() {
        nativeOnSurfaceCreated();
    }

    public void onSurfaceChanged(int width, int height) {
        nativeInit(width, height);
    }

    public void onDrawFrame() {
        nativeRender();
    }

    public static native void nativeOnSurfaceCreated();
    public static native void nativeInit(int width, int height);
    public static native void nativeRender();
    /** phase: 0 began, 1 moved, 2 ended, 3 cancelled; x and y in view pixels. */
    public static native void nativeTouch(int phase, int id, float x, float y);
    public static native void nativeOnPause();
    public static native void nativeOnResume();
}
