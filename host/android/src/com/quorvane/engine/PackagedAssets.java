package com.quorvane.engine;

import android.content.Context;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;

/**
 * The engine's packaged files: the app package's assets (the splash picture, the shipped font and the
 * resource archive). The engine calls these from its threads through JNI; AssetManager is safe to use
 * from any thread.
 */
public final class PackagedAssets {
    private PackagedAssets() {}

    public static boolean exists(String name) {
        Context context = EngineHost.context();
        if (context == null) return false;
        try {
            context.getAssets().open(name).close();
            return true;
        } catch (IOException e) {
            return false;
        }
    }

    /** The whole asset, or null when the package has no such file. */
    public static byte[] read(String name) {
        Context context = EngineHost.context();
        if (context == null) return null;
        try (InputStream in = context.getAssets().open(name)) {
            ByteArrayOutputStream out = new ByteArrayOutputStream(Math.max(in.available(), 4096));
            byte[] buffer = new byte[65536];
            int n;
            while ((n = in.read(buffer)) > 0) out.write(buffer, 0, n);
            return out.toByteArray();
        } catch (IOException e) {
            return null;
        }
    }
}
