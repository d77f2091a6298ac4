package com.google.android.gms.tasks;

public abstract class Task<TResult> {
    public abstract Task<TResult> addOnSuccessListener(OnSuccessListener<? super TResult> listener);

    /** A task already done with this result (the stand-in's review flow). */
    public static <T> Task<T> standInDone(final T result) {
        return new Task<T>() {
            @Override
            public Task<T> addOnSuccessListener(OnSuccessListener<? super T> listener) {
                listener.onSuccess(result);
                return this;
            }
        };
    }
}
