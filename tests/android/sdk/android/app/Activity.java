package android.app;

import android.content.ComponentCallbacks2;
import android.content.Context;
import android.content.res.Configuration;
import android.os.Build;
import android.os.Bundle;
import android.os.Looper;
import android.util.SuperNotCalledException;
import android.view.View;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * An activity, driven by the stand-in system on the main thread in the platform's order: onCreate,
 * onStart, onResume, then its window (and a view's surface) shows; onPause, the surface goes, onStop;
 * onDestroy when it finishes or is re-created. Each callback must call through to super, or the app
 * dies (SuperNotCalledException). A configuration change the manifest's configChanges does not name
 * re-creates the activity (a new instance; the process and its statics live on); one it names comes
 * to onConfigurationChanged. Back goes to onBackPressed up to Android 15 (whose default finishes the
 * activity up to Android 11 and moves a root activity's task back from Android 12); on Android 16, for
 * an app that targets it, the system moves the task back itself.
 */
public class Activity extends Context implements ComponentCallbacks2 {
    private static final List<String> sLifecycle = new ArrayList<>();
    private static Activity sCurrent;
    private static int sWidth = 768, sHeight = 1024;

    private boolean mCalled, mFinished, mDestroyed, mResumed, mStopped;
    private View mContent;

    public Activity() {}

    protected void onCreate(Bundle savedInstanceState) { mCalled = true; }
    protected void onStart() { mCalled = true; }
    protected void onRestart() { mCalled = true; }
    protected void onResume() { mCalled = true; }
    protected void onPause() { mCalled = true; }
    protected void onStop() { mCalled = true; }
    protected void onDestroy() { mCalled = true; }

    public void onConfigurationChanged(Configuration newConfig) { mCalled = true; }

    @Override
    public void onTrimMemory(int level) { mCalled = true; }

    /** @deprecated as in the SDK since API 33: back is dispatched through OnBackInvokedDispatcher. */
    @Deprecated
    public void onBackPressed() {
        if (Build.VERSION.SDK_INT >= Build.VERSION_CODES.S) moveTaskToBack(false);
        else finish();
    }

    public void setContentView(View view) {
        mContent = view;
        if (mResumed) view.standInAttach(true, sWidth, sHeight);
    }

    public final void runOnUiThread(Runnable action) {
        if (Looper.getMainLooper().isCurrentThread()) action.run();
        else new android.os.Handler(Looper.getMainLooper()).post(action);
    }

    public void finish() {
        if (mFinished) return;
        mFinished = true;
        final Activity self = this;
        new android.os.Handler(Looper.getMainLooper()).post(() -> {
            if (!self.mStopped) self.toBackground();
            self.destroy();
        });
    }

    public boolean isFinishing() {
        return mFinished;
    }

    public boolean isDestroyed() {
        return mDestroyed;
    }

    public boolean moveTaskToBack(boolean nonRoot) {
        final Activity self = this;
        new android.os.Handler(Looper.getMainLooper()).post(() -> {
            if (!self.mStopped) self.toBackground();
        });
        return true;
    }

    // ---- The system's side -------------------------------------------------------------------------

    private void call(String what, Runnable callback) {
        if (!Looper.getMainLooper().isCurrentThread()) throw new IllegalStateException(what + " off the main thread");
        mCalled = false;
        callback.run();
        if (!mCalled)
            throw new SuperNotCalledException("Activity " + getClass().getName() + " did not call through to super." + what + "()");
        synchronized (sLifecycle) {
            sLifecycle.add(what + " " + getClass().getSimpleName() + "@" + Integer.toHexString(System.identityHashCode(this)));
        }
    }

    private void toForeground(boolean restart) {
        if (restart) call("onRestart", this::onRestart);
        call("onStart", this::onStart);
        mStopped = false;
        call("onResume", this::onResume);
        mResumed = true;
        if (mContent != null) {
            if (!mContent.isAttachedToWindow()) mContent.standInAttach(true, sWidth, sHeight);
            else mContent.standInWindowVisible(true, sWidth, sHeight);
        }
    }

    private void toBackground() {
        if (mResumed) {
            call("onPause", this::onPause);
            mResumed = false;
        }
        if (mContent != null) mContent.standInWindowVisible(false, sWidth, sHeight);
        call("onStop", this::onStop);
        mStopped = true;
    }

    private void destroy() {
        if (mDestroyed) return;
        call("onDestroy", this::onDestroy);
        mDestroyed = true;
        if (mContent != null) mContent.standInAttach(false, sWidth, sHeight);
        if (sCurrent == this) sCurrent = null;
    }

    private static Activity launch(Class<? extends Activity> type, Bundle state) {
        Activity activity;
        try {
            activity = type.getDeclaredConstructor().newInstance();
        } catch (ReflectiveOperationException e) {
            throw new IllegalStateException(e);
        }
        sCurrent = activity;
        activity.call("onCreate", () -> activity.onCreate(state));
        activity.toForeground(false);
        return activity;
    }

    /** The launcher starts the app's activity (the process is already up), with its window of this size. */
    public static void standInLaunch(final Class<? extends Activity> type, int width, int height) {
        sWidth = width;
        sHeight = height;
        Looper.standInRunAndWait(() -> launch(type, null));
    }

    /** Home: the activity goes to the background; its window's surface goes. */
    public static void standInHome() {
        Looper.standInRunAndWait(() -> {
            if (sCurrent != null && !sCurrent.mStopped) sCurrent.toBackground();
        });
    }

    /** The player comes back to the app from the recent apps (or its launcher icon, the task being alive). */
    public static void standInReturn() {
        Looper.standInRunAndWait(() -> {
            if (sCurrent != null && sCurrent.mStopped) sCurrent.toForeground(true);
        });
    }

    /** Back, as the device's Android version dispatches it (see the class's note). */
    @SuppressWarnings("deprecation")
    public static void standInBack() {
        Looper.standInRunAndWait(() -> {
            Activity a = sCurrent;
            if (a == null || !a.mResumed) return;
            if (Build.VERSION.SDK_INT >= Build.VERSION_CODES.BAKLAVA) a.moveTaskToBack(false);
            else a.onBackPressed();
        });
        Looper.standInIdle();
    }

    /** A configuration change: handled in place when the manifest names every change, else the activity is re-created. */
    public static void standInConfigurationChange(String changes) {
        List<String> declared = declaredConfigChanges();
        boolean handled = declared.containsAll(Arrays.asList(changes.split("\\|")));
        Looper.standInRunAndWait(() -> {
            Activity a = sCurrent;
            if (a == null) return;
            if (handled) {
                a.call("onConfigurationChanged", () -> a.onConfigurationChanged(new Configuration()));
                return;
            }
            Class<? extends Activity> type = a.getClass();
            a.toBackground();
            a.destroy();
            launch(type, new Bundle());
        });
    }

    /** The content view of the activity in front (touches go to it). */
    public static View standInContentView() {
        return sCurrent == null ? null : sCurrent.mContent;
    }

    /** The activity is finished (by the system, or by Back on Android 10 and 11 when nothing handles it). */
    public static void standInFinish() {
        Looper.standInRunAndWait(() -> {
            if (sCurrent != null) sCurrent.finish();
        });
        Looper.standInIdle();
    }

    /**
     * The player taps the launcher icon: the app's task comes to the front with its activity when it
     * has one (the launcher's intent brings a task forward), else a new activity starts.
     */
    public static void standInLaunchFromIcon(final Class<? extends Activity> type) {
        Looper.standInRunAndWait(() -> {
            if (sCurrent != null && !sCurrent.mDestroyed) {
                if (sCurrent.mStopped) sCurrent.toForeground(true);
            } else {
                launch(type, null);
            }
        });
    }

    /** The system is short of memory. */
    public static void standInTrimMemory(final int level) {
        Looper.standInRunAndWait(() -> {
            if (sCurrent != null) sCurrent.call("onTrimMemory", () -> sCurrent.onTrimMemory(level));
        });
    }

    /** The activity's callbacks since the last take, one per line ("onResume AppActivity@1a2b"). */
    public static String standInTakeLifecycle() {
        synchronized (sLifecycle) {
            String all = String.join("\n", sLifecycle);
            sLifecycle.clear();
            return all;
        }
    }

    /** Whether an activity is alive (created and not destroyed), resumed. */
    public static String standInState() {
        final String[] out = {""};
        Looper.standInRunAndWait(() -> out[0] = sCurrent == null ? "none"
                : sCurrent.mResumed ? "resumed" : sCurrent.mStopped ? "stopped" : "started");
        return out[0];
    }

    private static List<String> declaredConfigChanges() {
        String manifest = System.getProperty("standin.manifest");
        if (manifest == null) throw new IllegalStateException("standin.manifest names no manifest");
        try {
            String text = new String(Files.readAllBytes(Paths.get(manifest)), StandardCharsets.UTF_8);
            Matcher m = Pattern.compile("android:configChanges=\"([^\"]*)\"").matcher(text);
            return m.find() ? Arrays.asList(m.group(1).split("\\|")) : new ArrayList<>();
        } catch (IOException e) {
            throw new IllegalStateException(e);
        }
    }
}
