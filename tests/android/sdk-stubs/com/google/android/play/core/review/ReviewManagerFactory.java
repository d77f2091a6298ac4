package com.google.android.play.core.review;
public class ReviewManagerFactory {
    public static ReviewManager create(android.content.Context context) { throw new RuntimeException("Stub!"); }
}
