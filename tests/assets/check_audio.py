#!/usr/bin/python3
"""Spoken prompts fit the time the scenes give them, and the music loops join without a gap.

Decoding goes through mpg123, the decoder the desktop audio uses, which honours the encoder's
delay and padding (gapless playback)."""
import json
import os
import subprocess
import sys
import tempfile
import wave

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
RES = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "Resources")
sys.path.insert(0, os.path.join(ROOT, "assets"))
import manifest  # noqa: E402  (the scenes' voices, the cakes' names among them)


def decode(name):
    with tempfile.TemporaryDirectory() as td:
        wav = os.path.join(td, "d.wav")
        subprocess.run(["mpg123", "-q", "-w", wav, os.path.join(RES, name)], check=True)
        with wave.open(wav) as w:
            sr, ch, n = w.getframerate(), w.getnchannels(), w.getnframes()
            x = np.frombuffer(w.readframes(n), dtype="<i2").astype(np.float64) / 32768.0
    x = x.reshape(-1, ch).mean(axis=1)
    return x, sr


def envelope(x, sr, win=0.005):
    k = max(1, int(sr * win))
    c = np.cumsum(np.concatenate([[0.0], x * x]))
    return np.sqrt((c[k:] - c[:-k]) / k)


def speech_span(x, sr, thresh_db=-40.0):
    """(start, end) of the audible part: where the 5 ms RMS rises above thresh_db."""
    e = envelope(x, sr)
    on = np.nonzero(e > 10 ** (thresh_db / 20.0))[0]
    if len(on) == 0:
        return None
    k = max(1, int(sr * 0.005))
    return on[0] / sr, (on[-1] + k) / sr


def main():
    m = json.load(open(os.path.join(ROOT, "assets", "manifest.json")))
    problems = []
    rows = []
    for v in manifest.voices(m):
        x, sr = decode(v["file"])
        span = speech_span(x, sr)
        if span is None:
            problems.append("%s is silent" % v["file"])
            continue
        start, end = span
        rows.append("%-50s starts %.3f s, ends %.3f s, limit %.2f s" % (v["file"], start, end, v["max_seconds"]))
        if start > 0.15:
            problems.append("%s: speech starts at %.3f s (limit 0.15 s)" % (v["file"], start))
        if end >= v["max_seconds"]:
            problems.append("%s: speech ends at %.3f s, after its %.2f s" % (v["file"], end, v["max_seconds"]))
        if end - start < 0.4:
            problems.append("%s: only %.2f s of speech" % (v["file"], end - start))
    for name, seconds in m["music_loops"].items():
        x, sr = decode(name)
        dur = len(x) / sr
        e = envelope(x, sr, 0.002)
        quiet = e < 10 ** (-50 / 20.0)
        lead = np.argmax(~quiet) / sr if (~quiet).any() else dur
        trail = np.argmax(~quiet[::-1]) / sr if (~quiet).any() else dur
        gap = lead + trail
        jump = abs(x[0] - x[-1])
        step = np.median(np.abs(np.diff(x))) * 20 + 0.02
        rows.append("%-50s %.3f s long (loop %.3f s), silence at the join %.1f ms, jump %.3f" % (name, dur, seconds, gap * 1000, jump))
        if abs(dur - seconds) > 0.010:
            problems.append("%s decodes to %.3f s, not the %.3f s loop: padding would leave a gap" % (name, dur, seconds))
        if gap > 0.010:
            problems.append("%s: %.1f ms of silence where the loop joins" % (name, gap * 1000))
        if jump > step:
            problems.append("%s: the last and first samples differ by %.3f (a click)" % (name, jump))
    for r in rows:
        print(r)
    for p in problems:
        print("FAIL:", p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
