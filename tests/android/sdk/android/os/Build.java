package android.os;

public class Build {
    public static class VERSION {
        /** The device's API level; the stand-in plays a phone on Android 16 unless a test says otherwise. */
        public static final int SDK_INT = Integer.getInteger("standin.sdk", 36);
    }

    public static class VERSION_CODES {
        public static final int Q = 29;
        public static final int R = 30;
        public static final int S = 31;
        public static final int TIRAMISU = 33;
        public static final int BAKLAVA = 36;
    }
}
