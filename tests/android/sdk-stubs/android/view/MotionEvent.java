package android.view;
public final class MotionEvent {
    public static final int ACTION_DOWN = 0, ACTION_UP = 1, ACTION_MOVE = 2, ACTION_CANCEL = 3,
            ACTION_POINTER_DOWN = 5, ACTION_POINTER_UP = 6;
    public final int getActionMasked() { throw new RuntimeException("Stub!"); }
    public final int getActionIndex() { throw new RuntimeException("Stub!"); }
    public final int getPointerId(int pointerIndex) { throw new RuntimeException("Stub!"); }
    public final float getX(int pointerIndex) { throw new RuntimeException("Stub!"); }
    public final float getY(int pointerIndex) { throw new RuntimeException("Stub!"); }
}
