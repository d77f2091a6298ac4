#!/usr/bin/python3
"""Every cake of assets/cakes.json reads and has its art: each file a cake's fields name is in
Resources/. A missing file fails naming the cake, the field and the file.

    check_cakes.py RESOURCES [CAKES_JSON]
    check_cakes.py --self-test     (a missing file and a duplicate number are caught)"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "assets"))
import catalogue  # noqa: E402


def check(res, path=None):
    try:
        cakes = catalogue.load(path)
    except (catalogue.CakeError, ValueError) as e:
        return ["the cake description: %s" % e]
    problems = []
    for cake in cakes:
        for field, names in sorted(catalogue.files(cake).items()):
            for n in names:
                if not os.path.isfile(os.path.join(res, n)):
                    problems.append("cake %d: %s names %s, which is not in Resources/" % (cake["number"], field, n))
    return problems


def self_test():
    failures = []
    cakes = json.load(open(catalogue.path()))
    with tempfile.TemporaryDirectory() as td:
        res = os.path.join(td, "res")
        os.makedirs(res)
        for c in catalogue.load():
            for names in catalogue.files(c).values():
                for n in names:
                    open(os.path.join(res, n), "w").close()
        path = os.path.join(td, "cakes.json")

        def run(doc):
            json.dump(doc, open(path, "w"))
            r = subprocess.run([sys.executable, __file__, res, path], capture_output=True, text=True)
            return r.returncode, r.stdout

        code, out = run(cakes)
        if code != 0:
            failures.append("the shipped description on its own art fails: " + out)
        os.remove(os.path.join(res, "s_2_p_10.png"))
        code, out = run(cakes)
        if code != 1 or "cake 2: creamTable.pattern names s_2_p_10.png" not in out:
            failures.append("a missing pattern is not caught: " + out)
        open(os.path.join(res, "s_2_p_10.png"), "w").close()
        twice = json.loads(json.dumps(cakes))
        twice["cakes"][2]["number"] = 2
        code, out = run(twice)
        if code != 1 or "cake 2: number 2 is used by two cakes" not in out:
            failures.append("a duplicate number is not caught: " + out)
        gone = json.loads(json.dumps(cakes))
        del gone["cakes"][0]["mould"]["flame"]
        code, out = run(gone)
        if code != 1 or "cake 1: mould.flame is missing" not in out:
            failures.append("a missing field is not caught: " + out)
    for f in failures:
        print("FAIL:", f)
    print("cake checks: %d problems" % len(failures))
    return 1 if failures else 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    problems = check(sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else None)
    for p in problems:
        print("FAIL:", p)
    print("cakes: %d problems" % len(problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
