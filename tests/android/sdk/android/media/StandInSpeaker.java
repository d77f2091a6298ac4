package android.media;

import java.io.File;
import java.io.FileDescriptor;
import java.util.ArrayList;
import java.util.List;

/**
 * What the phone's speaker is asked to do: every call the players get ("ms thread call ..."), and what
 * a listener hears now (the music players started, the effect streams playing). Not part of the SDK:
 * the tests' view of the players.
 */
public final class StandInSpeaker {
    private static final long START = System.nanoTime();
    private static final List<String> sCalls = new ArrayList<>();
    static final List<MediaPlayer> sPlayers = new ArrayList<>();
    static final List<SoundPool> sPools = new ArrayList<>();

    private StandInSpeaker() {}

    static void record(String call) {
        long ms = (System.nanoTime() - START) / 1_000_000L;
        synchronized (sCalls) {
            sCalls.add(ms + " " + Thread.currentThread().getName() + ": " + call);
        }
    }

    static String nameOf(String path) {
        return path;
    }

    static String nameOf(FileDescriptor fd) {
        String name = android.content.res.AssetFileDescriptor.standInNameOf(fd);
        return name == null ? "fd:?" : "/android_asset/" + name;
    }

    static boolean readable(String path) {
        File file = new File(path);
        return file.isFile() && file.canRead();
    }

    /** Every call since the last take, one per line. */
    public static String takeCalls() {
        synchronized (sCalls) {
            String all = String.join("\n", sCalls);
            sCalls.clear();
            return all;
        }
    }

    /** What is heard now: one line per music playing ("music <source> loop=<b> volume=<l>,<r>") and per effect stream. */
    public static String heard() {
        List<String> out = new ArrayList<>();
        synchronized (StandInSpeaker.class) {
            for (MediaPlayer p : sPlayers) {
                String line = p.standInHeard();
                if (line != null) out.add(line);
            }
            for (SoundPool pool : sPools) out.addAll(pool.standInHeard());
        }
        return out.isEmpty() ? "silence" : String.join("\n", out);
    }

    /** How long a prepare takes (a device's decoder opening a track takes a noticeable part of a second). */
    static volatile long sPrepareMillis = 150;
    /** How long a SoundPool load takes. */
    static volatile long sLoadMillis = 40;

    public static void setPrepareMillis(long ms) {
        sPrepareMillis = ms;
    }

    public static void setLoadMillis(long ms) {
        sLoadMillis = ms;
    }
}
