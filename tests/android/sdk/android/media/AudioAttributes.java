package android.media;

public final class AudioAttributes {
    public static final int USAGE_MEDIA = 1;
    public static final int USAGE_GAME = 14;
    public static final int CONTENT_TYPE_MUSIC = 2;
    public static final int CONTENT_TYPE_SONIFICATION = 4;
    final int mUsage, mContentType;

    AudioAttributes(int usage, int contentType) {
        mUsage = usage;
        mContentType = contentType;
    }

    public int getUsage() { return mUsage; }
    public int getContentType() { return mContentType; }

    public static class Builder {
        private int mUsage, mContentType;

        public Builder() {}

        public Builder setUsage(int usage) {
            mUsage = usage;
            return this;
        }

        public Builder setContentType(int contentType) {
            mContentType = contentType;
            return this;
        }

        public AudioAttributes build() {
            return new AudioAttributes(mUsage, mContentType);
        }
    }
}
