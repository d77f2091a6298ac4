package android.view;

/** A touch event with one or more pointers, as the system hands it to a view. */
public final class MotionEvent {
    public static final int ACTION_DOWN = 0, ACTION_UP = 1, ACTION_MOVE = 2, ACTION_CANCEL = 3,
            ACTION_POINTER_DOWN = 5, ACTION_POINTER_UP = 6;
    public static final int ACTION_MASK = 0xff;
    public static final int ACTION_POINTER_INDEX_MASK = 0xff00;
    public static final int ACTION_POINTER_INDEX_SHIFT = 8;

    public static final class PointerProperties {
        public int id;
        public int toolType;

        public PointerProperties() {}
    }

    public static final class PointerCoords {
        public float x;
        public float y;

        public PointerCoords() {}
    }

    private final int mAction;
    private final int[] mIds;
    private final float[] mXs, mYs;
    private final long mDownTime, mEventTime;
    private boolean mRecycled;

    private MotionEvent(long downTime, long eventTime, int action, int[] ids, float[] xs, float[] ys) {
        mDownTime = downTime;
        mEventTime = eventTime;
        mAction = action;
        mIds = ids;
        mXs = xs;
        mYs = ys;
    }

    public static MotionEvent obtain(long downTime, long eventTime, int action, float x, float y, int metaState) {
        return new MotionEvent(downTime, eventTime, action, new int[] {0}, new float[] {x}, new float[] {y});
    }

    public static MotionEvent obtain(long downTime, long eventTime, int action, int pointerCount,
                                     PointerProperties[] pointerProperties, PointerCoords[] pointerCoords,
                                     int metaState, int buttonState, float xPrecision, float yPrecision,
                                     int deviceId, int edgeFlags, int source, int flags) {
        if (pointerCount < 1) throw new IllegalArgumentException("pointerCount must be at least 1");
        int[] ids = new int[pointerCount];
        float[] xs = new float[pointerCount], ys = new float[pointerCount];
        for (int i = 0; i < pointerCount; i++) {
            ids[i] = pointerProperties[i].id;
            xs[i] = pointerCoords[i].x;
            ys[i] = pointerCoords[i].y;
        }
        return new MotionEvent(downTime, eventTime, action, ids, xs, ys);
    }

    private int check(int pointerIndex) {
        if (mRecycled) throw new IllegalStateException("already recycled");
        if (pointerIndex < 0 || pointerIndex >= mIds.length)
            throw new IllegalArgumentException("pointerIndex out of range");
        return pointerIndex;
    }

    public final int getAction() { return mAction; }
    public final int getActionMasked() { return mAction & ACTION_MASK; }
    public final int getActionIndex() { return (mAction & ACTION_POINTER_INDEX_MASK) >> ACTION_POINTER_INDEX_SHIFT; }
    public final int getPointerCount() { return mIds.length; }
    public final int getPointerId(int pointerIndex) { return mIds[check(pointerIndex)]; }
    public final float getX() { return getX(0); }
    public final float getY() { return getY(0); }
    public final float getX(int pointerIndex) { return mXs[check(pointerIndex)]; }
    public final float getY(int pointerIndex) { return mYs[check(pointerIndex)]; }
    public final long getDownTime() { return mDownTime; }
    public final long getEventTime() { return mEventTime; }

    public final int findPointerIndex(int pointerId) {
        for (int i = 0; i < mIds.length; i++)
            if (mIds[i] == pointerId) return i;
        return -1;
    }

    /** The event goes back to the system's pool; reading it afterwards is a fault. */
    public final void recycle() {
        if (mRecycled) throw new IllegalStateException("already recycled");
        mRecycled = true;
    }
}
