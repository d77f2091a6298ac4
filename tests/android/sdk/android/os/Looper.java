package android.os;

import java.util.ArrayList;
import java.util.List;

/**
 * A thread's message loop. The stand-in has one: the main thread's, a Java thread named "main" that
 * runs what is posted to it in order (due time first), as the app's UI thread does.
 */
public final class Looper {
    private static final Looper sMain = new Looper();
    private final List<Object[]> mQueue = new ArrayList<>();
    private Thread mThread;

    private Looper() {}

    public static Looper getMainLooper() {
        return sMain;
    }

    public static Looper myLooper() {
        return Thread.currentThread() == sMain.mThread ? sMain : null;
    }

    public Thread getThread() {
        return mThread;
    }

    public boolean isCurrentThread() {
        return Thread.currentThread() == mThread;
    }

    synchronized void enqueue(Runnable r, long uptimeMillis) {
        if (mThread == null) {
            mThread = new Thread(this::loop, "main");
            mThread.setDaemon(true);
            mThread.start();
        }
        int at = 0;
        while (at < mQueue.size() && (long) mQueue.get(at)[0] <= uptimeMillis) at++;
        mQueue.add(at, new Object[] {uptimeMillis, r});
        notifyAll();
    }

    synchronized void remove(Runnable r) {
        mQueue.removeIf(entry -> entry[1] == r);
    }

    private void loop() {
        while (true) {
            Runnable next;
            synchronized (this) {
                while (true) {
                    long now = SystemClock.uptimeMillis();
                    if (!mQueue.isEmpty() && (long) mQueue.get(0)[0] <= now) break;
                    try {
                        wait(mQueue.isEmpty() ? 0 : Math.max(1, (long) mQueue.get(0)[0] - now));
                    } catch (InterruptedException e) {
                        return;
                    }
                }
                next = (Runnable) mQueue.remove(0)[1];
            }
            try {
                next.run();
            } catch (RuntimeException | Error e) {
                // An exception on the main thread kills the app on a device.
                standInCrash(e);
            }
        }
    }

    private static final List<Throwable> sCrashes = new ArrayList<>();

    private static synchronized void standInCrash(Throwable e) {
        System.err.println("FATAL EXCEPTION: main");
        e.printStackTrace();
        sCrashes.add(e);
    }

    /** What would have killed the app on its main thread, one per line ("" when nothing). */
    public static synchronized String standInCrashes() {
        StringBuilder out = new StringBuilder();
        for (Throwable e : sCrashes) out.append(e).append('\n');
        return out.toString();
    }

    /** Runs r on the main thread and waits until it has run. */
    public static void standInRunAndWait(Runnable r) {
        if (sMain.isCurrentThread()) {
            r.run();
            return;
        }
        final boolean[] done = {false};
        sMain.enqueue(() -> {
            try {
                r.run();
            } finally {
                synchronized (done) {
                    done[0] = true;
                    done.notifyAll();
                }
            }
        }, SystemClock.uptimeMillis());
        synchronized (done) {
            while (!done[0]) {
                try {
                    done.wait();
                } catch (InterruptedException e) {
                    Thread.currentThread().interrupt();
                    return;
                }
            }
        }
    }

    /** Waits until everything due on the main thread now has run. */
    public static void standInIdle() {
        standInRunAndWait(() -> {});
    }
}
