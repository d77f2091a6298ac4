package com.quorvane.tovanelle;

import android.os.Bundle;

import com.google.android.play.core.review.ReviewManager;
import com.google.android.play.core.review.ReviewManagerFactory;
import com.google.firebase.analytics.FirebaseAnalytics;

/**
 * The plugins the game reaches through its bridge: analytics (screen names and one user property,
 * nothing personal) and the store's review prompt. The game skips any method missing here.
 */
public final class Plugins {
    private static FirebaseAnalytics sAnalytics;
    private static ReviewManager sReview;

    private Plugins() {}

    public static void reviewInit() {
        AppActivity activity = activity();
        if (activity != null) sReview = ReviewManagerFactory.create(activity);
    }

    public static void reviewShow(boolean immediately) {
        final AppActivity activity = activity();
        final ReviewManager review = sReview;
        if (activity == null || review == null) return;
        review.requestReviewFlow().addOnSuccessListener(info -> review.launchReviewFlow(activity, info));
    }

    public static void analyticsInit() {
        AppActivity activity = activity();
        if (activity != null) sAnalytics = FirebaseAnalytics.getInstance(activity);
    }

    public static void analyticsSetUserProperty(String name, String value) {
        if (sAnalytics != null) sAnalytics.setUserProperty(name, value);
    }

    public static void analyticsSetScreen(String name, String screenClass) {
        if (sAnalytics == null) return;
        Bundle params = new Bundle();
        params.putString(FirebaseAnalytics.Param.SCREEN_NAME, name);
        params.putString(FirebaseAnalytics.Param.SCREEN_CLASS, screenClass);
        sAnalytics.logEvent(FirebaseAnalytics.Event.SCREEN_VIEW, params);
    }

    private static AppActivity activity() {
        return AppActivity.current();
    }
}
