package android.os;

import java.util.TreeMap;

public final class Bundle {
    private final TreeMap<String, Object> mValues = new TreeMap<>();

    public Bundle() {}

    public void putString(String key, String value) {
        mValues.put(key, value);
    }

    public String getString(String key) {
        Object v = mValues.get(key);
        return v instanceof String ? (String) v : null;
    }

    public void putInt(String key, int value) {
        mValues.put(key, value);
    }

    public int getInt(String key, int defaultValue) {
        Object v = mValues.get(key);
        return v instanceof Integer ? (Integer) v : defaultValue;
    }

    public boolean containsKey(String key) {
        return mValues.containsKey(key);
    }

    @Override
    public String toString() {
        return "Bundle" + mValues;
    }
}
