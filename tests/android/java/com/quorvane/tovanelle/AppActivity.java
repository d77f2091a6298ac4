package com.quorvane.tovanelle;

import com.quorvane.engine.AppFolders;
import com.quorvane.engine.PackagedAssets;

import java.awt.image.BufferedImage;
import java.io.File;
import java.io.IOException;
import java.util.ArrayList;
import java.util.List;

import javax.imageio.ImageIO;

import net.lingala.zip4j.ZipFile;

/**
 * Stands in for the host activity in the Android suite: it loads the game's library as the real one
 * does, answers getCashPath with its cache folder, unpacks the shipped archive from the app's assets
 * into that folder on a thread of its own and reports through nativeUnzipCallBack, and, asked to save
 * the picture, looks for "my_image.jpg" in its files folder and decodes it, as the gallery copy would
 * read it. Every call is recorded.
 */
public class AppActivity {
    private static final List<String> calls = new ArrayList<>();
    private static File filesDir, cacheDir;
    private static Thread unpacker;

    /** What onCreate sets up: the folders the activity has, then the library. */
    public static void create(String assets, String files, String cache) {
        PackagedAssets.useFolder(assets);
        filesDir = new File(files);
        cacheDir = new File(cache);
        filesDir.mkdirs();
        cacheDir.mkdirs();
        AppFolders.useFilesFolder(filesDir.getAbsolutePath());
        System.loadLibrary("tovanelle");
    }

    static synchronized void record(String call) {
        calls.add(call);
    }

    public static synchronized String takeCalls() {
        String all = String.join("\n", calls);
        calls.clear();
        return all;
    }

    public static String getCashPath() {
        record("getCashPath");
        return cacheDir.getAbsolutePath();
    }

    public static void unzipResources(final String password) {
        record("unzipResources on " + Thread.currentThread().getName());
        unpacker = new Thread(() -> {
            boolean ok;
            try {
                File archive = PackagedAssets.assetFile("resources.zip");
                File work = new File(cacheDir, ".unpack");
                new ZipFile(archive, password.toCharArray()).extractAll(work.getAbsolutePath());
                ok = work.renameTo(new File(cacheDir, "Resources"));
            } catch (IOException e) {
                record("unpacking failed: " + e.getMessage());
                ok = false;
            }
            record("nativeUnzipCallBack(" + ok + ") from " + Thread.currentThread().getName());
            nativeUnzipCallBack(ok);
        }, "unpack-resources");
        unpacker.start();
    }

    public static void saveImageToLibrary() {
        File picture = new File(filesDir, "my_image.jpg");
        String found;
        try {
            BufferedImage image = picture.isFile() ? ImageIO.read(picture) : null;
            found = image == null ? (picture.isFile() ? "undecodable" : "missing")
                                  : image.getWidth() + "x" + image.getHeight();
        } catch (IOException e) {
            found = "unreadable";
        }
        record("saveImageToLibrary " + found);
        final boolean ok = found.contains("x");
        new Thread(() -> nativeImageDownloaded(ok), "save-picture").start();
    }

    public static void OpenShareActivityWithScore(long score) {
        record("OpenShareActivityWithScore " + score);
    }

    public static void OpenURL(String url) {
        record("OpenURL " + url);
    }

    public static void hideMoreButton() {
        record("hideMoreButton");
    }

    public static void showMessageBox(String title, String text) {
        record("showMessageBox " + title + "|" + text);
    }

    private static native void nativeUnzipCallBack(boolean succeeded);

    private static native void nativeImageDownloaded(boolean succeeded);
}
