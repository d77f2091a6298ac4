package android.os;

public class Build {
    public static class VERSION {
        /** The device's API level: a phone on Android 16 unless a test plays an older one. */
        public static int SDK_INT = 36;

        /** The test plays a phone on another Android version (API level). */
        public static void standInUseSdk(int level) {
            SDK_INT = level;
        }
    }

    public static class VERSION_CODES {
        public static final int Q = 29;
        public static final int R = 30;
        public static final int S = 31;
        public static final int TIRAMISU = 33;
        public static final int BAKLAVA = 36;
    }
}
