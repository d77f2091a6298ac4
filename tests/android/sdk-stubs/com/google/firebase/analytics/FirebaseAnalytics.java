package com.google.firebase.analytics;
public final class FirebaseAnalytics {
    public static class Param { public static final String SCREEN_NAME = "screen_name", SCREEN_CLASS = "screen_class"; }
    public static class Event { public static final String SCREEN_VIEW = "screen_view"; }
    public static FirebaseAnalytics getInstance(android.content.Context context) { throw new RuntimeException("Stub!"); }
    public void setUserProperty(String name, String value) { throw new RuntimeException("Stub!"); }
    public void logEvent(String name, android.os.Bundle params) { throw new RuntimeException("Stub!"); }
}
