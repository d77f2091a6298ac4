package android.os;

/** Posts work to a Looper's thread. */
public class Handler {
    private final Looper mLooper;

    public Handler(Looper looper) {
        if (looper == null) throw new NullPointerException("looper");
        mLooper = looper;
    }

    public final Looper getLooper() {
        return mLooper;
    }

    public final boolean post(Runnable r) {
        mLooper.enqueue(r, SystemClock.uptimeMillis());
        return true;
    }

    public final boolean postDelayed(Runnable r, long delayMillis) {
        mLooper.enqueue(r, SystemClock.uptimeMillis() + Math.max(0, delayMillis));
        return true;
    }

    public final void removeCallbacks(Runnable r) {
        mLooper.remove(r);
    }
}
