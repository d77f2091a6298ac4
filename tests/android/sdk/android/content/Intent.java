package android.content;

import android.net.Uri;
import android.os.Parcelable;

import java.util.TreeMap;

public class Intent {
    public static final String ACTION_SEND = "android.intent.action.SEND";
    public static final String ACTION_VIEW = "android.intent.action.VIEW";
    public static final String ACTION_CHOOSER = "android.intent.action.CHOOSER";
    public static final String EXTRA_STREAM = "android.intent.extra.STREAM";
    public static final String EXTRA_INTENT = "android.intent.extra.INTENT";
    public static final int FLAG_GRANT_READ_URI_PERMISSION = 0x00000001;
    public static final int FLAG_ACTIVITY_NEW_TASK = 0x10000000;

    private final String mAction;
    private final Uri mData;
    private String mType;
    private int mFlags;
    private final TreeMap<String, Object> mExtras = new TreeMap<>();

    public Intent(String action) {
        this(action, null);
    }

    public Intent(String action, Uri uri) {
        mAction = action;
        mData = uri;
    }

    public String getAction() { return mAction; }
    public Uri getData() { return mData; }
    public String getType() { return mType; }
    public int getFlags() { return mFlags; }

    public Intent setType(String type) {
        mType = type;
        return this;
    }

    public Intent putExtra(String name, Parcelable value) {
        mExtras.put(name, value);
        return this;
    }

    public Intent putExtra(String name, String value) {
        mExtras.put(name, value);
        return this;
    }

    public Intent addFlags(int flags) {
        mFlags |= flags;
        return this;
    }

    public static Intent createChooser(Intent target, CharSequence title) {
        Intent chooser = new Intent(ACTION_CHOOSER);
        chooser.mExtras.put(EXTRA_INTENT, target);
        return chooser;
    }

    Intent standInChooserTarget() {
        return (Intent) mExtras.get(EXTRA_INTENT);
    }

    @Override
    public String toString() {
        StringBuilder s = new StringBuilder("Intent { act=" + mAction);
        if (mData != null) s.append(" dat=").append(mData);
        if (mType != null) s.append(" typ=").append(mType);
        if (mFlags != 0) s.append(" flg=0x").append(Integer.toHexString(mFlags));
        for (String key : mExtras.keySet()) s.append(' ').append(key).append('=').append(mExtras.get(key));
        return s.append(" }").toString();
    }
}
