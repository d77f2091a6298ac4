package com.quorvane.engine;

import android.content.Context;

/** The app's folders the engine asks for: its files folder, where the game writes its pictures and settings. */
public final class AppFolders {
    private AppFolders() {}

    public static String filesFolder() {
        Context context = EngineHost.context();
        return context == null ? "" : context.getFilesDir().getAbsolutePath();
    }
}
