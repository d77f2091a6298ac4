package com.google.android.play.core.review;

import com.google.android.gms.tasks.Task;

import java.util.ArrayList;
import java.util.List;

public class ReviewManagerFactory {
    private static final List<String> sShown = new ArrayList<>();

    public static ReviewManager create(android.content.Context context) {
        return new ReviewManager() {
            @Override
            public Task<ReviewInfo> requestReviewFlow() {
                return Task.standInDone(new ReviewInfo() {});
            }

            @Override
            public Task<Void> launchReviewFlow(android.app.Activity activity, ReviewInfo reviewInfo) {
                synchronized (sShown) {
                    sShown.add("review flow launched");
                }
                return Task.standInDone(null);
            }
        };
    }

    public static String standInTakeShown() {
        synchronized (sShown) {
            String all = String.join("\n", sShown);
            sShown.clear();
            return all;
        }
    }
}
