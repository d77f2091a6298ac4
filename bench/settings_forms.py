#!/usr/bin/env python3
"""Starts the game on damaged settings files: the forms met so far and random ones, and measures how
long each start takes (from launching the desktop game to its main menu) and how large the settings
file is once the game has run.

    bench/settings_forms.py [--random N] [--seed S] [--launcher PATH]

Each form gets a writable folder of its own holding only that settings.json, and the same unpacked
cache; the game plays one cake headless (--autoplay 1), as far as it gets. Prints one line per named
form, then the medians and maxima over all of them; exits 1 when a start took more than 1 s, failed,
or left a settings file over 64 KB or one that does not read.
"""
import argparse
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
KNOWN = '"ArchivePassword": "0123456789abcdefghijklmnopqrstuvwxyz01", "TotaleCoins": 12, "IasAppLoadeFirstTime": true'


def stage_launcher(launcher, work):
    """A copy of the launcher with its package folder next to it ("package/", where it looks), so that
    a rebuild while this runs changes nothing."""
    folder = os.path.join(work, "bin")
    os.makedirs(folder, exist_ok=True)
    staged = os.path.join(folder, "tovanelle")
    shutil.copy2(launcher, staged)
    package = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(launcher)))), "package")
    shutil.copytree(package, os.path.join(folder, "package"), dirs_exist_ok=True)
    return staged


def nested(depth, open_, close, inner=""):
    return open_ * depth + inner + close * depth


def named_forms():
    """name -> bytes (or a callable that makes the file itself)."""
    forms = {
        "80,000 objects deep (160 KB)": "{" + KNOWN + ', "deep": ' + nested(80000, '{"a":', "}", "1") + "}",
        "80,000 arrays deep": '{"deep": ' + nested(80000, "[", "]") + ", " + KNOWN + "}",
        "1,000 levels (2 KB)": "{" + KNOWN + ', "deep": ' + nested(1000, "[", "]") + "}",
        "10,000 levels": "{" + KNOWN + ', "deep": ' + nested(10000, '{"a":', "}", "null") + "}",
        "60,000 levels": "{" + KNOWN + ', "deep": ' + nested(60000, "[", "]") + "}",
        "60,000 plain keys (0.83 MB)": "{" + KNOWN + "".join(',"k%d":%d' % (i, i) for i in range(60000)) + "}",
        "20,000 small objects": "{" + KNOWN + "".join(',"o%d":{"a":[1,2]}' % i for i in range(20000)) + "}",
        "deep and cut short": "{" + KNOWN + ', "deep": ' + nested(80000, "[", "]")[:100000],
        "a 20 KB foreign value": "{" + KNOWN + ', "big": ["' + "x" * 20000 + '"]}',
        "a 900 KB string": "{" + KNOWN + ', "MoreGamesLink": "' + "m" * 900000 + '"}',
        "a 500 KB key": "{" + KNOWN + ', "' + "k" * 500000 + '": 1}',
        "50,000 repeats of one key": "{" + KNOWN + ', "a": 1' * 50000 + "}",
        "exactly 1 MB": "{" + KNOWN + ', "pad": "' + "p" * ((1 << 20) - len(KNOWN) - 12) + '"}',
        "8 MB": "{" + KNOWN + ', "pad": "' + "p" * (8 << 20) + '"}',
        "cut short": "{" + KNOWN + ', "MoreGamesLink": "market://se',
        "a value not UTF-8": b"{" + KNOWN.encode() + b', "Name": "caf\xe9"}',
        "a key not UTF-8": b"{" + KNOWN.encode() + b', "\xc3\x28": 1}',
        "a number past a double": "{" + KNOWN + ', "Huge": 1e400}',
        "garbage": b"\x00\x01 not json at all",
        "an array": "[1, 2, 3]",
        "a string": '"settings"',
        "empty": "",
        "a byte order mark": b"\xef\xbb\xbf{" + KNOWN.encode() + b"}",
        "nested past the limit in a cut-short file": "{" + KNOWN + ', "t": ' + nested(40, "[", "]") + ', "x": "',
    }
    forms["2 GB, sparse"] = lambda path: sparse(path, "{" + KNOWN + ', "pad": "', 2 << 30)
    forms["a folder"] = lambda path: os.mkdir(path)
    forms["a FIFO"] = lambda path: os.mkfifo(path)
    forms["a link to /dev/zero"] = lambda path: os.symlink("/dev/zero", path)
    return forms


def sparse(path, head, size):
    with open(path, "wb") as f:
        f.write(head.encode())
        f.truncate(size)


def random_form(rng):
    """A settings file as a damaged disk or a stray program might leave it."""
    parts = ["{"]
    members = [KNOWN] if rng.random() < 0.8 else []
    for _ in range(rng.choice([0, 1, 5, 50, 500, 5000, 60000])):
        kind = rng.random()
        key = "k%d" % rng.randrange(1 << 20)
        if kind < 0.5:
            members.append('"%s": %d' % (key, rng.randrange(-10**12, 10**12)))
        elif kind < 0.7:
            members.append('"%s": "%s"' % (key, "v" * rng.choice([0, 10, 1000])))
        elif kind < 0.9:
            depth = rng.choice([1, 5, 31, 32, 33, 100, 1000])
            members.append('"%s": %s' % (key, deep_value(rng, depth)))
        else:
            members.append('"%s": null' % key)
    if rng.random() < 0.3:
        members.insert(rng.randrange(len(members) + 1), '"deep": ' + deep_value(rng, rng.choice([100, 10000, 80000])))
    rng.shuffle(members)
    parts.append(", ".join(members))
    parts.append("}")
    data = "".join(parts).encode()
    if rng.random() < 0.3:
        data = data[: rng.randrange(len(data) + 1)]  # cut short
    if rng.random() < 0.2 and data:
        data = bytearray(data)
        for _ in range(rng.randrange(1, 20)):
            data[rng.randrange(len(data))] = rng.randrange(256)
        data = bytes(data)
    if rng.random() < 0.05:
        data += b" " * rng.choice([1 << 20, 3 << 20])  # past the reader's 1 MB
    return data


def deep_value(rng, depth):
    opens = [rng.choice(["[", '{"a":']) for _ in range(depth)]
    return "".join(opens) + "0" + "".join("]" if o == "[" else "}" for o in reversed(opens))


def start(launcher, cache, writable):
    """Seconds from launch to the main menu (None if it never came), the exit code, the output."""
    cmd = [launcher, "--cache", cache, "--writable", writable, "--autoplay", "1", "--headless"]
    began = time.monotonic()
    process = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    menu = None
    lines = []
    for raw in process.stdout:
        line = raw.decode(errors="replace")
        lines.append(line)
        if menu is None and "Screen: Tovanelle : MainScreen" in line:
            menu = time.monotonic() - began
    process.wait()
    return menu, process.returncode, "".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--random", type=int, default=1000)
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--launcher", default=os.path.join(ROOT, "build", "host", "desktop", "tovanelle"))
    options = parser.parse_args()
    seed = options.seed if options.seed is not None else random.randrange(1 << 30)
    rng = random.Random(seed)
    work = tempfile.mkdtemp(prefix="tovanelle-settings-forms-")
    cache = os.path.join(work, "cache")
    options.launcher = stage_launcher(options.launcher, work)
    if subprocess.run([options.launcher, "--cache", cache, "--unpack-only"], capture_output=True).returncode != 0:
        print("cannot unpack the resources")
        return 1

    results = []  # (name, start seconds, written bytes, problem)

    def run(name, make):
        writable = os.path.join(work, "w")
        shutil.rmtree(writable, ignore_errors=True)
        os.makedirs(writable)
        path = os.path.join(writable, "settings.json")
        if callable(make):
            make(path)
        else:
            with open(path, "wb") as f:
                f.write(make.encode() if isinstance(make, str) else make)
        menu, code, out = start(options.launcher, cache, writable)
        problem = ""
        size = 0
        written = path if os.path.isfile(path) else None
        if menu is None:
            problem = "no main menu (exit %d): %s" % (code, out[-300:])
        elif menu > 1.0:
            problem = "started in %.2f s" % menu
        if written:
            size = os.path.getsize(written)
            with open(written, "rb") as f:
                try:
                    json.loads(f.read())
                except ValueError:
                    problem = problem or "the settings file written does not read"
            if size > 64 * 1024:
                problem = problem or "the settings file is %d bytes" % size
        elif os.path.isdir(path) or os.path.exists(path):
            pass  # a folder, a FIFO or a link in its place stays: the game ran on defaults
        results.append((name, menu or 0.0, size, problem))
        return results[-1]

    print("%-46s %10s %12s  %s" % ("form", "start (s)", "written (B)", "problem"))
    for name, make in named_forms().items():
        r = run(name, make)
        print("%-46s %10.3f %12d  %s" % r, flush=True)
    for i in range(options.random):
        run("random %d" % i, random_form(rng))
    starts = sorted(r[1] for r in results)
    sizes = sorted(r[2] for r in results)
    problems = [r for r in results if r[3]]
    print("%d forms (%d named, %d random, seed %d): start median %.3f s, max %.3f s; written median %d B, max %d B;"
          " %d problems" % (len(results), len(results) - options.random, options.random, seed, starts[len(starts) // 2],
                            starts[-1], sizes[len(sizes) // 2], sizes[-1], len(problems)))
    for p in problems[:20]:
        print("  %s: %s" % (p[0], p[3]))
    shutil.rmtree(work, ignore_errors=True)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
