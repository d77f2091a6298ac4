package com.quorvane.engine;

import android.content.Context;
import android.opengl.GLSurfaceView;
import android.view.MotionEvent;

/**
 * The game's GL surface: a GLES2 context (8-bit colour, 24-bit depth, 8-bit stencil), kept over
 * pauses, and every finger. A move reports each pointer of the event; a finger that goes down or up
 * is the event's action pointer; a cancel ends every finger.
 */
public final class GameSurfaceView extends GLSurfaceView {
    public GameSurfaceView(Context context) {
        super(context);
        setEGLContextClientVersion(2);
        setEGLConfigChooser(8, 8, 8, 8, 24, 8);
        setPreserveEGLContextOnPause(true);
        setRenderer(new GameRenderer());
    }

    @Override
    public boolean onTouchEvent(final MotionEvent event) {
        final int phase;
        switch (event.getActionMasked()) {
            case MotionEvent.ACTION_DOWN:
            case MotionEvent.ACTION_POINTER_DOWN:
                phase = 0;
                break;
            case MotionEvent.ACTION_MOVE:
                phase = 1;
                break;
            case MotionEvent.ACTION_UP:
            case MotionEvent.ACTION_POINTER_UP:
                phase = 2;
                break;
            case MotionEvent.ACTION_CANCEL:
                phase = 3;
                break;
            default:
                return super.onTouchEvent(event);
        }
        // The event is the system's and is recycled after this returns: copy what the GL thread needs.
        final int count = phase == 1 || phase == 3 ? event.getPointerCount() : 1;
        final int first = count == 1 ? event.getActionIndex() : 0;
        final int[] ids = new int[count];
        final float[] xs = new float[count], ys = new float[count];
        for (int i = 0; i < count; i++) {
            ids[i] = event.getPointerId(first + i);
            xs[i] = event.getX(first + i);
            ys[i] = event.getY(first + i);
        }
        queueEvent(() -> {
            for (int i = 0; i < count; i++) GameRenderer.nativeTouch(phase, ids[i], xs[i], ys[i]);
        });
        return true;
    }
}
