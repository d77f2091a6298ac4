package com.quorvane.tovanelle;

import java.lang.ref.WeakReference;
import java.util.ArrayList;
import java.util.List;

/**
 * Stands in for the host activity in the bridge tests: the six static methods with the host's
 * exact signatures record what they were called with, and the two native methods are declared as
 * the host declares them, so the JVM must find the library's exported functions by name.
 */
public class AppActivity {
    static {
        System.loadLibrary("tovanelle_jni_glue");
    }

    private static final List<String> calls = new ArrayList<>();
    /** What getCashPath answers. */
    public static String cashPath = "/data/user/0/com.quorvane.tovanelle/cache";
    /** The last text argument received and the last text returned, held weakly to see that the game let go of them. */
    public static WeakReference<String> lastText = new WeakReference<>(null);

    static synchronized void record(String call) {
        calls.add(call);
    }

    /** Every call since the last take, one per line. */
    public static synchronized String takeCalls() {
        String all = String.join("\n", calls);
        calls.clear();
        return all;
    }

    /** True once the last text argument or result is no longer reachable (after a collection). */
    public static boolean lastTextCollected() {
        for (int i = 0; i < 10 && lastText.get() != null; i++) {
            System.gc();
            try {
                Thread.sleep(10);
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
            }
        }
        return lastText.get() == null;
    }

    public static String getCashPath() {
        record("getCashPath");
        String answer = new String(cashPath);
        lastText = new WeakReference<>(answer);
        return answer;
    }

    public static void unzipResources(String password) {
        record("unzipResources " + password);
        lastText = new WeakReference<>(password);
    }

    public static void saveImageToLibrary() {
        record("saveImageToLibrary");
    }

    public static void OpenShareActivityWithScore(long score) {
        record("OpenShareActivityWithScore " + score);
    }

    public static void OpenURL(String url) {
        record("OpenURL " + url);
        lastText = new WeakReference<>(url);
    }

    public static void hideMoreButton() {
        record("hideMoreButton");
    }

    public static native void nativeUnzipCallBack(boolean succeeded);

    public static native void nativeImageDownloaded(boolean succeeded);

    /** The host's way of reporting: from a thread of its own, which it then waits for. */
    private static void onHostThread(Runnable work) throws InterruptedException {
        Thread thread = new Thread(work, "host-worker");
        thread.start();
        thread.join();
    }

    public static void unzipFinishedOnHostThread(boolean succeeded) throws InterruptedException {
        onHostThread(() -> nativeUnzipCallBack(succeeded));
    }

    public static void imageDownloadedOnHostThread(boolean succeeded) throws InterruptedException {
        onHostThread(() -> nativeImageDownloaded(succeeded));
    }

    private static Thread reporter;

    /** Starts a host thread that reports these ratios one after another while the game runs on. */
    public static void startScaleReports(float[] ratios) {
        reporter = new Thread(() -> {
            for (float ratio : ratios) {
                com.jni.NativeJNI.NativeJNI.getScaleRatio(ratio);
                Thread.yield();
            }
        }, "host-reporter");
        reporter.start();
    }

    public static boolean scaleReportsDone() {
        return !reporter.isAlive();
    }

    public static void joinScaleReports() throws InterruptedException {
        reporter.join();
    }

    public static void scaleRatioOnHostThread(float ratio) throws InterruptedException {
        onHostThread(() -> com.jni.NativeJNI.NativeJNI.getScaleRatio(ratio));
    }
}
