package com.quorvane.engine;

import android.content.Context;

/** The app's context for the engine's host classes; the activity attaches it before the game starts. */
public final class EngineHost {
    private static volatile Context sContext;

    private EngineHost() {}

    public static void attach(Context context) {
        sContext = context.getApplicationContext();
    }

    static Context context() {
        return sContext;
    }
}
