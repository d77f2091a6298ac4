package com.quorvane.engine;

import android.content.Context;
import android.opengl.GLSurfaceView;
import android.view.MotionEvent;

/** The game's GL surface: a GLES2 context (8-bit colour, 24-bit depth, 8-bit stencil) and one touch at a time. */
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
        final int id = event.getPointerId(event.getActionIndex());
        final float x = event.getX(event.getActionIndex());
        final float y = event.getY(event.getActionIndex());
        switch (event.getActionMasked()) {
            case MotionEvent.ACTION_DOWN:
            case MotionEvent.ACTION_POINTER_DOWN:
                queueEvent(() -> GameRenderer.nativeTouch(0, id, x, y));
                return true;
            case MotionEvent.ACTION_MOVE:
                queueEvent(() -> GameRenderer.nativeTouch(1, id, x, y));
                return true;
            case MotionEvent.ACTION_UP:
            case MotionEvent.ACTION_POINTER_UP:
                queueEvent(() -> GameRenderer.nativeTouch(2, id, x, y));
                return true;
            case MotionEvent.ACTION_CANCEL:
                queueEvent(() -> GameRenderer.nativeTouch(3, id, x, y));
                return true;
            default:
                return super.onTouchEvent(event);
        }
    }
}
