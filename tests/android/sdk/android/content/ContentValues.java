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

    @Override
    public String toString() {
        StringBuilder out = new StringBuilder();
        for (java.util.Map.Entry<String, Object> e : mValues.entrySet()) {
            if (out.length() > 0) out.append(' ');
            out.append(e.getKey()).append('=').append(e.getValue());
        }
        return out.toString();
    }
}
