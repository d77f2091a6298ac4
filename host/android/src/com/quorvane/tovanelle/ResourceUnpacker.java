package com.quorvane.tovanelle;

import android.content.Context;
import android.util.Log;

import net.lingala.zip4j.io.inputstream.ZipInputStream;
import net.lingala.zip4j.model.LocalFileHeader;

import java.io.File;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;

/**
 * Unpacks the AES-encrypted resource archive from the app's assets into cacheDir/Resources as one
 * complete set: entries are checked (plain relative names only, no links), the bytes inflated are
 * capped, the set is extracted into a work folder and renamed into place, and a marker naming the
 * installed app version is written last so an interrupted unpack is redone on the next start.
 */
final class ResourceUnpacker {
    private static final String TAG = "Tovanelle";
    private static final long MAX_TOTAL_BYTES = 1L << 30;

    private ResourceUnpacker() {}

    static boolean unpack(Context context, String asset, File cacheDir, String password) {
        File set = new File(cacheDir, "Resources");
        File marker = new File(cacheDir, ".unpacked");
        String stamp = stampOf(context);
        if (set.isDirectory() && stamp.equals(read(marker))) return true;
        marker.delete();
        File work = new File(cacheDir, ".unpack-" + System.nanoTime());
        try {
            if (!work.mkdirs()) return false;
            long total = 0;
            try (InputStream raw = context.getAssets().open(asset);
                 ZipInputStream zip = new ZipInputStream(raw, password.toCharArray())) {
                LocalFileHeader header;
                byte[] buffer = new byte[65536];
                while ((header = zip.getNextEntry()) != null) {
                    String name = header.getFileName();
                    if (!isSafeName(name) || header.isDirectory() && !name.endsWith("/")) {
                        Log.w(TAG, "refused an archive entry");
                        return false;
                    }
                    File out = new File(work, name);
                    if (name.endsWith("/")) {
                        out.mkdirs();
                        continue;
                    }
                    File parent = out.getParentFile();
                    if (parent != null) parent.mkdirs();
                    long declared = header.getUncompressedSize();
                    long written = 0;
                    try (FileOutputStream file = new FileOutputStream(out)) {
                        int n;
                        while ((n = zip.read(buffer)) > 0) {
                            written += n;
                            total += n;
                            if ((declared >= 0 && written > declared) || total > MAX_TOTAL_BYTES) return false;
                            file.write(buffer, 0, n);
                        }
                        file.getFD().sync();
                    }
                    if (declared >= 0 && written != declared) return false;
                }
            }
            deleteTree(set);
            if (!work.renameTo(set)) return false;
            write(marker, stamp);
            return true;
        } catch (IOException e) {
            // zip4j reports a wrong password, a bad CRC or a damaged archive here; the password is not logged.
            Log.w(TAG, "unpacking the resources failed: " + e.getClass().getSimpleName());
            return false;
        } finally {
            deleteTree(work);
        }
    }

    static boolean isSafeName(String name) {
        if (name == null || name.isEmpty() || name.startsWith("/") || name.indexOf('\\') >= 0 || name.indexOf('\0') >= 0)
            return false;
        if (name.length() >= 2 && name.charAt(1) == ':' && Character.isLetter(name.charAt(0))) return false;
        String body = name.endsWith("/") ? name.substring(0, name.length() - 1) : name;
        for (String part : body.split("/", -1))
            if (part.isEmpty() || part.equals(".") || part.equals("..")) return false;
        return true;
    }

    private static String stampOf(Context context) {
        try {
            return "version=" + context.getPackageManager().getPackageInfo(context.getPackageName(), 0).lastUpdateTime;
        } catch (Exception e) {
            return "version=unknown";
        }
    }

    private static String read(File file) {
        try (InputStream in = new java.io.FileInputStream(file)) {
            byte[] data = new byte[256];
            int n = in.read(data);
            return n <= 0 ? "" : new String(data, 0, n, StandardCharsets.UTF_8);
        } catch (IOException e) {
            return "";
        }
    }

    private static void write(File file, String text) throws IOException {
        File temp = new File(file.getPath() + ".tmp");
        try (FileOutputStream out = new FileOutputStream(temp)) {
            out.write(text.getBytes(StandardCharsets.UTF_8));
            out.getFD().sync();
        }
        if (!temp.renameTo(file)) throw new IOException("marker not written");
    }

    private static void deleteTree(File file) {
        File[] children = file.listFiles();
        if (children != null)
            for (File child : children) deleteTree(child);
        file.delete();
    }
}
