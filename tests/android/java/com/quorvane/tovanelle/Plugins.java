package com.quorvane.tovanelle;

/** Stands in for the host's plugin facade: the screens the game reports and the other plugin calls, recorded. */
public final class Plugins {
    private Plugins() {}

    public static void reviewInit() {
        AppActivity.record("reviewInit");
    }

    public static void reviewShow(boolean immediately) {
        AppActivity.record("reviewShow " + immediately);
    }

    public static void analyticsInit() {
        AppActivity.record("analyticsInit");
    }

    public static void analyticsSetUserProperty(String name, String value) {
        AppActivity.record("analyticsSetUserProperty " + name + "=" + value);
    }

    public static void analyticsSetScreen(String name, String screenClass) {
        AppActivity.record("analyticsSetScreen " + name);
    }
}
