package android.content.res;

import java.io.File;
import java.io.FileInputStream;
import java.io.FileNotFoundException;
import java.io.IOException;
import java.io.InputStream;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

/**
 * The app package's assets; here a folder (what the build packs into the APK). Streams from open()
 * hand out at most a few kilobytes per read and report nothing available, as a compressed asset's
 * stream does; a missing asset is a FileNotFoundException. Every name opened is recorded.
 */
public final class AssetManager {
    private static final int MAX_READ = 3000;
    private final File mRoot;
    private static final List<String> sOpened = new ArrayList<>();

    AssetManager(File root) {
        mRoot = root;
    }

    /** The package's assets, for the stand-in app (a folder of files). */
    public static AssetManager standInOf(File folder) {
        return new AssetManager(folder);
    }

    private File fileOf(String fileName) throws FileNotFoundException {
        if (fileName == null) throw new NullPointerException("fileName");
        File file = new File(mRoot, fileName);
        if (fileName.isEmpty() || fileName.startsWith("/") || Arrays.asList(fileName.split("/")).contains("..")
                || !file.isFile())
            throw new FileNotFoundException(fileName);
        synchronized (sOpened) {
            sOpened.add(fileName);
        }
        return file;
    }

    public InputStream open(String fileName) throws IOException {
        final FileInputStream in = new FileInputStream(fileOf(fileName));
        return new InputStream() {
            @Override
            public int read() throws IOException {
                return in.read();
            }

            @Override
            public int read(byte[] b, int off, int len) throws IOException {
                return in.read(b, off, Math.min(len, MAX_READ));
            }

            @Override
            public int available() {
                return 0;
            }

            @Override
            public void close() throws IOException {
                in.close();
            }
        };
    }

    public AssetFileDescriptor openFd(String fileName) throws IOException {
        File file = fileOf(fileName);
        return new AssetFileDescriptor(new FileInputStream(file), file.length(), fileName);
    }

    public String[] list(String path) throws IOException {
        String[] names = new File(mRoot, path).list();
        return names == null ? new String[0] : names;
    }

    /** The asset names opened since the last take, one per line. */
    public static String standInTakeOpened() {
        synchronized (sOpened) {
            String all = String.join("\n", sOpened);
            sOpened.clear();
            return all;
        }
    }
}
