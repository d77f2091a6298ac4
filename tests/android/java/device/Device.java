package device;

import android.app.Activity;
import android.app.AlertDialog;
import android.content.Context;
import android.content.res.AssetManager;
import android.media.AudioManager;
import android.media.MediaPlayer;
import android.media.StandInSpeaker;
import android.opengl.GLSurfaceView;
import android.os.Looper;
import android.os.SystemClock;
import android.util.Log;
import android.view.MotionEvent;
import android.view.View;

import com.google.firebase.analytics.FirebaseAnalytics;

/**
 * The phone, for the Android suite: installs the app (its assets, folders, the apps beside it),
 * launches the real host activity through the SDK stand-ins, and does to it what a player and the
 * system do (touches, Home, Back, a configuration change, low memory, another app's sound, a lost GL
 * context). What the player sees and hears comes back from the stand-ins. Every method is static and
 * called by the test program through JNI.
 */
public final class Device {
    private static final String ACTIVITY = "com.quorvane.tovanelle.AppActivity";
    private static int sWidth, sHeight;
    private static long sDownTime;

    private Device() {}

    public static void install(String assets, String files, String cache, String gallery) {
        Context.standInInstall(assets, files, cache, gallery, 1);
        Context.standInInstallAppFor("https", true);
    }

    /** Another app that opens links of this scheme is on the phone, or not. */
    public static void appForScheme(String scheme, boolean installed) {
        Context.standInInstallAppFor(scheme, installed);
    }

    /** The player taps the launcher icon (a new activity; the process's library stays loaded). */
    public static void launch(int width, int height) throws ClassNotFoundException {
        sWidth = width;
        sHeight = height;
        @SuppressWarnings("unchecked")
        Class<? extends Activity> type = (Class<? extends Activity>) Class.forName(ACTIVITY);
        Activity.standInLaunch(type, width, height);
    }

    /** The launcher icon again: the task comes forward, or a new activity when the old one was finished. */
    public static void launchFromIcon() throws ClassNotFoundException {
        @SuppressWarnings("unchecked")
        Class<? extends Activity> type = (Class<? extends Activity>) Class.forName(ACTIVITY);
        Activity.standInLaunchFromIcon(type);
    }

    public static void finishActivity() {
        Activity.standInFinish();
    }

    /** The end of a test: the activity finishes and its GL thread ends, before the process exits. */
    public static void shutdown() {
        if (!"none".equals(Activity.standInState())) Activity.standInFinish();
    }

    public static void home() {
        Activity.standInHome();
    }

    public static void returnToApp() {
        Activity.standInReturn();
    }

    public static void back() {
        Activity.standInBack();
    }

    /** A configuration change ("uiMode", "locale|layoutDirection", ...): in place or by re-creating the activity. */
    public static void configurationChange(String changes) {
        Activity.standInConfigurationChange(changes);
    }

    public static void trimMemory(int level) {
        Activity.standInTrimMemory(level);
    }

    public static String activityState() {
        return Activity.standInState();
    }

    public static String takeLifecycle() {
        return Activity.standInTakeLifecycle();
    }

    // ---- The screen -------------------------------------------------------------------------------

    public static long framesDrawn() {
        return GLSurfaceView.standInFramesDrawn();
    }

    public static int contextsMade() {
        return GLSurfaceView.standInContextsMade();
    }

    public static String takeSurfaceEvents() {
        return GLSurfaceView.standInTakeEvents();
    }

    public static byte[] grabFrame(long timeoutMillis) throws InterruptedException {
        return GLSurfaceView.standInGrabFrame(timeoutMillis);
    }

    public static byte[] drawWhilePaused(int frames) throws InterruptedException {
        return GLSurfaceView.standInDrawWhilePaused(frames);
    }

    public static void loseContext() {
        GLSurfaceView.standInLoseContext();
    }

    // ---- Touches ----------------------------------------------------------------------------------

    /** One finger: phase 0 down, 1 move, 2 up, 3 cancel, as the system sends it to the activity's view. */
    public static void touch(int phase, float x, float y) {
        int action = phase == 0 ? MotionEvent.ACTION_DOWN : phase == 1 ? MotionEvent.ACTION_MOVE
                   : phase == 2 ? MotionEvent.ACTION_UP : MotionEvent.ACTION_CANCEL;
        touches(action, 0, new int[] {0}, new float[] {x}, new float[] {y});
    }

    /** Several fingers in one event: action (with its pointer index for POINTER_DOWN / POINTER_UP), ids and places. */
    public static void touches(final int action, final int actionIndex, final int[] ids, final float[] xs, final float[] ys) {
        long now = SystemClock.uptimeMillis();
        if ((action & MotionEvent.ACTION_MASK) == MotionEvent.ACTION_DOWN) sDownTime = now;
        MotionEvent.PointerProperties[] props = new MotionEvent.PointerProperties[ids.length];
        MotionEvent.PointerCoords[] coords = new MotionEvent.PointerCoords[ids.length];
        for (int i = 0; i < ids.length; i++) {
            props[i] = new MotionEvent.PointerProperties();
            props[i].id = ids[i];
            coords[i] = new MotionEvent.PointerCoords();
            coords[i].x = xs[i];
            coords[i].y = ys[i];
        }
        final MotionEvent event = MotionEvent.obtain(sDownTime, now,
                action | (actionIndex << MotionEvent.ACTION_POINTER_INDEX_SHIFT), ids.length, props, coords, 0, 0, 1f,
                1f, 0, 0, 0x1002, 0);
        Looper.standInRunAndWait(() -> {
            View view = Activity.standInContentView();
            if (view != null) view.dispatchTouchEvent(event);
            event.recycle();
        });
    }

    // ---- Sound ------------------------------------------------------------------------------------

    public static String takeSpeakerCalls() {
        return StandInSpeaker.takeCalls();
    }

    public static String heard() {
        return StandInSpeaker.heard();
    }

    public static void setPrepareMillis(long ms) {
        StandInSpeaker.setPrepareMillis(ms);
    }

    public static void setLoadMillis(long ms) {
        StandInSpeaker.setLoadMillis(ms);
    }

    public static void finishTracks() {
        MediaPlayer.standInFinishTracks();
    }

    /** A call (phoneCall) or another app's sound takes the audio focus: AUDIOFOCUS_LOSS = -1, _TRANSIENT = -2. */
    public static void otherAppTakesFocus(int loss, boolean phoneCall) {
        AudioManager.standInOtherAppTakesFocus(loss, phoneCall);
    }

    public static void otherAppGivesBackFocus() {
        AudioManager.standInOtherAppGivesBack();
    }

    public static boolean hasAudioFocus() {
        return AudioManager.standInHasFocus();
    }

    public static String takeFocusCalls() {
        return AudioManager.standInTakeCalls();
    }

    // ---- What else the app did --------------------------------------------------------------------

    public static String takeLog() {
        return Log.standInTake();
    }

    public static String takeAssetsOpened() {
        return AssetManager.standInTakeOpened();
    }

    public static String takeStarted() {
        return Context.standInTakeStarted();
    }

    public static String takeAnalytics() {
        return FirebaseAnalytics.standInTakeSent();
    }

    public static String dialogs() {
        return AlertDialog.standInShowing();
    }

    public static boolean pressDialogButton() {
        return AlertDialog.standInPressPositive();
    }

    /** What would have killed the app on its main thread ("" when nothing did). */
    public static String crashes() {
        return Looper.standInCrashes();
    }

    /** Waits until what is due on the main thread has run. */
    public static void idle() {
        Looper.standInIdle();
    }
}
