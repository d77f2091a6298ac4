package android.app;

import android.content.DialogInterface;
import android.os.Looper;

import java.util.ArrayList;
import java.util.List;

public class AlertDialog implements DialogInterface {
    private static final List<String> sShown = new ArrayList<>();

    AlertDialog() {}

    public static class Builder {
        private CharSequence mTitle = "", mMessage = "";

        public Builder(android.content.Context context) {}

        public Builder setTitle(CharSequence title) {
            mTitle = title;
            return this;
        }

        public Builder setMessage(CharSequence message) {
            mMessage = message;
            return this;
        }

        public Builder setPositiveButton(int textId, DialogInterface.OnClickListener listener) {
            return this;
        }

        public AlertDialog show() {
            if (!Looper.getMainLooper().isCurrentThread())
                throw new RuntimeException("Can't create handler inside thread that has not called Looper.prepare()");
            synchronized (sShown) {
                sShown.add(mTitle + "|" + mMessage);
            }
            return new AlertDialog();
        }
    }

    /** The dialogs shown since the last take ("title|message"), one per line. */
    public static String standInTakeShown() {
        synchronized (sShown) {
            String all = String.join("\n", sShown);
            sShown.clear();
            return all;
        }
    }
}
