package android.content;

import android.net.Uri;

import java.io.File;
import java.io.FileNotFoundException;
import java.io.FileOutputStream;
import java.io.OutputStream;
import java.util.HashMap;
import java.util.Map;
import java.util.TreeMap;

/**
 * The media store, as far as the gallery copy goes: insert makes a row for a picture (its file under
 * the stand-in's gallery folder, at its RELATIVE_PATH and DISPLAY_NAME), openOutputStream writes it,
 * delete removes it. The values each insert was given (MIME_TYPE among them) are kept, as the gallery
 * would show them, for standInRows.
 */
public abstract class ContentResolver {
    private static final Map<String, File> sRows = new HashMap<>();
    private static final Map<String, String> sValues = new TreeMap<>();
    private static int sNextRow;

    public final Uri insert(Uri url, ContentValues values) {
        if (url == null) throw new NullPointerException("url");
        String name = values.getAsString("_display_name");
        String folder = values.getAsString("relative_path");
        if (name == null) return null;
        File file = new File(new File(Context.standInGallery(), folder == null ? "Pictures" : folder), name);
        synchronized (sRows) {
            Uri row = Uri.parse(url + "/" + (++sNextRow));
            sRows.put(row.toString(), file);
            sValues.put(row.toString(), values.toString());
            return row;
        }
    }

    public final OutputStream openOutputStream(Uri uri) throws FileNotFoundException {
        File file;
        synchronized (sRows) {
            file = sRows.get(String.valueOf(uri));
        }
        if (file == null) throw new FileNotFoundException("No entry for " + uri);
        file.getParentFile().mkdirs();
        return new FileOutputStream(file);
    }

    public final int delete(Uri url, String where, String[] selectionArgs) {
        File file;
        synchronized (sRows) {
            file = sRows.remove(String.valueOf(url));
            sValues.remove(String.valueOf(url));
        }
        return file != null && (file.delete() || !file.exists()) ? 1 : 0;
    }

    /** The gallery's rows, one a line: "uri key=value key=value...". */
    public static String standInRows() {
        StringBuilder out = new StringBuilder();
        synchronized (sRows) {
            for (Map.Entry<String, String> row : sValues.entrySet())
                out.append(row.getKey()).append(' ').append(row.getValue()).append('\n');
        }
        return out.toString();
    }
}
