package com.quorvane.engine;

import android.opengl.GLSurfaceView;

import javax.microedition.khronos.egl.EGLConfig;
import javax.microedition.khronos.opengles.GL10;

/** Drives the game's frames on the GL thread; the natives live in the engine's Android glue. */
public final class GameRenderer implements GLSurfaceView.Renderer {
    @Override
    public void onSurfaceCreated(GL10 unused, EGLConfig config) {
        nativeOnSurfaceCreated();
    }

    @Override
    public void onSurfaceChanged(GL10 unused, int width, int height) {
        nativeInit(width, height);
    }

    @Override
    public void onDrawFrame(GL10 unused) {
        nativeRender();
    }

    /** A GL context was made for the surface (a second one means the first was lost). */
    public static native void nativeOnSurfaceCreated();
    /** The surface exists or changed size. */
    public static native void nativeInit(int width, int height);
    public static native void nativeRender();
    /** phase: 0 began, 1 moved, 2 ended, 3 cancelled; x and y in view pixels. */
    public static native void nativeTouch(int phase, int id, float x, float y);
    public static native void nativeOnPause();
    public static native void nativeOnResume();
    /** The system is short of memory (a ComponentCallbacks2 level): the game drops what no scene holds. */
    public static native void nativeOnTrimMemory(int level);
}
