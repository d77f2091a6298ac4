package com.quorvane.engine;

import java.io.File;
import java.io.IOException;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.List;

/**
 * Stands in for the host's asset reader: the app package's assets are a folder here (what the device
 * build packs into the APK's assets), and every name asked for is recorded, so a test sees which files
 * came through the reader.
 */
public final class PackagedAssets {
    private static volatile File folder;
    private static final List<String> reads = new ArrayList<>();

    private PackagedAssets() {}

    public static void useFolder(String path) {
        folder = new File(path);
    }

    private static File fileOf(String name) {
        File root = folder;
        if (root == null || name == null || name.isEmpty() || name.startsWith("/") || name.contains(".."))
            return null;
        return new File(root, name);
    }

    public static boolean exists(String name) {
        File file = fileOf(name);
        return file != null && file.isFile();
    }

    /** The whole asset, or null when the package has no such file. */
    public static byte[] read(String name) {
        File file = fileOf(name);
        if (file == null || !file.isFile()) return null;
        synchronized (reads) {
            reads.add(name);
        }
        try {
            return Files.readAllBytes(file.toPath());
        } catch (IOException e) {
            return null;
        }
    }

    /** For the host stand-in's unpacking, as AssetManager.open serves the archive on a device. */
    public static File assetFile(String name) {
        File file = fileOf(name);
        if (file != null) {
            synchronized (reads) {
                reads.add(name);
            }
        }
        return file;
    }

    /** The names read since the last take, one per line. */
    public static String takeReads() {
        synchronized (reads) {
            String all = String.join("\n", reads);
            reads.clear();
            return all;
        }
    }
}
