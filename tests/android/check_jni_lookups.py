#!/usr/bin/python3
"""Every class and static method the game's library looks up through JNI (FindClass and
GetStaticMethodID in the engine's Android platform and the game's JNI bridge) exists in the compiled
real host with that exact signature: check_jni_lookups.py REPOSITORY CLASSES_DIR JAVAP. Fails naming
each one missing, and each lookup whose class it cannot tell (so a new lookup is never skipped)."""
import os
import re
import subprocess
import sys

repo, classes, javap = sys.argv[1:4]
sources = []
for folder in ("engine/platform/android", "Classes/bridge/jni", "host/android/jni"):
    for name in sorted(os.listdir(os.path.join(repo, folder))):
        if name.endswith((".cpp", ".h")):
            sources.append(os.path.join(repo, folder, name))
text = {path: open(path, encoding="utf-8").read() for path in sources}

# The class names the library uses, by the constant that holds each.
constants = {}
for body in text.values():
    for name, value in re.findall(r'constexpr\s+char\s+(k\w+)\[\]\s*=\s*"([\w/$]+)"', body):
        if "/" in value and not value.startswith("/"):
            constants[name] = value
# Handles that stand for a class in the calls (members and globals set from the constants above).
handles = {"g_audio": "kAudioPlayersClass", "g_assets": "kPackagedAssetsClass", "g_folders": "kAppFoldersClass",
           "_activity": "kActivity", "_plugins": "kPlugins", "showMessageBox": "kActivity"}

lookups, problems = [], []
call = re.compile(r'"(\w+)",\s*"(\([^"]*\)[^"]*)"')
for path, body in text.items():
    for number, line in enumerate(body.splitlines(), 1):
        if line.strip().startswith("//"):
            continue
        for method, signature in call.findall(line):
            cls = next((constants[c] for c in re.findall(r"\b(k\w+Class|k[A-Z]\w*)\b", line) if c in constants), None)
            if cls is None:
                key = next((h for h in handles if re.search(r"\b" + re.escape(h) + r"\b", line) or h == method), None)
                cls = constants.get(handles[key]) if key else None
            where = "%s:%d" % (os.path.relpath(path, repo), number)
            if cls is None:
                problems.append("%s: cannot tell which class %s%s is looked up in" % (where, method, signature))
            else:
                lookups.append((cls, method, signature, where))

members = {}
for cls in sorted({c for c, _, _, _ in lookups} | set(constants.values())):
    path = os.path.join(classes, cls + ".class")
    if not os.path.isfile(path):
        if cls in {c for c, _, _, _ in lookups}:
            problems.append("class %s is not in the host" % cls)
        continue
    out = subprocess.run([javap, "-s", "-p", path], capture_output=True, text=True, check=True).stdout
    found = set()
    lines = out.splitlines()
    for i, line in enumerate(lines[:-1]):
        m = re.search(r"\s(\w+)\(.*\);$", line)
        d = re.search(r"descriptor: (\S+)", lines[i + 1])
        if m and d:
            found.add((m.group(1), d.group(1), " static " in " " + line.strip() + " "))
    members[cls] = found

for cls, method, signature, where in lookups:
    have = members.get(cls, set())
    if (method, signature, True) in have:
        continue
    other = [s for n, s, st in have if n == method]
    problems.append("%s: %s.%s%s is not a static method of the host%s" % (
        where, cls.replace("/", "."), method, signature, " (it has " + ", ".join(other) + ")" if other else ""))

for p in problems:
    print(p)
print("%d JNI lookups checked against the compiled host; %d problems" % (len(lookups), len(problems)))
sys.exit(1 if problems or not lookups else 0)
