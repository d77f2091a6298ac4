package android.content.res;

import java.io.FileDescriptor;
import java.io.FileInputStream;
import java.io.IOException;
import java.util.Collections;
import java.util.IdentityHashMap;
import java.util.Map;

/** An asset stored uncompressed in the package: the package file's descriptor, the asset's offset and length. */
public class AssetFileDescriptor implements java.io.Closeable {
    private static final Map<FileDescriptor, String> sNames = Collections.synchronizedMap(new IdentityHashMap<>());
    private final FileInputStream mFile;
    private final long mLength;
    private boolean mClosed;

    AssetFileDescriptor(FileInputStream file, long length, String name) {
        mFile = file;
        mLength = length;
        try {
            sNames.put(file.getFD(), name);
        } catch (IOException e) {
            throw new IllegalStateException(e);
        }
    }

    public FileDescriptor getFileDescriptor() {
        if (mClosed) throw new IllegalStateException("closed");
        try {
            return mFile.getFD();
        } catch (IOException e) {
            throw new IllegalStateException(e);
        }
    }

    public long getStartOffset() {
        return 0;
    }

    public long getLength() {
        return mLength;
    }

    @Override
    public void close() throws IOException {
        mClosed = true;
        mFile.close();
    }

    /** Which asset a descriptor handed out here reads (the players use it to say what they play). */
    public static String standInNameOf(FileDescriptor fd) {
        return sNames.get(fd);
    }
}
