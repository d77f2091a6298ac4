package android.app;

import android.content.Context;
import android.content.DialogInterface;
import android.os.Looper;

import java.util.ArrayList;
import java.util.List;

/** A dialog over the activity. The stand-in keeps the ones showing; a test reads and presses them. */
public class AlertDialog implements DialogInterface {
    public static final int BUTTON_POSITIVE = -1;
    private static final List<AlertDialog> sShowing = new ArrayList<>();
    private final String mText;
    private final DialogInterface.OnClickListener mPositive;

    AlertDialog(String text, DialogInterface.OnClickListener positive) {
        mText = text;
        mPositive = positive;
    }

    public void dismiss() {
        synchronized (sShowing) {
            sShowing.remove(this);
        }
    }

    public static class Builder {
        private final Context mContext;
        private String mTitle = "", mMessage = "", mIcon = "", mButton = "";
        private DialogInterface.OnClickListener mPositive;

        public Builder(Context context) {
            if (context == null) throw new NullPointerException("context");
            mContext = context;
        }

        public Builder setTitle(CharSequence title) {
            mTitle = String.valueOf(title);
            return this;
        }

        public Builder setTitle(int titleId) {
            return setTitle(mContext.getString(titleId));
        }

        public Builder setMessage(CharSequence message) {
            mMessage = String.valueOf(message);
            return this;
        }

        public Builder setMessage(int messageId) {
            return setMessage(mContext.getString(messageId));
        }

        public Builder setIcon(int iconId) {
            mIcon = mContext.getString(iconId);
            return this;
        }

        public Builder setCancelable(boolean cancelable) {
            return this;
        }

        public Builder setPositiveButton(int textId, DialogInterface.OnClickListener listener) {
            mButton = mContext.getString(textId);
            mPositive = listener;
            return this;
        }

        public AlertDialog show() {
            if (!Looper.getMainLooper().isCurrentThread())
                throw new RuntimeException("Can't create handler inside thread that has not called Looper.prepare()");
            AlertDialog dialog = new AlertDialog(
                    "icon=" + mIcon + " title=" + mTitle + " message=" + mMessage + " button=" + mButton, mPositive);
            synchronized (sShowing) {
                sShowing.add(dialog);
            }
            return dialog;
        }
    }

    /** The dialogs showing, one per line ("icon=... title=... message=... button=..."). */
    public static String standInShowing() {
        synchronized (sShowing) {
            List<String> out = new ArrayList<>();
            for (AlertDialog d : sShowing) out.add(d.mText);
            return String.join("\n", out);
        }
    }

    /** The player presses the positive button of the newest dialog (it closes); false if none shows. */
    public static boolean standInPressPositive() {
        final AlertDialog[] top = {null};
        synchronized (sShowing) {
            if (!sShowing.isEmpty()) top[0] = sShowing.remove(sShowing.size() - 1);
        }
        if (top[0] == null) return false;
        Looper.standInRunAndWait(() -> {
            if (top[0].mPositive != null) top[0].mPositive.onClick(top[0], BUTTON_POSITIVE);
        });
        return true;
    }
}
