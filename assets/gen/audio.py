"""Voice prompts (Festival, HTS voice), sound effects and the two music loops, synthesised and encoded to MP3
(44.1 kHz) with lame.  Everything is computed from the recipes below; the generator keeps a hash of
each recipe in assets/stamps.json and re-synthesises a sound only when its recipe changes."""
import hashlib
import json
import math
import os
import subprocess
import tempfile
import wave

import numpy as np

SR = 44100
RECIPE_VERSION = 4
HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# Festival's HTS voice (package festvox-us-slt-hts): a natural female voice, the same bytes every run
VOICE = "voice_cmu_us_slt_arctic_hts"


# ------------------------------------------------------------------ encoding helpers

def write_wav(path, x, channels=1):
    x = np.asarray(x, dtype=np.float64)
    if channels == 2 and x.ndim == 1:
        x = np.stack([x, x], axis=1)
    pcm = np.clip(np.rint(x * 32767.0), -32768, 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(pcm.tobytes())


def read_wav(path):
    with wave.open(path, "rb") as w:
        n, ch, sr = w.getnframes(), w.getnchannels(), w.getframerate()
        data = np.frombuffer(w.readframes(n), dtype="<i2").astype(np.float64) / 32768.0
    if ch > 1:
        data = data.reshape(-1, ch).mean(axis=1)
    return data, sr


def encode_mp3(x, out_path, channels=1, kbps=128):
    with tempfile.TemporaryDirectory() as td:
        wav = os.path.join(td, "in.wav")
        mp3 = os.path.join(td, "out.mp3")
        write_wav(wav, x, channels)
        subprocess.run(["lame", "--quiet", "--noreplaygain", "--cbr", "-b", str(kbps), "-q", "2",
                        "--resample", "44.1", "-m", "m" if channels == 1 else "j", wav, mp3], check=True)
        with open(mp3, "rb") as f:
            data = f.read()
    tmp = out_path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, out_path)


def decode_mp3(path):
    """What a gapless decoder (mpg123, which the desktop audio uses) yields: mono float samples."""
    with tempfile.TemporaryDirectory() as td:
        wav = os.path.join(td, "d.wav")
        subprocess.run(["mpg123", "-q", "-w", wav, path], check=True)
        return read_wav(wav)


# ------------------------------------------------------------------ synthesis helpers

def t_axis(dur):
    return np.arange(int(round(dur * SR))) / SR


def env_adsr(n, a=0.005, d=0.05, s=0.7, r=0.1, hold=None):
    t = np.arange(n) / SR
    total = n / SR
    hold = total - r if hold is None else hold
    e = np.where(t < a, t / max(a, 1e-6), 1.0)
    e = np.where((t >= a) & (t < a + d), 1 - (1 - s) * (t - a) / max(d, 1e-6), e)
    e = np.where((t >= a + d) & (t < hold), s, e)
    e = np.where(t >= hold, s * np.maximum(0, 1 - (t - hold) / max(r, 1e-6)), e)
    return e


def tone(freq, dur, kind="sine", vib=0.0, vib_rate=5.5):
    t = t_axis(dur)
    ph = 2 * math.pi * freq * t
    if vib:
        ph += vib * np.sin(2 * math.pi * vib_rate * t) / vib_rate * freq * 0.01
    if kind == "sine":
        return np.sin(ph)
    if kind == "tri":
        return 2 / math.pi * np.arcsin(np.sin(ph))
    if kind == "square":
        # soft square: a few odd harmonics
        return sum(np.sin(ph * k) / k for k in (1, 3, 5, 7)) * 0.8
    if kind == "saw":
        return sum(np.sin(ph * k) / k for k in range(1, 9)) * 0.55
    if kind == "bell":
        return (np.sin(ph) + 0.5 * np.sin(ph * 2.76) * np.exp(-t * 6) + 0.25 * np.sin(ph * 5.4) * np.exp(-t * 10))
    if kind == "glock":
        return np.sin(ph) + 0.35 * np.sin(ph * 3.0) * np.exp(-t * 8) + 0.15 * np.sin(ph * 6.1) * np.exp(-t * 14)
    raise ValueError(kind)


def sweep(f0, f1, dur, kind="sine"):
    t = t_axis(dur)
    f = f0 * (f1 / f0) ** (t / dur)
    ph = 2 * math.pi * np.cumsum(f) / SR
    return np.sin(ph) if kind == "sine" else 2 / math.pi * np.arcsin(np.sin(ph))


def noise(dur, seed):
    return np.random.default_rng(seed).uniform(-1, 1, int(round(dur * SR)))


def lowpass(x, cutoff):
    a = math.exp(-2 * math.pi * cutoff / SR)
    y = np.empty_like(x)
    acc = 0.0
    for i, v in enumerate(x):
        acc = (1 - a) * v + a * acc
        y[i] = acc
    return y


def lp_fast(x, cutoff, passes=2):
    """Cheap low-pass: repeated moving averages (deterministic, vectorised)."""
    k = max(1, int(SR / (cutoff * 2.2)))
    y = x
    for _ in range(passes):
        c = np.cumsum(np.concatenate([[0.0], y]))
        y = (c[k:] - c[:-k]) / k
        y = np.concatenate([y, np.zeros(len(x) - len(y))])
    return y


def hp_fast(x, cutoff):
    return x - lp_fast(x, cutoff, 1)


def expdec(dur, rate):
    return np.exp(-t_axis(dur) * rate)


def mix_at(buf, x, start, gain=1.0):
    i = int(round(start * SR))
    j = min(len(buf), i + len(x))
    if j > i:
        buf[i:j] += x[:j - i] * gain
    return buf


def fade(x, fin=0.003, fout=0.01):
    x = x.copy()
    a, b = int(fin * SR), int(fout * SR)
    if a:
        x[:a] *= np.linspace(0, 1, a)
    if b:
        x[-b:] *= np.linspace(1, 0, b)
    return x


def norm(x, peak=0.89):
    m = np.max(np.abs(x)) or 1.0
    return x * (peak / m)


def note_freq(name):
    names = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
    n = names[name[0]]
    rest = name[1:]
    if rest.startswith("#"):
        n += 1
        rest = rest[1:]
    elif rest.startswith("b"):
        n -= 1
        rest = rest[1:]
    octave = int(rest)
    midi = 12 * (octave + 1) + n
    return 440.0 * 2 ** ((midi - 69) / 12.0)


# ------------------------------------------------------------------ effects

def fx_btn():
    x = sweep(700, 1500, 0.09) * expdec(0.09, 40)
    x[:60] += noise(60 / SR, 1) * 0.4
    return fade(norm(x, 0.8), 0.001, 0.02)


def fx_tool_entry():
    d = 0.6
    w = lp_fast(noise(d, 2), 2500) * np.sin(np.linspace(0, math.pi, int(d * SR))) ** 2
    b = sweep(300, 900, 0.35, "tri") * expdec(0.35, 6)
    x = w * 2.0
    mix_at(x, b * 0.6, 0.18)
    return fade(norm(x), 0.002, 0.05)


def fx_add_butter():
    x = sweep(320, 110, 0.35) * expdec(0.35, 10)
    x += lp_fast(noise(0.35, 3), 900) * expdec(0.35, 25) * 2
    return fade(norm(x, 0.8), 0.001, 0.05)


def fx_sizzle(dur=4.4, seed=4):
    base = hp_fast(noise(dur, seed), 3000) * 0.35
    r = np.random.default_rng(seed + 1)
    x = base * (0.8 + 0.2 * np.sin(2 * math.pi * 0.7 * t_axis(dur)))
    for _ in range(int(dur * 55)):
        s = r.uniform(0, dur - 0.02)
        pop = hp_fast(r.uniform(-1, 1, 300), 2000) * np.exp(-np.arange(300) / 40.0)
        mix_at(x, pop, s, r.uniform(0.3, 1.0))
    return fade(norm(x, 0.7), 0.05, 0.2)


def fx_egg_broke():
    d = 0.7
    x = np.zeros(int(d * SR))
    for i, s in enumerate((0.02, 0.09, 0.13, 0.3)):
        c = hp_fast(noise(0.05, 10 + i), 1500) * expdec(0.05, 90)
        mix_at(x, c, s, 1.0 if i < 3 else 0.6)
    mix_at(x, sweep(1800, 900, 0.05) * expdec(0.05, 60) * 0.4, 0.02)
    return fade(norm(x), 0.001, 0.05)


def fx_egg_fall():
    d = 0.5
    x = sweep(600, 180, 0.18) * expdec(0.18, 16)
    x = np.concatenate([x, np.zeros(int(d * SR) - len(x))])
    mix_at(x, lp_fast(noise(0.2, 12), 1200) * expdec(0.2, 20), 0.04, 1.2)
    return fade(norm(x, 0.8), 0.001, 0.05)


def fx_flour():
    d = 3.0
    x = lp_fast(noise(d, 13), 3500) - lp_fast(noise(d, 13), 400)
    x *= 0.7 + 0.3 * np.sin(2 * math.pi * 3.1 * t_axis(d))
    return fade(norm(x, 0.6), 0.08, 0.4)


def fx_mixing():
    d = 1.9
    t = t_axis(d)
    f = 120 + 10 * np.sin(2 * math.pi * 6 * t)
    ph = 2 * math.pi * np.cumsum(f) / SR
    x = sum(np.sin(ph * k) / k for k in range(1, 10)) * 0.5
    x += lp_fast(noise(d, 14), 3000) * 0.5
    x = lp_fast(x, 2500, 1)
    return fade(norm(x, 0.65), 0.04, 0.1)


def fx_pour():
    d = 3.3
    x = lp_fast(noise(d, 15), 700) * 2.0
    r = np.random.default_rng(16)
    for _ in range(26):
        s = r.uniform(0, d - 0.15)
        g = sweep(r.uniform(200, 320), r.uniform(420, 600), 0.08) * expdec(0.08, 30)
        mix_at(x, g, s, r.uniform(0.2, 0.45))
    return fade(norm(x, 0.7), 0.05, 0.3)


def fx_oven(opening):
    d = 0.7
    t = t_axis(0.35)
    f = (240 if opening else 300) + 80 * np.sin(2 * math.pi * 9 * t)
    creak = np.sin(2 * math.pi * np.cumsum(f) / SR) * np.sin(np.linspace(0, math.pi, len(t))) * 0.35
    thunk = sweep(160, 60, 0.25) * expdec(0.25, 18) + lp_fast(noise(0.25, 17), 500) * expdec(0.25, 30) * 2
    x = np.zeros(int(d * SR))
    if opening:
        mix_at(x, thunk * 0.7, 0.0)
        mix_at(x, creak, 0.08)
    else:
        mix_at(x, creak, 0.0)
        mix_at(x, thunk, 0.3)
    return fade(norm(x, 0.8), 0.002, 0.05)


def _click(f, seed, dur=0.03):
    return (np.sin(2 * math.pi * f * t_axis(dur)) * 0.6 + hp_fast(noise(dur, seed), 2000) * 0.5) * expdec(dur, 160)


def fx_dial():
    d = 0.6
    x = np.zeros(int(d * SR))
    for i in range(8):
        mix_at(x, _click(2400 + 60 * i, 20 + i), 0.02 + i * 0.055)
    return fade(norm(x, 0.7), 0.001, 0.05)


def fx_timer():
    d = 3.05
    x = np.zeros(int(d * SR))
    for i in range(12):
        mix_at(x, _click(3200 if i % 2 == 0 else 2600, 30 + i % 2), 0.01 + i * 0.25)
    return fade(norm(x, 0.7), 0.001, 0.02)


def fx_ready():
    d = 1.6
    x = np.zeros(int(d * SR))
    for f, s in ((note_freq("E6"), 0.0), (note_freq("C6"), 0.28)):
        mix_at(x, tone(f, 1.3, "bell") * expdec(1.3, 3.2), s)
    return fade(norm(x, 0.85), 0.001, 0.1)


def fx_particle():
    d = 1.0
    x = np.zeros(int(d * SR))
    for i, n in enumerate(("C6", "E6", "G6", "C7", "E7", "G7")):
        mix_at(x, tone(note_freq(n), 0.4, "glock") * expdec(0.4, 9), 0.01 + i * 0.06, 0.6)
    x += hp_fast(noise(d, 40), 6000) * expdec(d, 5) * 0.15
    return fade(norm(x, 0.8), 0.001, 0.1)


def fx_victory():
    d = 2.6
    x = np.zeros(int(d * SR))
    seq = [("C5", 0.0, 0.16), ("E5", 0.16, 0.16), ("G5", 0.32, 0.16), ("C6", 0.48, 0.5)]
    for n, s, l in seq:
        y = tone(note_freq(n), l + 0.3, "square", vib=0.3) * env_adsr(int((l + 0.3) * SR), 0.01, 0.08, 0.6, 0.25)
        mix_at(x, y, s, 0.45)
    for n in ("C4", "E4", "G4", "C5"):
        y = tone(note_freq(n), 1.7, "saw") * env_adsr(int(1.7 * SR), 0.02, 0.2, 0.5, 0.9)
        mix_at(x, lp_fast(y, 3000, 1), 0.98, 0.18)
    for i, n in enumerate(("G6", "C7", "E7", "G7", "C8")):
        mix_at(x, tone(note_freq(n), 0.5, "glock") * expdec(0.5, 7), 1.0 + i * 0.08, 0.25)
    x += hp_fast(noise(d, 41), 5000) * np.concatenate([np.zeros(int(0.98 * SR)), expdec(d - 0.98, 3)])[:int(d * SR)] * 0.12
    return fade(norm(x, 0.85), 0.002, 0.3)


EFFECTS = {
    "btn.mp3": fx_btn,
    "Tool Entry.mp3": fx_tool_entry,
    "add_butter.mp3": fx_add_butter,
    "butter_fry.mp3": fx_sizzle,
    "egg_broke.mp3": fx_egg_broke,
    "egg_fall.mp3": fx_egg_fall,
    "flour_3sec.mp3": fx_flour,
    "mixing.mp3": fx_mixing,
    "pour_fall.mp3": fx_pour,
    "oven_open.mp3": lambda: fx_oven(True),
    "oven_close.mp3": lambda: fx_oven(False),
    "dial.mp3": fx_dial,
    "oven_timer_set.mp3": fx_timer,
    "oven_ready.mp3": fx_ready,
    "particle.mp3": fx_particle,
    "word complite win sound.mp3": fx_victory,
}


# ------------------------------------------------------------------ music (rendered on a circle so the loop is seamless)

class Loop:
    def __init__(self, seconds):
        self.n = int(round(seconds * SR))
        self.buf = np.zeros((self.n, 2))

    def add(self, x, start, gain=1.0, pan=0.0):
        i0 = int(round(start * SR)) % self.n
        idx = (i0 + np.arange(len(x))) % self.n
        left, right = math.cos((pan + 1) * math.pi / 4), math.sin((pan + 1) * math.pi / 4)
        np.add.at(self.buf[:, 0], idx, x * gain * left * 1.41)
        np.add.at(self.buf[:, 1], idx, x * gain * right * 1.41)

    def out(self, peak=0.85):
        m = np.max(np.abs(self.buf)) or 1
        return self.buf * (peak / m)


def inst(kind, freq, dur):
    if kind == "lead":
        y = tone(freq, dur + 0.12, "square", vib=0.5) * 0.5 + tone(freq, dur + 0.12, "tri") * 0.5
        return lp_fast(y, 4500, 1) * env_adsr(len(y), 0.01, 0.08, 0.7, 0.12)
    if kind == "flute":
        y = tone(freq, dur + 0.15, "tri", vib=0.6) + 0.15 * tone(freq * 2, dur + 0.15, "sine")
        return y * env_adsr(len(y), 0.03, 0.1, 0.8, 0.15)
    if kind == "glock":
        return tone(freq, 0.8, "glock") * expdec(0.8, 6)
    if kind == "bass":
        y = tone(freq, dur, "sine") + 0.3 * tone(freq * 2, dur, "sine")
        return y * env_adsr(len(y), 0.005, 0.12, 0.5, 0.08)
    if kind == "pluck":
        y = tone(freq, 0.35, "tri") + 0.2 * tone(freq * 2, 0.35, "sine")
        return y * expdec(0.35, 10)
    raise ValueError(kind)


def drum(kind, seed):
    if kind == "kick":
        return sweep(140, 45, 0.18) * expdec(0.18, 18)
    if kind == "hat":
        return hp_fast(noise(0.05, seed), 7000) * expdec(0.05, 80)
    if kind == "snare":
        return (hp_fast(noise(0.15, seed), 1500) * 0.8 + tone(190, 0.15) * 0.5) * expdec(0.15, 25)
    raise ValueError(kind)


CHORD = {"C": ("C3", "E3", "G3"), "G7": ("G2", "B2", "F3"), "C7": ("C3", "E3", "Bb3"), "F": ("F2", "A2", "C3"),
         "G": ("G2", "B2", "D3"), "Am": ("A2", "C3", "E3")}
CHORD_HI = {"C": ("E4", "G4", "C5"), "G7": ("D4", "F4", "B4"), "C7": ("E4", "G4", "Bb4"), "F": ("F4", "A4", "C5"),
            "G": ("D4", "G4", "B4"), "Am": ("E4", "A4", "C5")}


def music_hbd():
    beat = 0.4                      # a lively waltz, 150 beats a minute
    bars = 16
    lp = Loop(bars * 3 * beat)
    # (note, beats) per bar; the pickup "Hap-py" sits at the end of the bar before, so bar 8 leads back to bar 1
    tune = [
        [("A4", 1), ("G4", 1), ("C5", 1)],
        [("B4", 2), ("G4", 0.75), ("G4", 0.25)],
        [("A4", 1), ("G4", 1), ("D5", 1)],
        [("C5", 2), ("G4", 0.75), ("G4", 0.25)],
        [("G5", 1), ("E5", 1), ("C5", 1)],
        [("B4", 1), ("A4", 1), ("F5", 0.75), ("F5", 0.25)],
        [("E5", 1), ("C5", 1), ("D5", 1)],
        [("C5", 2), ("G4", 0.75), ("G4", 0.25)],
    ]
    chords = ["C", "G7", "G7", "C", "C7", "F", "C", "C"]
    chords2 = ["C", "G7", "G7", "C", "C7", "F", "G7", "C"]
    for rep in range(2):
        for b in range(8):
            t0 = (rep * 8 + b) * 3 * beat
            pos = 0.0
            for n, l in tune[b]:
                f = note_freq(n)
                lp.add(inst("lead" if rep == 0 else "flute", f, l * beat * 0.92), t0 + pos * beat, 0.42, -0.1)
                if rep == 1:
                    lp.add(inst("glock", f * 2, 0), t0 + pos * beat, 0.16, 0.35)
                pos += l
            ch = (chords if rep == 0 else chords2)[b]
            lp.add(inst("bass", note_freq(CHORD[ch][0]) , beat * 0.9), t0, 0.5)
            for k in (1, 2):
                for n in CHORD_HI[ch]:
                    lp.add(inst("pluck", note_freq(n), 0), t0 + k * beat, 0.13, 0.25)
            lp.add(drum("kick", 0), t0, 0.35)
            lp.add(drum("hat", b * 3 + 1), t0 + beat, 0.12, 0.4)
            lp.add(drum("hat", b * 3 + 2), t0 + 2 * beat, 0.12, 0.4)
    return lp.out()


def music_level():
    beat = 0.5                      # 120 beats a minute, four to the bar
    bars = 8
    lp = Loop(bars * 4 * beat)
    prog = ["C", "G", "Am", "F", "C", "G", "F", "G"]
    melody = [
        [("E5", 1), ("G5", 1), ("C6", 1.5), ("B5", 0.5)],
        [("D5", 1), ("G5", 1), ("B5", 2)],
        [("C5", 1), ("E5", 1), ("A5", 1.5), ("G5", 0.5)],
        [("F5", 1), ("A5", 1), ("C6", 1), ("A5", 1)],
        [("G5", 0.5), ("E5", 0.5), ("G5", 0.5), ("C6", 0.5), ("E6", 1), ("D6", 1)],
        [("D6", 0.5), ("B5", 0.5), ("G5", 1), ("B5", 1), ("D6", 1)],
        [("C6", 1), ("A5", 1), ("F5", 1), ("A5", 1)],
        [("B5", 1), ("G5", 0.5), ("A5", 0.5), ("B5", 1), ("D5", 1)],
    ]
    for b in range(bars):
        t0 = b * 4 * beat
        pos = 0.0
        for n, l in melody[b]:
            lp.add(inst("glock", note_freq(n), 0), t0 + pos * beat, 0.3, 0.2)
            lp.add(inst("lead", note_freq(n) / 2, l * beat * 0.8), t0 + pos * beat, 0.2, -0.2)
            pos += l
        ch = prog[b]
        for k in range(4):
            lp.add(inst("bass", note_freq(CHORD[ch][0]) * (1 if k % 2 == 0 else 1.5), beat * 0.7), t0 + k * beat, 0.45)
        for k in range(8):
            n = CHORD_HI[ch][k % 3]
            lp.add(inst("pluck", note_freq(n), 0), t0 + k * beat / 2, 0.12, -0.3 if k % 2 else 0.3)
        for k in range(4):
            lp.add(drum("kick" if k % 2 == 0 else "snare", b * 4 + k), t0 + k * beat, 0.32 if k % 2 == 0 else 0.2)
            lp.add(drum("hat", 100 + b * 8 + k), t0 + (k + 0.5) * beat, 0.09, 0.4)
    return lp.out()


MUSIC = {"Music_HBD.mp3": music_hbd, "Level Screen.mp3": music_level}


# ------------------------------------------------------------------ voices

def festival_env(scratch):
    """The environment Festival runs in: a home folder of its own, so no ~/.festivalrc or
    ~/.siodhistory of the person running the generator changes the voice or the bytes."""
    env = {k: v for k, v in os.environ.items() if not k.startswith("FESTIVAL")}
    env["HOME"] = scratch
    env["LC_ALL"] = "C"
    return env


def festival_say(text, rate, out_wav, scratch):
    """Speak text with Festival's HTS voice into out_wav (32 kHz).  The text goes in through a file,
    never through the Scheme command line, so no line of the manifest can run code; rate above 1.0
    is the HTS engine's own faster speech (it keeps the pitch)."""
    txt = os.path.join(scratch, "line.txt")
    with open(txt, "w", encoding="utf-8") as f:
        f.write(text + "\n")
    cmd = ["text2wave", "-eval", "(%s)" % VOICE]
    if rate != 1.0:
        cmd += ["-eval", "(set! hts_engine_params (append hts_engine_params '((\"-r\" %.2f))))" % rate]
    cmd += [txt, "-o", out_wav]
    subprocess.run(cmd, check=True, env=festival_env(scratch), cwd=scratch,
                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def speak(text, max_seconds):
    """Speak text with Festival and fit it: speech starts at 40 ms and ends at least 0.15 s before
    max_seconds, with the rest of the file silent.  Faster speech is tried until it fits."""
    limit = max_seconds - 0.15
    with tempfile.TemporaryDirectory() as td:
        for step in range(0, 16):
            rate = round(1.0 + 0.05 * step, 2)
            raw = os.path.join(td, "v.wav")
            up = os.path.join(td, "u.wav")
            festival_say(text, rate, raw, td)
            # -R: sox seeds its own random numbers (dither) from the clock unless told to repeat.
            subprocess.run(["sox", "-R", "-D", raw, "-r", str(SR), "-b", "16", up, "rate", "-h"], check=True)
            x, _ = read_wav(up)
            on = np.nonzero(np.abs(x) > 0.02)[0]
            if len(on) == 0:
                raise RuntimeError("Festival produced silence for %r" % text)
            a, b = on[0], on[-1] + 1
            speech = x[max(0, a - 40):b + 200]
            dur = len(speech) / SR
            if 0.04 + dur <= limit:
                break
        else:
            raise RuntimeError("cannot fit %r into %.2f s" % (text, max_seconds))
    speech = norm(fade(speech, 0.004, 0.03), 0.9)
    total = max(max_seconds, 0.04 + len(speech) / SR + 0.1)
    out = np.zeros(int(round(min(total, max_seconds) * SR)))
    mix_at(out, speech, 0.04)
    return out, rate


def voices_from_manifest():
    """The scenes' voice prompts, the cakes' spoken names among them (assets/manifest.py)."""
    import manifest
    return manifest.voices()


# ------------------------------------------------------------------ build

def _stamp(kind, name, extra):
    src = open(os.path.abspath(__file__), "rb").read()
    h = hashlib.sha256()
    h.update(json.dumps([RECIPE_VERSION, kind, name, extra]).encode())
    h.update(hashlib.sha256(src).digest())
    return h.hexdigest()[:16]


def build(res, recipes, outputs, force, written, kept, log):
    jobs = []
    for v in voices_from_manifest():
        jobs.append(("voice", v["file"], [v["text"], v["max_seconds"], VOICE]))
    for name in EFFECTS:
        jobs.append(("effect", name, []))
    for name in MUSIC:
        jobs.append(("music", name, []))
    for kind, name, extra in jobs:
        path = os.path.join(res, name)
        st = _stamp(kind, name, extra)
        if not force and recipes.get(name) == st and os.path.exists(path):
            with open(path, "rb") as f:
                if hashlib.sha256(f.read()).hexdigest() != outputs.get(name):
                    kept.append(name)      # replaced by hand
            continue
        if not force and os.path.exists(path) and name in outputs:
            with open(path, "rb") as f:
                if hashlib.sha256(f.read()).hexdigest() != outputs[name]:
                    kept.append(name)      # replaced by hand, and its recipe changed: keep the artist's file
                    continue
        if kind == "voice":
            x, speed = speak(extra[0], extra[1])
            encode_mp3(x, path, 1, 96)
        elif kind == "effect":
            encode_mp3(EFFECTS[name](), path, 1, 128)
        else:
            encode_mp3(MUSIC[name](), path, 2, 160)
        recipes[name] = st
        with open(path, "rb") as f:
            outputs[name] = hashlib.sha256(f.read()).hexdigest()
        written.append(name)
    log("sounds")
