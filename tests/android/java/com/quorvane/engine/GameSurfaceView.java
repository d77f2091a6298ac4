package com.quorvane.engine;

import java.util.ArrayList;
import java.util.List;

/**
 * Stands in for the host's GameSurfaceView (a GLSurfaceView): one GL thread that makes the EGL
 * context, calls the renderer's onSurfaceCreated and onSurfaceChanged, then onDrawFrame about 60 times
 * a second while not paused, and runs queued events (touches, pause, resume) on that thread before
 * each frame, as GLSurfaceView does. Frames can be read back after they are drawn.
 */
public final class GameSurfaceView {
    private static final Object lock = new Object();
    private static final List<Runnable> events = new ArrayList<>();
    private static Thread glThread;
    private static volatile boolean running;
    private static boolean paused;
    private static long framesDrawn;
    private static boolean grabWanted;
    private static byte[] grabbed;
    private static boolean contextMade;
    private static int width, height;

    private GameSurfaceView() {}

    /** Starts the GL thread; false when no EGL context could be made. */
    public static boolean start(int w, int h) throws InterruptedException {
        width = w;
        height = h;
        final GameRenderer renderer = new GameRenderer();
        final boolean[] started = {false, false};
        glThread = new Thread(() -> {
            boolean ok = StandInEgl.makeCurrent(width, height);
            synchronized (lock) {
                contextMade = ok;
                started[0] = true;
                lock.notifyAll();
            }
            if (!ok) return;
            renderer.onSurfaceCreated();
            renderer.onSurfaceChanged(width, height);
            while (running) {
                long frameStart = System.nanoTime();
                List<Runnable> now;
                boolean draw;
                synchronized (lock) {
                    now = new ArrayList<>(events);
                    events.clear();
                    draw = !paused;
                }
                for (Runnable event : now) event.run();
                if (draw) drawOne(renderer);
                long left = 16_666_667L - (System.nanoTime() - frameStart);
                if (left > 0) {
                    try {
                        Thread.sleep(left / 1_000_000L, (int) (left % 1_000_000L));
                    } catch (InterruptedException e) {
                        return;
                    }
                }
            }
            StandInEgl.release();
        }, "GLThread");
        running = true;
        glThread.start();
        synchronized (lock) {
            while (!started[0]) lock.wait();
            return contextMade;
        }
    }

    private static void drawOne(GameRenderer renderer) {
        renderer.onDrawFrame();
        boolean grab;
        synchronized (lock) {
            grab = grabWanted;
        }
        byte[] pixels = grab ? StandInEgl.readPixels(width, height) : null;
        synchronized (lock) {
            framesDrawn++;
            if (grab) {
                grabbed = pixels;
                grabWanted = false;
            }
            lock.notifyAll();
        }
    }

    public static void stop() throws InterruptedException {
        running = false;
        if (glThread != null) glThread.join();
        glThread = null;
    }

    public static void queueEvent(Runnable event) {
        synchronized (lock) {
            events.add(event);
        }
    }

    public static void queueTouch(int phase, int id, float x, float y) {
        queueEvent(() -> GameRenderer.nativeTouch(phase, id, x, y));
    }

    /** What the activity's onPause does: the surface stops drawing, the game hears of it on the GL thread. */
    public static void onPause() {
        synchronized (lock) {
            paused = true;
            events.add(GameRenderer::nativeOnPause);
        }
    }

    public static void onResume() {
        synchronized (lock) {
            paused = false;
            events.add(GameRenderer::nativeOnResume);
        }
    }

    /**
     * A frame the system asks for while the app is paused (a redraw of the surface): the renderer is
     * called even so. Returns what the surface shows afterwards.
     */
    public static byte[] drawWhilePaused(final int frames) throws InterruptedException {
        final byte[][] out = {null};
        final Object done = new Object();
        queueEvent(() -> {
            GameRenderer renderer = new GameRenderer();
            for (int i = 0; i < frames; i++) {
                renderer.onDrawFrame();
                try {
                    Thread.sleep(16);
                } catch (InterruptedException e) {
                    return;
                }
            }
            byte[] pixels = StandInEgl.readPixels(width, height);
            synchronized (done) {
                out[0] = pixels;
                done.notifyAll();
            }
        });
        synchronized (done) {
            long until = System.currentTimeMillis() + 20000;
            while (out[0] == null && System.currentTimeMillis() < until) done.wait(100);
        }
        return out[0];
    }

    public static long framesDrawn() {
        synchronized (lock) {
            return framesDrawn;
        }
    }

    /** The next frame drawn, read back right after it (null if none came within the time). */
    public static byte[] grabFrame(long timeoutMillis) throws InterruptedException {
        synchronized (lock) {
            grabWanted = true;
            grabbed = null;
            long until = System.currentTimeMillis() + timeoutMillis;
            while (grabbed == null && System.currentTimeMillis() < until) lock.wait(50);
            grabWanted = false;
            return grabbed;
        }
    }
}
