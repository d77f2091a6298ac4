package android.util;

public final class SuperNotCalledException extends RuntimeException {
    private static final long serialVersionUID = 1L;

    public SuperNotCalledException(String msg) {
        super(msg);
    }
}
