package android.opengl;

/**
 * The EGL under the GLSurfaceView stand-in, implemented by the test program that runs the JVM: a GLES2
 * context on an offscreen pbuffer of the surface's size made current on the calling thread, a
 * read-back of what was drawn (RGBA rows from the top), and its release. With the system property
 * standin.egl=none there is no GL at all (for the host's own tests, which draw nothing).
 */
final class StandInEgl {
    private static final boolean NONE = "none".equals(System.getProperty("standin.egl"));

    private StandInEgl() {}

    static boolean makeCurrent(int width, int height) {
        return NONE || nativeMakeCurrent(width, height);
    }

    static byte[] readPixels(int width, int height) {
        return NONE ? new byte[width * height * 4] : nativeReadPixels(width, height);
    }

    static void release() {
        if (!NONE) nativeRelease();
    }

    private static native boolean nativeMakeCurrent(int width, int height);
    private static native byte[] nativeReadPixels(int width, int height);
    private static native void nativeRelease();
}
