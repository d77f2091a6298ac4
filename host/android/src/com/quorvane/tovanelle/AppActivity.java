package com.quorvane.tovanelle;

import android.app.Activity;
import android.app.AlertDialog;
import android.content.ActivityNotFoundException;
import android.content.ContentResolver;
import android.content.ContentValues;
import android.content.Intent;
import android.net.Uri;
import android.opengl.GLSurfaceView;
import android.os.Bundle;
import android.os.Environment;
import android.provider.MediaStore;
import android.util.Log;
import android.view.View;

import androidx.core.content.FileProvider;

import com.quorvane.engine.EngineHost;
import com.quorvane.engine.GameRenderer;
import com.quorvane.engine.GameSurfaceView;

import java.io.File;
import java.io.FileInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.text.SimpleDateFormat;
import java.util.Date;
import java.util.Locale;

/**
 * The host activity: loads the game's library, gives it the screen through a GLSurfaceView, and does
 * the jobs the game asks of it through its static methods. The game looks each method up by name and
 * JNI signature at every call, so their names and signatures are part of the game's interface:
 *
 *   getCashPath                ()Ljava/lang/String;
 *   unzipResources             (Ljava/lang/String;)V
 *   saveImageToLibrary         ()V
 *   OpenShareActivityWithScore (J)V
 *   OpenURL                    (Ljava/lang/String;)V
 *   hideMoreButton             ()V
 *
 * The game's library implements nativeUnzipCallBack and nativeImageDownloaded (and
 * com.jni.NativeJNI.NativeJNI.getScaleRatio); each may be called from any thread.
 *
 * The library lives as long as the process: when the system makes a new activity (a configuration
 * change the manifest does not take, or a launch after Back finished the old one), the new activity's
 * surface brings a new GL context and the game goes on in it where it was. Back itself sends the game
 * to the background as Home does, so a child's stray press never ends a cake.
 */
public class AppActivity extends Activity {
    private static final String TAG = "Tovanelle.Host";

    static {
        System.loadLibrary("tovanelle");
    }

    private static volatile AppActivity sActivity;
    private GLSurfaceView mGLView;
    private View mMoreButton;

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        super.onCreate(savedInstanceState);
        sActivity = this;
        // The engine reads the packaged files, asks for the files folder and plays sound through it.
        EngineHost.attach(this);
        mGLView = new GameSurfaceView(this);
        setContentView(mGLView);
    }

    @Override
    protected void onPause() {
        super.onPause();
        mGLView.onPause();
        mGLView.queueEvent(GameRenderer::nativeOnPause);
    }

    @Override
    protected void onResume() {
        super.onResume();
        mGLView.onResume();
        mGLView.queueEvent(GameRenderer::nativeOnResume);
    }

    @Override
    protected void onDestroy() {
        if (sActivity == this) sActivity = null;
        super.onDestroy();
    }

    /**
     * Back sends the game to the background, as Home does, on every Android version (from Android 12
     * the system does the same for a root activity without asking; Android 10 and 11 would finish it).
     */
    @Override
    @SuppressWarnings("deprecation")
    public void onBackPressed() {
        moveTaskToBack(true);
    }

    /** The system is short of memory: the game drops what no scene holds, on its GL thread. */
    @Override
    public void onTrimMemory(int level) {
        super.onTrimMemory(level);
        if (level >= TRIM_MEMORY_RUNNING_LOW) mGLView.queueEvent(() -> GameRenderer.nativeOnTrimMemory(level));
    }

    static AppActivity current() {
        return sActivity;
    }

    // ---- Called by the game (on its GL thread) --------------------------------------------------

    /** The folder the resources are unpacked into; the game searches it first. */
    public static String getCashPath() {
        AppActivity activity = sActivity;
        return activity == null ? "" : activity.getCacheDir().getAbsolutePath();
    }

    /** Unpacks the resource archive shipped in the app's assets into the cache folder, off the GL thread. */
    public static void unzipResources(final String password) {
        final AppActivity activity = sActivity;
        if (activity == null) return;
        new Thread(() -> {
            ResourceUnpacker.Result result = ResourceUnpacker.unpack(activity, "resources.zip", activity.getCacheDir(), password);
            if (result == ResourceUnpacker.Result.DONE) {
                nativeUnzipCallBack(true);
                return;
            }
            // The splash would wait for ever: the player is told, with a picture, and may try again.
            Log.e(TAG, "the first-start unpack failed (" + result + "); asking the player to try again");
            AppActivity now = sActivity;
            if (now != null) now.runOnUiThread(() -> now.showUnpackFailed(result, password));
        }, "unpack-resources").start();
    }

    private void showUnpackFailed(ResourceUnpacker.Result result, final String password) {
        if (isFinishing()) return;
        new AlertDialog.Builder(this)
                .setIcon(R.drawable.unpack_failed)
                .setTitle(R.string.unpack_failed_title)
                .setMessage(result == ResourceUnpacker.Result.NO_SPACE ? R.string.unpack_failed_space
                                                                       : R.string.unpack_failed_other)
                .setCancelable(false)
                .setPositiveButton(R.string.unpack_try_again, (dialog, which) -> unzipResources(password))
                .show();
    }

    /** Copies the snapshot the game has just written ("my_image.jpg" in its files folder) into the gallery. */
    public static void saveImageToLibrary() {
        final AppActivity activity = sActivity;
        if (activity == null) return;
        new Thread(() -> {
            File source = new File(activity.getFilesDir(), "my_image.jpg");
            String name = "Tovanelle-" + new SimpleDateFormat("yyyyMMdd-HHmmss", Locale.US).format(new Date()) + ".jpg";
            ContentValues values = new ContentValues();
            values.put(MediaStore.Images.Media.DISPLAY_NAME, name);
            values.put(MediaStore.Images.Media.MIME_TYPE, "image/jpeg");
            values.put(MediaStore.Images.Media.RELATIVE_PATH, Environment.DIRECTORY_PICTURES + "/Tovanelle");
            ContentResolver resolver = activity.getContentResolver();
            Uri uri = resolver.insert(MediaStore.Images.Media.EXTERNAL_CONTENT_URI, values);
            boolean ok = false;
            if (uri != null) {
                try (InputStream in = new FileInputStream(source); OutputStream out = resolver.openOutputStream(uri)) {
                    byte[] buffer = new byte[65536];
                    int n;
                    while ((n = in.read(buffer)) > 0) out.write(buffer, 0, n);
                    ok = true;
                } catch (IOException e) {
                    Log.w(TAG, "saving the picture failed", e);
                }
                if (!ok) resolver.delete(uri, null, null);
            }
            nativeImageDownloaded(ok);
        }, "save-picture").start();
    }

    /** Opens the share sheet for the snapshot the game has just written. The score is not shown. */
    public static void OpenShareActivityWithScore(long score) {
        final AppActivity activity = sActivity;
        if (activity == null) return;
        activity.runOnUiThread(() -> {
            File picture = new File(activity.getFilesDir(), "my_image.jpg");
            Uri uri = FileProvider.getUriForFile(activity, activity.getPackageName() + ".pictures", picture);
            Intent share = new Intent(Intent.ACTION_SEND);
            share.setType("image/jpeg");
            share.putExtra(Intent.EXTRA_STREAM, uri);
            share.addFlags(Intent.FLAG_GRANT_READ_URI_PERMISSION);
            activity.startActivity(Intent.createChooser(share, null));
        });
    }

    /** Opens a store or web link; other schemes are not the game's and are ignored. */
    public static void OpenURL(final String url) {
        final AppActivity activity = sActivity;
        if (activity == null || url == null) return;
        final Uri uri = Uri.parse(url);
        final String scheme = uri.getScheme();
        if (!"market".equals(scheme) && !"https".equals(scheme)) return;
        activity.runOnUiThread(() -> {
            try {
                activity.startActivity(new Intent(Intent.ACTION_VIEW, uri));
                return;
            } catch (ActivityNotFoundException e) {
                if (!"market".equals(scheme)) {
                    Log.w(TAG, "no app opens the link");
                    return;
                }
            }
            // No store app: the store's web page, if a browser is there to show it.
            String page = "details".equals(uri.getHost()) ? "apps/details" : uri.getHost();
            String query = uri.getEncodedQuery();
            String web = "https://play.google.com/store/" + page + (query == null ? "" : "?" + query);
            try {
                activity.startActivity(new Intent(Intent.ACTION_VIEW, Uri.parse(web)));
            } catch (ActivityNotFoundException e) {
                Log.w(TAG, "neither the store nor a browser opens the link");
            }
        });
    }

    /** Hides the more button the host may show over the main menu. */
    public static void hideMoreButton() {
        final AppActivity activity = sActivity;
        if (activity == null) return;
        activity.runOnUiThread(() -> {
            if (activity.mMoreButton != null) activity.mMoreButton.setVisibility(View.GONE);
        });
    }

    /** The native message box the game asks for (the failed image download). */
    public static void showMessageBox(final String title, final String text) {
        final AppActivity activity = sActivity;
        if (activity == null) return;
        activity.runOnUiThread(() -> new android.app.AlertDialog.Builder(activity)
                .setTitle(title).setMessage(text).setPositiveButton(android.R.string.ok, null).show());
    }

    // ---- Implemented by the game's library --------------------------------------------------------

    /** The resource archive has been unpacked (true) or could not be (false). */
    private static native void nativeUnzipCallBack(boolean succeeded);

    /** The picture reached the gallery (true) or not (false: the game shows a message box). */
    private static native void nativeImageDownloaded(boolean succeeded);
}
