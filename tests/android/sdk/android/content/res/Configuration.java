package android.content.res;

public final class Configuration {
    public static final int ORIENTATION_PORTRAIT = 1, ORIENTATION_LANDSCAPE = 2;
    public static final int UI_MODE_NIGHT_NO = 0x10, UI_MODE_NIGHT_YES = 0x20;
    public int orientation = ORIENTATION_PORTRAIT;
    public int uiMode = UI_MODE_NIGHT_NO;
    public float fontScale = 1f;
    public int densityDpi = 320;
    public int screenWidthDp = 384, screenHeightDp = 512;

    public Configuration() {}

    public Configuration(Configuration o) {
        orientation = o.orientation;
        uiMode = o.uiMode;
        fontScale = o.fontScale;
        densityDpi = o.densityDpi;
        screenWidthDp = o.screenWidthDp;
        screenHeightDp = o.screenHeightDp;
    }
}
