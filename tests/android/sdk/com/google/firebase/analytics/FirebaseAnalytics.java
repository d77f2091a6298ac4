package com.google.firebase.analytics;

import java.util.ArrayList;
import java.util.List;

/** Analytics: events and user properties are recorded as they would be sent ("event name {params}"). */
public final class FirebaseAnalytics {
    public static class Param { public static final String SCREEN_NAME = "screen_name", SCREEN_CLASS = "screen_class"; }
    public static class Event { public static final String SCREEN_VIEW = "screen_view"; }

    private static FirebaseAnalytics sInstance;
    private static final List<String> sSent = new ArrayList<>();

    private FirebaseAnalytics() {}

    public static synchronized FirebaseAnalytics getInstance(android.content.Context context) {
        if (context == null) throw new NullPointerException("context");
        if (sInstance == null) sInstance = new FirebaseAnalytics();
        return sInstance;
    }

    public void setUserProperty(String name, String value) {
        synchronized (sSent) {
            sSent.add("userProperty " + name + "=" + value);
        }
    }

    public void logEvent(String name, android.os.Bundle params) {
        synchronized (sSent) {
            sSent.add("event " + name + " " + params);
        }
    }

    public void setAnalyticsCollectionEnabled(boolean enabled) {
        synchronized (sSent) {
            sSent.add("collection " + enabled);
        }
    }

    public static String standInTakeSent() {
        synchronized (sSent) {
            String all = String.join("\n", sSent);
            sSent.clear();
            return all;
        }
    }
}
