#!/usr/bin/env python3
"""Plants each fault of a list into a scratch copy of the tree, one at a time, builds, runs the suites the
fault names and says whether a test caught it. See scripts/plant-faults.sh for how to run it.

The list (tests/faults/faults.txt) holds one block per fault:

    [short-name]
    file: path/of/the/file/to/change
    sed:  an extended sed expression that plants the fault (several sed: lines apply in order)
    run:  the CTest arguments that select the suites to run, e.g. -L kitchen, or -R 'Kitchen|Oven'
    what: what a player or a user would notice
    expect: caught (the default) or survives (a fault no test is meant to catch, with the reason)

A fault whose sed changes nothing is "stale" (the code it aims at moved: mend the line) and one that does
not build is "no build"; neither counts in the survival rate.
"""
import argparse
import filecmp
import os
import re
import shlex
import shutil
import subprocess
import sys
import time
import xml.etree.ElementTree as ET


class Fault:
    def __init__(self, name, line):
        self.name = name
        self.line = line
        self.file = None
        self.seds = []
        self.run = None
        self.what = ""
        self.expect = "caught"


def read_list(path):
    faults, fault = [], None
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            m = re.fullmatch(r"\[([A-Za-z0-9_.-]+)\]\s*", line)
            if m:
                fault = Fault(m.group(1), number)
                faults.append(fault)
                continue
            m = re.fullmatch(r"(\w+):\s*(.*)", line)
            if not m or fault is None:
                sys.exit(f"{path}:{number}: expected '[name]' or 'key: value', got: {line}")
            key, value = m.group(1), m.group(2)
            if key == "file":
                fault.file = value
            elif key == "sed":
                fault.seds.append(value)
            elif key == "run":
                fault.run = value
            elif key == "what":
                fault.what = value
            elif key == "expect":
                fault.expect = value
            else:
                sys.exit(f"{path}:{number}: unknown key '{key}'")
    names = set()
    for fault in faults:
        if not fault.file or not fault.seds or not fault.run:
            sys.exit(f"{path}:{fault.line}: fault '{fault.name}' needs file:, sed: and run:")
        if fault.name in names:
            sys.exit(f"{path}:{fault.line}: fault '{fault.name}' is listed twice")
        names.add(fault.name)
    return faults


def tracked_files(root):
    out = subprocess.run(["git", "-C", root, "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                         check=True, capture_output=True).stdout
    return [p for p in out.decode().split("\0") if p and os.path.isfile(os.path.join(root, p))]


def sync_tree(root, scratch):
    """Copies the working tree (committed or not) into the scratch folder. A file whose bytes are the
    same is left alone, so the scratch build stays incremental; one that differs is copied and made
    newer than anything built from it (the working tree's own time may be older than the scratch
    build's objects, which would then be kept)."""
    os.makedirs(scratch, exist_ok=True)
    files = tracked_files(root)
    # Files gone from the working tree go from the copy too (a folder's files are globbed by the build).
    keep = set(files)
    for folder, dirs, names in os.walk(scratch):
        for name in names:
            rel = os.path.relpath(os.path.join(folder, name), scratch)
            if rel not in keep:
                os.remove(os.path.join(folder, name))
    for rel in files:
        src, dst = os.path.join(root, rel), os.path.join(scratch, rel)
        if os.path.islink(src):
            if os.path.lexists(dst):
                os.remove(dst)
            os.makedirs(os.path.dirname(dst), exist_ok=True)
            os.symlink(os.readlink(src), dst)
            continue
        if os.path.lexists(dst) and not os.path.islink(dst):
            if filecmp.cmp(src, dst, shallow=False):
                continue
        else:
            if os.path.lexists(dst):
                os.remove(dst)
            os.makedirs(os.path.dirname(dst), exist_ok=True)
        shutil.copyfile(src, dst)
        shutil.copymode(src, dst)
        os.utime(dst)


def restore(path, text):
    """Puts the file back as it was before the fault, newer than its objects, so it is rebuilt (the
    working tree may have moved on meanwhile: the scratch copy stays as the run began)."""
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    os.utime(path)


def run(cmd, log, cwd=None, env=None):
    with open(log, "a", encoding="utf-8") as out:
        out.write("$ " + " ".join(shlex.quote(c) for c in cmd) + "\n")
        out.flush()
        return subprocess.run(cmd, cwd=cwd, env=env, stdout=out, stderr=subprocess.STDOUT).returncode


def failed_tests(junit):
    try:
        tree = ET.parse(junit)
    except (OSError, ET.ParseError):
        return []
    names = []
    for case in tree.iter("testcase"):
        if case.get("status") == "fail" or case.find("failure") is not None:
            names.append(case.get("name", "").split("  #")[0])
    return names


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(here)
    parser = argparse.ArgumentParser(description="Plants each listed fault in a scratch copy and runs its suites.")
    parser.add_argument("names", nargs="*", help="only these faults (default: all)")
    parser.add_argument("--list", default=os.path.join(root, "tests/faults/faults.txt"))
    parser.add_argument("--dir", default=os.environ.get("FAULTS_DIR", os.path.join(root, "build-faults")),
                        help="scratch folder: the copied tree in src/, its build in build/ (kept between runs)")
    parser.add_argument("--jobs", default=os.environ.get("JOBS", "4"))
    parser.add_argument("--no-baseline", action="store_true", help="skip the run of every suite without a fault")
    parser.add_argument("--dry", action="store_true", help="only check that every sed still applies")
    parser.add_argument("--skip", metavar="REGEX", help="leave out the faults whose names match, e.g. '^(web|android)-'")
    args = parser.parse_args()

    faults = read_list(args.list)
    if args.names:
        unknown = set(args.names) - {f.name for f in faults}
        if unknown:
            sys.exit("unknown faults: " + ", ".join(sorted(unknown)))
        faults = [f for f in faults if f.name in args.names]
    if args.skip:
        faults = [f for f in faults if not re.search(args.skip, f.name)]

    started = time.time()
    scratch = os.path.join(os.path.abspath(args.dir), "src")
    build = os.path.join(os.path.abspath(args.dir), "build")
    logs = os.path.join(os.path.abspath(args.dir), "logs")
    os.makedirs(logs, exist_ok=True)
    print(f"plant-faults: {len(faults)} faults from {os.path.relpath(args.list, root)}; scratch copy in {args.dir}")
    if args.dry:
        # Only whether each sed still changes its file: read the working tree, leave the scratch copy alone.
        scratch = root
    else:
        # One run at a time per scratch copy: a second one would put planted files back under the first.
        import fcntl
        lock = open(os.path.join(logs, ".lock"), "w")
        try:
            fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except OSError:
            sys.exit(f"plant-faults: another run is using {args.dir}; wait for it or give --dir")
        sync_tree(root, scratch)

    env = dict(os.environ)
    env.setdefault("CCACHE_BASEDIR", scratch)
    env["CCACHE_BASEDIR"] = scratch
    build_log = os.path.join(logs, "build.log")
    open(build_log, "w").close()
    if not args.dry:
        configure = ["cmake", "-S", scratch, "-B", build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
                     "-DTOVANELLE_DEBUG_INFO=lines"]
        if run(configure, build_log, env=env) != 0 or run(["cmake", "--build", build, "-j" + args.jobs],
                                                            build_log, env=env) != 0:
            sys.exit(f"plant-faults: the tree does not build without a fault (see {build_log})")

    def ctest(selection, junit, log):
        cmd = ["ctest", "--test-dir", build, "-j" + args.jobs, "--timeout", "600", "--output-junit", junit]
        cmd += shlex.split(selection)
        return run(cmd, log, env=env)

    if not args.dry and not args.no_baseline:
        selections = sorted({f.run for f in faults})
        print(f"baseline: {len(selections)} selections without a fault ...", flush=True)
        for selection in selections:
            log = os.path.join(logs, "baseline.log")
            junit = os.path.join(logs, "baseline.xml")
            if ctest(selection, junit, log) != 0:
                print(f"  fails without a fault: {selection}: {', '.join(failed_tests(junit)) or 'see ' + log}")
                sys.exit("plant-faults: mend the failing suites first; every fault would count as caught")

    results = {"caught": [], "survived": [], "stale": [], "no build": []}
    for fault in faults:
        t0 = time.time()
        target = os.path.join(scratch, fault.file)
        if not os.path.isfile(target):
            results["stale"].append(fault)
            print(f"stale     {fault.name}: no file {fault.file}", flush=True)
            continue
        with open(target, encoding="utf-8") as f:
            before = f.read()
        planted = before
        for expr in fault.seds:
            planted = subprocess.run(["sed", "-E", expr], input=planted, capture_output=True, text=True,
                                     check=True).stdout
        if planted == before:
            results["stale"].append(fault)
            print(f"stale     {fault.name}: the sed changes nothing in {fault.file}", flush=True)
            continue
        if args.dry:
            print(f"applies   {fault.name}", flush=True)
            continue
        log = os.path.join(logs, fault.name + ".log")
        open(log, "w").close()
        try:
            with open(target, "w", encoding="utf-8") as f:
                f.write(planted)
            if run(["cmake", "--build", build, "-j" + args.jobs], log, env=env) != 0:
                verdict, by = "no build", []
            else:
                junit = os.path.join(logs, fault.name + ".xml")
                status = ctest(fault.run, junit, log)
                by = failed_tests(junit)
                verdict = "caught" if status != 0 else "survived"
        finally:
            restore(target, before)
        results[verdict].append(fault)
        took = time.time() - t0
        note = ""
        if verdict == "caught":
            note = " by " + ", ".join(by[:3]) + (" ..." if len(by) > 3 else "")
        elif verdict == "survived":
            note = (" (expected)" if fault.expect == "survives" else "") + ": " + fault.what
        print(f"{verdict:<9} {fault.name} [{took:.0f} s]{note}", flush=True)

    if not args.dry:
        # Leave the scratch build as the tree is, for the next run.
        run(["cmake", "--build", build, "-j" + args.jobs], build_log, env=env)
    planted = len(results["caught"]) + len(results["survived"])
    unexpected = [f for f in results["survived"] if f.expect != "survives"]
    wrong = [f for f in results["caught"] if f.expect == "survives"]
    minutes, seconds = divmod(int(time.time() - started), 60)
    print()
    if args.dry:
        print(f"plant-faults: {len(faults) - len(results['stale'])} of {len(faults)} faults apply")
        return 1 if results["stale"] else 0
    rate = 100.0 * len(results["survived"]) / planted if planted else 0.0
    print(f"plant-faults: {planted} planted, {len(results['caught'])} caught, {len(results['survived'])} "
          f"survived: survival rate {rate:.1f}% ({len(unexpected)} not expected to survive); "
          f"{len(results['stale'])} stale, {len(results['no build'])} did not build; {minutes} min {seconds:02d} s")
    for fault in unexpected:
        print(f"  survived: {fault.name} ({fault.file}): {fault.what}")
    for fault in wrong:
        print(f"  caught, though listed as surviving: {fault.name}")
    for fault in results["stale"] + results["no build"]:
        print(f"  mend the list: {fault.name}")
    return 1 if unexpected or results["stale"] or results["no build"] else 0


if __name__ == "__main__":
    sys.exit(main())
