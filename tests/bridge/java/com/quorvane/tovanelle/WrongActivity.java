package com.quorvane.tovanelle;

/**
 * A host activity that gets everything slightly wrong: the right names with other signatures, an
 * instance method where a static one belongs, a method that throws and one that is missing. The game
 * must skip each of them without leaving a Java exception pending.
 */
public class WrongActivity {
    public static Object getCashPath() {
        AppActivity.record("wrong getCashPath");
        return "/wrong";
    }

    public static void unzipResources(byte[] password) {
        AppActivity.record("wrong unzipResources");
    }

    public void saveImageToLibrary() {
        AppActivity.record("wrong saveImageToLibrary");
    }

    public static void OpenShareActivityWithScore(int score) {
        AppActivity.record("wrong OpenShareActivityWithScore");
    }

    public static void OpenURL(String url) {
        AppActivity.record("throwing OpenURL");
        throw new IllegalStateException("no browser");
    }
    // hideMoreButton is missing.
}
