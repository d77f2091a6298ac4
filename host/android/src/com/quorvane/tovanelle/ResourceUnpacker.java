package com.quorvane.tovanelle;

import android.content.Context;
import android.util.Log;

import net.lingala.zip4j.io.inputstream.ZipInputStream;
import net.lingala.zip4j.model.LocalFileHeader;

import java.io.File;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;

/**
 * Unpacks the AES-encrypted resource archive from the app's assets into cacheDir/Resources as one
 * complete set: entries are checked (plain relative names only, no links), the bytes inflated are
 * capped, the set is extracted into a work folder and renamed into place, and a marker naming the
 * installed app version and every file of the set with its size is written last.
 *
 * At every start the set is checked against that list, not only the marker's presence: the system's
 * cache cleaner may delete files from the cache folder and leave the marker, and a set with a file
 * missing or cut short is unpacked again. Work folders left by an unpack that was killed are removed.
 */
final class ResourceUnpacker {
    private static final String TAG = "Tovanelle.Unpack";
    private static final long MAX_TOTAL_BYTES = 1L << 30;
    private static final String WORK_PREFIX = ".unpack-";

    enum Result { DONE, NO_SPACE, DAMAGED, FAILED }

    private ResourceUnpacker() {}

    static Result unpack(Context context, String asset, File cacheDir, String password) {
        File set = new File(cacheDir, "Resources");
        File marker = new File(cacheDir, ".unpacked");
        String stamp = stampOf(context);
        removeStaleWork(cacheDir);
        if (set.isDirectory() && isWhole(set, read(marker), stamp)) return Result.DONE;
        marker.delete();
        File work = new File(cacheDir, WORK_PREFIX + System.nanoTime());
        StringBuilder list = new StringBuilder(stamp).append('\n');
        try {
            if (!work.mkdirs()) return Result.FAILED;
            long total = 0;
            try (InputStream raw = context.getAssets().open(asset);
                 ZipInputStream zip = new ZipInputStream(raw, password.toCharArray())) {
                LocalFileHeader header;
                byte[] buffer = new byte[65536];
                while ((header = zip.getNextEntry()) != null) {
                    String name = header.getFileName();
                    if (!isSafeName(name) || header.isDirectory() && !name.endsWith("/")) {
                        Log.w(TAG, "refused an archive entry");
                        return Result.DAMAGED;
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
                            if ((declared >= 0 && written > declared) || total > MAX_TOTAL_BYTES) return Result.DAMAGED;
                            file.write(buffer, 0, n);
                        }
                        file.getFD().sync();
                    }
                    if (declared >= 0 && written != declared) return Result.DAMAGED;
                    list.append(written).append(' ').append(name).append('\n');
                }
            }
            deleteTree(set);
            if (!work.renameTo(set)) return Result.FAILED;
            write(marker, list.toString());
            return Result.DONE;
        } catch (IOException e) {
            // zip4j reports a wrong password, a bad CRC or a damaged archive here; the password is not logged.
            boolean full = isNoSpace(e) || cacheDir.getUsableSpace() < (1 << 20);
            Log.w(TAG, "unpacking the resources failed: " + e.getClass().getSimpleName() + (full ? " (no space)" : ""));
            return full ? Result.NO_SPACE : Result.DAMAGED;
        } finally {
            deleteTree(work);
        }
    }

    private static boolean isNoSpace(IOException e) {
        for (Throwable t = e; t != null; t = t.getCause()) {
            String message = String.valueOf(t.getMessage());
            if (message.contains("No space left") || message.contains("ENOSPC") || message.contains("File too large")
                    || message.contains("Disk quota exceeded"))
                return true;
        }
        return false;
    }

    /** The marker names this app version, and every file it lists is in the set with its size. */
    static boolean isWhole(File set, String marker, String stamp) {
        String[] lines = marker.split("\n");
        if (lines.length < 2 || !lines[0].equals(stamp)) return false;
        for (int i = 1; i < lines.length; i++) {
            int space = lines[i].indexOf(' ');
            if (space <= 0) return false;
            String name = lines[i].substring(space + 1);
            long size;
            try {
                size = Long.parseLong(lines[i].substring(0, space));
            } catch (NumberFormatException e) {
                return false;
            }
            File file = new File(set, name);
            if (!isSafeName(name) || !file.isFile() || file.length() != size) {
                Log.i(TAG, "the unpacked set is not whole; unpacking again");
                return false;
            }
        }
        return true;
    }

    /** An unpack killed midway leaves its work folder: no start after it needs it. */
    private static void removeStaleWork(File cacheDir) {
        File[] children = cacheDir.listFiles();
        if (children == null) return;
        List<File> stale = new ArrayList<>();
        for (File child : children)
            if (child.getName().startsWith(WORK_PREFIX)) stale.add(child);
        for (File folder : stale) deleteTree(folder);
    }

    static boolean isSafeName(String name) {
        if (name == null || name.isEmpty() || name.startsWith("/") || name.indexOf('\\') >= 0 || name.indexOf('\0') >= 0
                || name.indexOf('\n') >= 0)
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
            java.io.ByteArrayOutputStream out = new java.io.ByteArrayOutputStream();
            byte[] data = new byte[8192];
            int n;
            while ((n = in.read(data)) > 0) out.write(data, 0, n);
            return new String(out.toByteArray(), StandardCharsets.UTF_8);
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
