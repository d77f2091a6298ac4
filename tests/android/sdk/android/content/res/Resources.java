package android.content.res;

import java.io.IOException;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import java.util.HashMap;
import java.util.Map;

/** The app's resources by id: the table the build's resource step makes from res/ (strings and files). */
public class Resources {
    public static class NotFoundException extends RuntimeException {
        private static final long serialVersionUID = 1L;

        public NotFoundException(String name) {
            super(name);
        }
    }

    private static Map<Integer, String> sTable;

    Resources() {}

    public static Resources standInApp() {
        return new Resources();
    }

    private static synchronized Map<Integer, String> table() {
        if (sTable != null) return sTable;
        sTable = new HashMap<>();
        sTable.put(0x0104000a, "OK");
        try (InputStream in = Resources.class.getResourceAsStream("/standin-resources.properties")) {
            if (in != null)
                for (String line : new String(in.readAllBytes(), StandardCharsets.UTF_8).split("\n")) {
                    int eq = line.indexOf('=');
                    if (eq > 0) sTable.put((int) Long.parseLong(line.substring(0, eq), 16),
                                           line.substring(eq + 1).replace("\\n", "\n").replace("\\\\", "\\"));
                }
        } catch (IOException e) {
            throw new IllegalStateException(e);
        }
        return sTable;
    }

    public String getString(int id) {
        String value = table().get(id);
        if (value == null) throw new NotFoundException("String resource ID #0x" + Integer.toHexString(id));
        return value;
    }

    public CharSequence getText(int id) {
        return getString(id);
    }
}
