#!/usr/bin/env python3
"""Kills the headless autoplay again and again, a third of the times during the first start's unpack,
and checks after every kill that nothing the game writes is broken and that the next start works.

    scripts/kill-loop.py [--kills N] [--launcher PATH] [--seed S] [--work DIR]

After each kill (SIGKILL at a random moment):
  * settings.json, if there is one, is a whole JSON object of at most 64 KB, and no copy of it was
    kept aside as unreadable (a kill leaves the old file or the new one, never a mix);
  * every picture the game writes (my_cake.png, my_cakemacker.png, my_image.jpg, the gallery's) is
    whole: a PNG ends with its IEND chunk, a JPEG with its end marker;
  * when the cache folder's marker is there, its Resources/ set is exactly the one a clean unpack
    gives (names, sizes and contents).
Every run that is not killed must end well, and every tenth kill is followed by a whole run to the
saved cake, which must exit 0: a run that cannot start (or says so) is a failed start.

Prints the counts at the end; exits 1 when any file was broken or any start failed.
"""
import argparse
import hashlib
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
PICTURES = ("my_cake.png", "my_cakemacker.png", "my_image.jpg")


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


def tree(folder):
    """relative name -> (size, sha1) of every file below folder."""
    out = {}
    for base, _, files in os.walk(folder):
        for name in files:
            path = os.path.join(base, name)
            with open(path, "rb") as f:
                data = f.read()
            out[os.path.relpath(path, folder)] = (len(data), hashlib.sha1(data).hexdigest())
    return out


def whole_picture(path):
    with open(path, "rb") as f:
        data = f.read()
    if path.endswith(".png"):
        return data.startswith(b"\x89PNG\r\n\x1a\n") and data[-12:-8] == b"\x00\x00\x00\x00" and data[-8:-4] == b"IEND"
    if path.endswith(".jpg"):
        return data.startswith(b"\xff\xd8") and data.endswith(b"\xff\xd9")
    return True


def broken_files(work, reference):
    """What is broken in the writable and cache folders, as a list of reasons."""
    broken = []
    writable = os.path.join(work, "writable")
    settings = os.path.join(writable, "settings.json")
    if os.path.exists(settings):
        with open(settings, "rb") as f:
            text = f.read()
        try:
            if not isinstance(json.loads(text), dict):
                broken.append("settings.json is not an object")
        except ValueError as e:
            broken.append("settings.json does not read: %s" % e)
        if len(text) > 64 * 1024:
            broken.append("settings.json is %d bytes" % len(text))
    if os.path.isdir(writable):
        for name in os.listdir(writable):
            if name.startswith("settings.json.unreadable-"):
                broken.append("a settings file was kept aside as unreadable: " + name)
        gallery = os.path.join(writable, "Pictures")
        candidates = [os.path.join(writable, n) for n in PICTURES]
        if os.path.isdir(gallery):
            candidates += [os.path.join(gallery, n) for n in os.listdir(gallery) if ".tmp-" not in n]
        for path in candidates:
            if os.path.exists(path) and not whole_picture(path):
                broken.append("picture not whole: " + os.path.relpath(path, work))
    cache = os.path.join(work, "cache")
    if os.path.exists(os.path.join(cache, ".unpacked")):
        got = tree(os.path.join(cache, "Resources"))
        if got != reference:
            missing = sorted(set(reference) - set(got))[:3]
            extra = sorted(set(got) - set(reference))[:3]
            changed = sorted(n for n in set(got) & set(reference) if got[n] != reference[n])[:3]
            broken.append("the marked set differs: missing %s, extra %s, changed %s" % (missing, extra, changed))
    return broken


def launch(launcher, work, args):
    cmd = [launcher, "--cache", os.path.join(work, "cache"), "--writable", os.path.join(work, "writable")] + args
    return subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--kills", type=int, default=1000)
    parser.add_argument("--launcher", default=os.path.join(ROOT, "build", "host", "desktop", "tovanelle"))
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--work", default=None)
    options = parser.parse_args()
    seed = options.seed if options.seed is not None else random.randrange(1 << 30)
    rng = random.Random(seed)
    work = options.work or tempfile.mkdtemp(prefix="tovanelle-kill-loop-")
    print("kill loop: %d kills, seed %d, in %s" % (options.kills, seed, work), flush=True)
    options.launcher = stage_launcher(options.launcher, work)

    # The reference set and the durations to aim the kills at.
    reference_dir = os.path.join(work, "reference")
    started = time.monotonic()
    done = subprocess.run([options.launcher, "--cache", reference_dir, "--unpack-only"], capture_output=True)
    unpack_seconds = time.monotonic() - started
    if done.returncode != 0:
        print("the reference unpack failed:\n" + done.stdout.decode(errors="replace") + done.stderr.decode(errors="replace"))
        return 1
    reference = tree(os.path.join(reference_dir, "Resources"))
    shutil.rmtree(reference_dir)
    started = time.monotonic()
    whole = launch(options.launcher, work, ["--autoplay", "1", "--headless"])
    out, _ = whole.communicate()
    run_seconds = time.monotonic() - started
    if whole.returncode != 0:
        print("the first whole run failed:\n" + out.decode(errors="replace"))
        return 1
    print("unpack %.2f s, whole run %.2f s" % (unpack_seconds, run_seconds), flush=True)

    broken_count = failed_starts = during_unpack = finished_before_kill = 0
    for kill in range(1, options.kills + 1):
        first_start = kill % 3 == 1
        if first_start:
            shutil.rmtree(os.path.join(work, "cache"), ignore_errors=True)
            delay = rng.uniform(0, unpack_seconds * 1.2)
        else:
            delay = rng.uniform(0, run_seconds)
        cake = str(rng.choice([1, 2, 3]))
        process = launch(options.launcher, work, ["--autoplay", cake, "--headless"])
        try:
            process.wait(timeout=delay)
        except subprocess.TimeoutExpired:
            pass
        if process.poll() is None:
            process.send_signal(signal.SIGKILL)
            out, _ = process.communicate()
            text = out.decode(errors="replace")
            if first_start and "Resources: " not in text:
                during_unpack += 1
        else:
            out, _ = process.communicate()
            text = out.decode(errors="replace")
            finished_before_kill += 1
            if process.returncode != 0:
                failed_starts += 1
                print("kill %d: the run ended with %d:\n%s" % (kill, process.returncode, text[-2000:]), flush=True)
        if "cannot start" in text:
            failed_starts += 1
            print("kill %d: %s" % (kill, [l for l in text.splitlines() if "cannot start" in l][0]), flush=True)
        broken = broken_files(work, reference)
        if broken:
            broken_count += 1
            print("kill %d (after %.3f s%s): %s" % (kill, delay, ", first start" if first_start else "", broken),
                  flush=True)
            # Start again from nothing, so one broken file is counted once.
            shutil.rmtree(os.path.join(work, "writable"), ignore_errors=True)
            shutil.rmtree(os.path.join(work, "cache"), ignore_errors=True)
        if kill % 10 == 0:
            check = launch(options.launcher, work, ["--autoplay", cake, "--headless"])
            out, _ = check.communicate()
            if check.returncode != 0:
                failed_starts += 1
                print("kill %d: the start after it failed (%d):\n%s" % (kill, check.returncode,
                                                                       out.decode(errors="replace")[-2000:]), flush=True)
        if kill % 100 == 0:
            print("%d kills: %d broken, %d failed starts, %d during the first start's unpack, %d runs ended first"
                  % (kill, broken_count, failed_starts, during_unpack, finished_before_kill), flush=True)
    print("kill loop done: %d kills (%d during the first start's unpack, %d runs ended before their kill): "
          "%d broken, %d failed starts" % (options.kills, during_unpack, finished_before_kill, broken_count,
                                           failed_starts))
    if not options.work:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if broken_count or failed_starts else 0


if __name__ == "__main__":
    sys.exit(main())
