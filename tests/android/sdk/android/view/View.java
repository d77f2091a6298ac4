package android.view;

import android.content.Context;
import android.os.Handler;
import android.os.Looper;

public class View {
    public static final int VISIBLE = 0, INVISIBLE = 4, GONE = 8;
    private final Context mContext;
    private int mVisibility = VISIBLE;
    private boolean mAttached;

    public View(Context context) {
        mContext = context;
    }

    public final Context getContext() {
        return mContext;
    }

    public void setVisibility(int visibility) {
        mVisibility = visibility;
    }

    public int getVisibility() {
        return mVisibility;
    }

    public boolean onTouchEvent(MotionEvent event) {
        return false;
    }

    public boolean dispatchTouchEvent(MotionEvent event) {
        if (!Looper.getMainLooper().isCurrentThread())
            throw new IllegalStateException("touch events come on the main thread");
        return onTouchEvent(event);
    }

    public boolean post(Runnable action) {
        return new Handler(Looper.getMainLooper()).post(action);
    }

    public boolean isAttachedToWindow() {
        return mAttached;
    }

    protected void onAttachedToWindow() {}

    protected void onDetachedFromWindow() {}

    /** The window shows (true) or drops (false) this view; called by the stand-in system on the main thread. */
    public void standInAttach(boolean attached, int width, int height) {
        if (attached == mAttached) return;
        mAttached = attached;
        if (attached) onAttachedToWindow();
        else onDetachedFromWindow();
    }

    /** The window's surface became hidden (false) or visible again (true), the view staying attached. */
    public void standInWindowVisible(boolean visible, int width, int height) {}
}
