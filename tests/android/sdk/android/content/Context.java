package android.content;

import android.content.pm.PackageInfo;
import android.content.pm.PackageManager;
import android.content.res.AssetManager;
import android.media.AudioManager;
import android.os.Looper;

import java.io.File;
import java.util.ArrayList;
import java.util.HashSet;
import java.util.List;
import java.util.Set;

/**
 * The app's context. The stand-in plays one installed app per process: its package's assets (a
 * folder), its files and cache folders, its package name and install time, set by the device with
 * standInInstall; and the other apps on the phone, by the link schemes they open.
 */
public abstract class Context {
    public static final String AUDIO_SERVICE = "audio";

    private static File sAssets, sFiles, sCache, sGallery;
    private static String sPackage = "com.quorvane.tovanelle";
    private static long sUpdateTime = 1;
    private static AudioManager sAudio;
    private static ContentResolver sResolver;
    private static final Set<String> sSchemes = new HashSet<>();
    private static final List<String> sStarted = new ArrayList<>();
    private static Context sApplication;

    public static synchronized void standInInstall(String assets, String files, String cache, String gallery,
                                                   long lastUpdateTime) {
        sAssets = new File(assets);
        sFiles = new File(files);
        sCache = new File(cache);
        sGallery = new File(gallery);
        sUpdateTime = lastUpdateTime;
        sFiles.mkdirs();
        sCache.mkdirs();
    }

    /** Another app on the phone opens links with this scheme ("https" for a browser, "market" for the store). */
    public static synchronized void standInInstallAppFor(String scheme, boolean installed) {
        if (installed) sSchemes.add(scheme);
        else sSchemes.remove(scheme);
    }

    /** The activities started since the last take, one per line. */
    public static synchronized String standInTakeStarted() {
        String all = String.join("\n", sStarted);
        sStarted.clear();
        return all;
    }

    public static synchronized File standInGallery() {
        return sGallery;
    }

    public Context getApplicationContext() {
        synchronized (Context.class) {
            if (sApplication == null) sApplication = new Context() {};
            return sApplication;
        }
    }

    public AssetManager getAssets() {
        return AssetManager.standInOf(sAssets);
    }

    public File getFilesDir() {
        sFiles.mkdirs();
        return sFiles;
    }

    public File getCacheDir() {
        sCache.mkdirs();
        return sCache;
    }

    public ContentResolver getContentResolver() {
        synchronized (Context.class) {
            if (sResolver == null) sResolver = new ContentResolver() {};
            return sResolver;
        }
    }

    public String getPackageName() {
        return sPackage;
    }

    public PackageManager getPackageManager() {
        return new PackageManager() {
            @Override
            public PackageInfo getPackageInfo(String packageName, int flags) throws NameNotFoundException {
                if (!sPackage.equals(packageName)) throw new NameNotFoundException(packageName);
                PackageInfo info = new PackageInfo();
                info.packageName = packageName;
                info.firstInstallTime = 1;
                info.lastUpdateTime = sUpdateTime;
                return info;
            }
        };
    }

    public android.content.res.Resources getResources() {
        return android.content.res.Resources.standInApp();
    }

    public final String getString(int resId) {
        return getResources().getString(resId);
    }

    public Looper getMainLooper() {
        return Looper.getMainLooper();
    }

    public Object getSystemService(String name) {
        if (!AUDIO_SERVICE.equals(name)) return null;
        synchronized (Context.class) {
            if (sAudio == null) sAudio = AudioManager.standInNew();
            return sAudio;
        }
    }

    public void startActivity(Intent intent) {
        Intent target = intent;
        if (Intent.ACTION_CHOOSER.equals(intent.getAction())) {
            target = intent.standInChooserTarget();
        } else if (intent.getData() != null) {
            String scheme = intent.getData().getScheme();
            synchronized (Context.class) {
                if (!sSchemes.contains(scheme))
                    throw new ActivityNotFoundException("No Activity found to handle " + intent);
            }
        }
        synchronized (Context.class) {
            sStarted.add((target == intent ? "" : "chooser ") + target + " on " + Thread.currentThread().getName());
        }
    }
}
