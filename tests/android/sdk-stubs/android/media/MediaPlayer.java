package android.media;
public class MediaPlayer {
    public void setDataSource(String path) throws java.io.IOException { throw new RuntimeException("Stub!"); }
    public void setDataSource(java.io.FileDescriptor fd, long offset, long length) throws java.io.IOException { throw new RuntimeException("Stub!"); }
    public void setLooping(boolean looping) { throw new RuntimeException("Stub!"); }
    public void setVolume(float leftVolume, float rightVolume) { throw new RuntimeException("Stub!"); }
    public void prepare() throws java.io.IOException { throw new RuntimeException("Stub!"); }
    public void start() { throw new RuntimeException("Stub!"); }
    public void pause() { throw new RuntimeException("Stub!"); }
    public void stop() { throw new RuntimeException("Stub!"); }
    public void release() { throw new RuntimeException("Stub!"); }
    public boolean isPlaying() { throw new RuntimeException("Stub!"); }
}
