package android.util;

import java.util.ArrayList;
import java.util.List;

/** The platform log: every line is kept with its priority and tag ("W/Tag: text") and echoed to stderr. */
public final class Log {
    public static final int VERBOSE = 2, DEBUG = 3, INFO = 4, WARN = 5, ERROR = 6, ASSERT = 7;
    private static final String LETTERS = "??VDIWEA";
    private static final List<String> sLines = new ArrayList<>();

    private Log() {}

    public static int println(int priority, String tag, String msg) {
        if (priority < VERBOSE || priority > ASSERT) throw new IllegalArgumentException("priority " + priority);
        if (msg == null) throw new NullPointerException("println needs a message");
        String line = LETTERS.charAt(priority) + "/" + tag + ": " + msg;
        synchronized (sLines) {
            sLines.add(line);
        }
        System.err.println(line);
        return line.length();
    }

    public static int v(String tag, String msg) { return println(VERBOSE, tag, msg); }
    public static int d(String tag, String msg) { return println(DEBUG, tag, msg); }
    public static int i(String tag, String msg) { return println(INFO, tag, msg); }
    public static int w(String tag, String msg) { return println(WARN, tag, msg); }
    public static int e(String tag, String msg) { return println(ERROR, tag, msg); }
    public static int w(String tag, String msg, Throwable tr) { return println(WARN, tag, msg + '\n' + getStackTraceString(tr)); }
    public static int e(String tag, String msg, Throwable tr) { return println(ERROR, tag, msg + '\n' + getStackTraceString(tr)); }

    public static boolean isLoggable(String tag, int level) {
        if (tag != null && tag.length() > 23) throw new IllegalArgumentException("Log tag \"" + tag + "\" exceeds limit of 23 characters");
        return level >= INFO;
    }

    public static String getStackTraceString(Throwable tr) {
        if (tr == null) return "";
        java.io.StringWriter out = new java.io.StringWriter();
        tr.printStackTrace(new java.io.PrintWriter(out));
        return out.toString();
    }

    /** The lines logged since the last take, one per line. */
    public static String standInTake() {
        synchronized (sLines) {
            String all = String.join("\n", sLines);
            sLines.clear();
            return all;
        }
    }
}
