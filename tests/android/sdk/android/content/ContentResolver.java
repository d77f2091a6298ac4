package android.content;

import android.net.Uri;

import java.io.File;
import java.io.FileNotFoundException;
import java.io.FileOutputStream;
import java.io.OutputStream;
import java.util.HashMap;
import java.util.Map;

/**
 * The media store, as far as the gallery copy goes: insert makes a row for a picture (its file under
 * the stand-in's gallery folder, at its RELATIVE_PATH and DISPLAY_NAME), openOutputStream writes it,
 * delete removes it.
 */
public abstract class ContentResolver {
    private static final Map<String, File> sRows = new HashMap<>();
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
        }
        return file != null && (file.delete() || !file.exists()) ? 1 : 0;
    }
}
