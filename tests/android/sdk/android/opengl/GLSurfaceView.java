package android.opengl;

import android.content.Context;
import android.view.View;

import java.util.ArrayList;
import java.util.List;

/**
 * A view that draws with OpenGL ES on a thread of its own, as the platform's does: setRenderer starts
 * the GL thread; once the window's surface exists the thread makes an EGL context and calls
 * onSurfaceCreated, onSurfaceChanged, then onDrawFrame about 60 times a second. Queued events run on
 * the GL thread, also while paused. onPause stops the frames (and, unless the context is to be kept,
 * releases the context: a new one and a second onSurfaceCreated come with onResume); a hidden window
 * stops the frames until it shows again (onSurfaceChanged then); a view taken from its window ends the
 * thread and its context. A lost context (a driver's reset) is made again the same way.
 */
public class GLSurfaceView extends View {
    public static final int RENDERMODE_WHEN_DIRTY = 0;
    public static final int RENDERMODE_CONTINUOUSLY = 1;

    public interface Renderer {
        void onSurfaceCreated(javax.microedition.khronos.opengles.GL10 gl, javax.microedition.khronos.egl.EGLConfig config);
        void onSurfaceChanged(javax.microedition.khronos.opengles.GL10 gl, int width, int height);
        void onDrawFrame(javax.microedition.khronos.opengles.GL10 gl);
    }

    private static final Object sLock = new Object();
    private static GLSurfaceView sCurrent;
    private static long sFramesDrawn;
    private static int sContextsMade;
    private static boolean sGrabWanted;
    private static byte[] sGrabbed;
    private static final List<String> sEvents = new ArrayList<>();

    private Renderer mRenderer;
    private GLThread mThread;
    private boolean mPreserve;
    private int mClientVersion;
    private int mRenderMode = RENDERMODE_CONTINUOUSLY;

    public GLSurfaceView(Context context) {
        super(context);
    }

    private void checkRenderThreadState() {
        if (mThread != null) throw new IllegalStateException("setRenderer has already been called for this instance.");
    }

    public void setEGLContextClientVersion(int version) {
        checkRenderThreadState();
        mClientVersion = version;
    }

    public void setEGLConfigChooser(int redSize, int greenSize, int blueSize, int alphaSize, int depthSize, int stencilSize) {
        checkRenderThreadState();
    }

    public void setPreserveEGLContextOnPause(boolean preserveOnPause) {
        mPreserve = preserveOnPause;
    }

    public boolean getPreserveEGLContextOnPause() {
        return mPreserve;
    }

    public void setRenderer(Renderer renderer) {
        checkRenderThreadState();
        if (mClientVersion != 2 && mClientVersion != 3) throw new IllegalStateException("the stand-in makes GLES2 contexts only");
        mRenderer = renderer;
        mThread = new GLThread();
        mThread.start();
    }

    public void setRenderMode(int renderMode) {
        synchronized (sLock) {
            mRenderMode = renderMode;
            sLock.notifyAll();
        }
    }

    public void requestRender() {
        synchronized (sLock) {
            mThread.mRequestRender = true;
            sLock.notifyAll();
        }
    }

    public void queueEvent(Runnable r) {
        if (r == null) throw new IllegalArgumentException("r must not be null");
        synchronized (sLock) {
            mThread.mQueue.add(r);
            sLock.notifyAll();
        }
    }

    public void onPause() {
        synchronized (sLock) {
            mThread.mRequestPaused = true;
            sLock.notifyAll();
            while (!mThread.mExited && !mThread.mPaused) waitLock();
        }
    }

    public void onResume() {
        synchronized (sLock) {
            mThread.mRequestPaused = false;
            mThread.mRequestRender = true;
            sLock.notifyAll();
            while (!mThread.mExited && mThread.mPaused) waitLock();
        }
    }

    @Override
    protected void onAttachedToWindow() {
        super.onAttachedToWindow();
        synchronized (sLock) {
            sCurrent = this;
        }
    }

    @Override
    protected void onDetachedFromWindow() {
        if (mThread != null) {
            synchronized (sLock) {
                mThread.mShouldExit = true;
                sLock.notifyAll();
            }
            try {
                mThread.join();
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
            }
        }
        synchronized (sLock) {
            if (sCurrent == this) sCurrent = null;
        }
        super.onDetachedFromWindow();
    }

    @Override
    public void standInAttach(boolean attached, int width, int height) {
        super.standInAttach(attached, width, height);
        if (attached) standInWindowVisible(true, width, height);
    }

    @Override
    public void standInWindowVisible(boolean visible, int width, int height) {
        if (mThread == null) return;
        synchronized (sLock) {
            GLThread t = mThread;
            if (visible) {
                t.mHasSurface = true;
                if (t.mWidth != width || t.mHeight != height || !t.mSurfaceShown) t.mSizeChanged = true;
                t.mWidth = width;
                t.mHeight = height;
            } else {
                t.mHasSurface = false;
                t.mSurfaceShown = false;
            }
            sLock.notifyAll();
            // surfaceDestroyed returns once the GL thread has let go of the surface.
            while (!visible && !t.mExited && t.mDrawing) waitLock();
        }
    }

    private static void waitLock() {
        try {
            sLock.wait(50);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    private final class GLThread extends Thread {
        final List<Runnable> mQueue = new ArrayList<>();
        boolean mShouldExit, mExited, mRequestPaused, mPaused, mHasSurface, mSurfaceShown, mSizeChanged;
        boolean mHaveContext, mLoseContext, mRequestRender = true, mDrawing;
        int mWidth, mHeight;

        GLThread() {
            super("GLThread " + (++sThreads));
        }

        @Override
        public void run() {
            try {
                guardedRun();
            } catch (InterruptedException e) {
                // ends
            } finally {
                synchronized (sLock) {
                    if (mHaveContext) StandInEgl.release();
                    mHaveContext = false;
                    mExited = true;
                    sLock.notifyAll();
                }
            }
        }

        private void guardedRun() throws InterruptedException {
            while (true) {
                Runnable event = null;
                boolean create = false, changed = false;
                int w, h;
                synchronized (sLock) {
                    while (true) {
                        if (mShouldExit) return;
                        if (!mQueue.isEmpty()) {
                            event = mQueue.remove(0);
                            break;
                        }
                        if (mPaused != mRequestPaused) {
                            mPaused = mRequestPaused;
                            sLock.notifyAll();
                        }
                        if (mLoseContext) {
                            mLoseContext = false;
                            if (mHaveContext) {
                                StandInEgl.release();
                                mHaveContext = false;
                                record("context lost");
                            }
                        }
                        if (mPaused && mHaveContext && !mPreserve) {
                            StandInEgl.release();
                            mHaveContext = false;
                            record("context released on pause");
                        }
                        mDrawing = false;
                        if (!mPaused && mHasSurface && mWidth > 0 && mHeight > 0
                                && (mRenderMode == RENDERMODE_CONTINUOUSLY || mRequestRender)) {
                            if (!mHaveContext) create = true;
                            if (mSizeChanged || create) changed = true;
                            mSizeChanged = false;
                            mSurfaceShown = true;
                            mRequestRender = false;
                            mDrawing = true;
                            break;
                        }
                        sLock.notifyAll();
                        sLock.wait();
                    }
                    w = mWidth;
                    h = mHeight;
                }
                if (event != null) {
                    event.run();
                    continue;
                }
                long start = System.nanoTime();
                if (create) {
                    if (!StandInEgl.makeCurrent(w, h)) throw new RuntimeException("createContext failed");
                    synchronized (sLock) {
                        mHaveContext = true;
                        sContextsMade++;
                    }
                    record("context made");
                    mRenderer.onSurfaceCreated(null, null);
                }
                if (changed) mRenderer.onSurfaceChanged(null, w, h);
                mRenderer.onDrawFrame(null);
                frameDrawn(w, h);
                long left = 16_666_667L - (System.nanoTime() - start);
                if (left > 0) Thread.sleep(left / 1_000_000L, (int) (left % 1_000_000L));
            }
        }
    }

    private static int sThreads;

    private static void record(String event) {
        synchronized (sEvents) {
            sEvents.add(event + " on " + Thread.currentThread().getName());
        }
    }

    private static void frameDrawn(int w, int h) {
        boolean grab;
        synchronized (sLock) {
            grab = sGrabWanted;
        }
        byte[] pixels = grab ? StandInEgl.readPixels(w, h) : null;
        synchronized (sLock) {
            sFramesDrawn++;
            if (grab) {
                sGrabbed = pixels;
                sGrabWanted = false;
            }
            sLock.notifyAll();
        }
    }

    // ---- For the tests: what the screen shows ---------------------------------------------------

    /** Frames drawn by every surface so far. */
    public static long standInFramesDrawn() {
        synchronized (sLock) {
            return sFramesDrawn;
        }
    }

    /** EGL contexts made by every surface so far. */
    public static int standInContextsMade() {
        synchronized (sLock) {
            return sContextsMade;
        }
    }

    /** The GL threads' context events since the last take, one per line. */
    public static String standInTakeEvents() {
        synchronized (sEvents) {
            String all = String.join("\n", sEvents);
            sEvents.clear();
            return all;
        }
    }

    /** The next frame drawn, read back right after it; null if none came within the time. */
    public static byte[] standInGrabFrame(long timeoutMillis) throws InterruptedException {
        synchronized (sLock) {
            sGrabWanted = true;
            sGrabbed = null;
            long until = System.currentTimeMillis() + timeoutMillis;
            while (sGrabbed == null && System.currentTimeMillis() < until) sLock.wait(50);
            sGrabWanted = false;
            return sGrabbed;
        }
    }

    /** The driver loses the current surface's context, as a reset GPU does; the thread makes a new one. */
    public static void standInLoseContext() {
        synchronized (sLock) {
            if (sCurrent == null || sCurrent.mThread == null) return;
            sCurrent.mThread.mLoseContext = true;
            sLock.notifyAll();
        }
    }

    /**
     * A frame the system asks for while the app is paused (a redraw): the renderer is called on the
     * GL thread even so. Returns what the surface shows afterwards (null if it could not draw).
     */
    public static byte[] standInDrawWhilePaused(final int frames) throws InterruptedException {
        final GLSurfaceView view;
        synchronized (sLock) {
            view = sCurrent;
        }
        if (view == null) return null;
        final byte[][] out = {null};
        final boolean[] done = {false};
        view.queueEvent(() -> {
            byte[] pixels = null;
            if (view.mThread.mHaveContext) {
                for (int i = 0; i < frames; i++) {
                    view.mRenderer.onDrawFrame(null);
                    try {
                        Thread.sleep(16);
                    } catch (InterruptedException e) {
                        break;
                    }
                }
                pixels = StandInEgl.readPixels(view.mThread.mWidth, view.mThread.mHeight);
            }
            synchronized (done) {
                out[0] = pixels;
                done[0] = true;
                done.notifyAll();
            }
        });
        synchronized (done) {
            long until = System.currentTimeMillis() + 20000;
            while (!done[0] && System.currentTimeMillis() < until) done.wait(100);
        }
        return out[0];
    }
}
