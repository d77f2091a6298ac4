package android.media;

import android.os.Handler;
import android.os.Looper;

import java.util.ArrayList;
import java.util.List;

/**
 * Audio focus, as the phone hands it between apps: a request is granted (the previous holder hears
 * of its loss), another app (a call, a video) can take it, for a while or for good, and give it back.
 * Focus listeners are called on the request's Handler, or on the main thread.
 */
public class AudioManager {
    public static final int AUDIOFOCUS_GAIN = 1;
    public static final int AUDIOFOCUS_GAIN_TRANSIENT = 2;
    public static final int AUDIOFOCUS_LOSS = -1;
    public static final int AUDIOFOCUS_LOSS_TRANSIENT = -2;
    public static final int AUDIOFOCUS_LOSS_TRANSIENT_CAN_DUCK = -3;
    public static final int AUDIOFOCUS_REQUEST_FAILED = 0;
    public static final int AUDIOFOCUS_REQUEST_GRANTED = 1;
    public static final int AUDIOFOCUS_REQUEST_DELAYED = 2;

    public interface OnAudioFocusChangeListener {
        void onAudioFocusChange(int focusChange);
    }

    private static final List<String> sCalls = new ArrayList<>();
    private static AudioFocusRequest sHolder;
    private static boolean sOtherAppHolds;

    AudioManager() {}

    public static AudioManager standInNew() {
        return new AudioManager();
    }

    public int requestAudioFocus(AudioFocusRequest request) {
        if (request == null) throw new NullPointerException("Illegal null AudioFocusRequest");
        synchronized (AudioManager.class) {
            // A phone call holds the focus: no one else gets it until it ends.
            if (sOtherAppHolds && sCallInProgress) {
                if (request.mDelayedOk) {
                    // Granted when the call ends (the listener hears AUDIOFOCUS_GAIN).
                    sDelayed = request;
                    sCalls.add("requestAudioFocus delayed");
                    return AUDIOFOCUS_REQUEST_DELAYED;
                }
                sCalls.add("requestAudioFocus failed");
                return AUDIOFOCUS_REQUEST_FAILED;
            }
            sHolder = request;
            sOtherAppHolds = false;
            sCalls.add("requestAudioFocus granted");
            return AUDIOFOCUS_REQUEST_GRANTED;
        }
    }

    public int abandonAudioFocusRequest(AudioFocusRequest request) {
        if (request == null) throw new IllegalArgumentException("Illegal null AudioFocusRequest");
        synchronized (AudioManager.class) {
            if (sHolder == request) sHolder = null;
            if (sDelayed == request) sDelayed = null;
            sCalls.add("abandonAudioFocusRequest");
        }
        return AUDIOFOCUS_REQUEST_GRANTED;
    }

    private static boolean sCallInProgress;
    private static AudioFocusRequest sDelayed;

    private static void tell(final AudioFocusRequest to, final int change) {
        if (to == null || to.mListener == null) return;
        Handler handler = to.mHandler != null ? to.mHandler : new Handler(Looper.getMainLooper());
        handler.post(() -> to.mListener.onAudioFocusChange(change));
    }

    /** Another app takes the focus (loss: AUDIOFOCUS_LOSS, _TRANSIENT or _TRANSIENT_CAN_DUCK); a call keeps it. */
    public static void standInOtherAppTakesFocus(int loss, boolean phoneCall) {
        AudioFocusRequest holder;
        synchronized (AudioManager.class) {
            holder = sHolder;
            sOtherAppHolds = true;
            sCallInProgress = phoneCall;
            if (loss == AUDIOFOCUS_LOSS) sHolder = null;
        }
        tell(holder, loss);
        Looper.standInIdle();
    }

    /** The other app is done: a transient holder gets the focus back. */
    public static void standInOtherAppGivesBack() {
        AudioFocusRequest holder;
        synchronized (AudioManager.class) {
            if (sDelayed != null) {
                sHolder = sDelayed;
                sDelayed = null;
            }
            holder = sHolder;
            sOtherAppHolds = false;
            sCallInProgress = false;
        }
        tell(holder, AUDIOFOCUS_GAIN);
        Looper.standInIdle();
    }

    public static String standInTakeCalls() {
        synchronized (AudioManager.class) {
            String all = String.join("\n", sCalls);
            sCalls.clear();
            return all;
        }
    }

    /** Whether the app holds the focus now. */
    public static synchronized boolean standInHasFocus() {
        return sHolder != null && !sOtherAppHolds;
    }
}
