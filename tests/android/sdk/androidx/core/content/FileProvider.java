package androidx.core.content;

public class FileProvider {
    public static android.net.Uri getUriForFile(android.content.Context context, String authority, java.io.File file) {
        java.io.File files = context.getFilesDir();
        String path = file.getAbsolutePath();
        if (!path.startsWith(files.getAbsolutePath() + "/"))
            throw new IllegalArgumentException("Failed to find configured root that contains " + path);
        return android.net.Uri.parse("content://" + authority + "/files/" + path.substring(files.getAbsolutePath().length() + 1));
    }
}
