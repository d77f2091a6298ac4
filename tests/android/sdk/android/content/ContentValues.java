package android.content;

import java.util.TreeMap;

public final class ContentValues {
    private final TreeMap<String, Object> mValues = new TreeMap<>();

    public ContentValues() {}

    public void put(String key, String value) {
        mValues.put(key, value);
    }

    public String getAsString(String key) {
        Object v = mValues.get(key);
        return v == null ? null : v.toString();
    }
}
