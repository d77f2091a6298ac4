#!/usr/bin/python3
"""The Android library exports every native method the host's Java classes declare (by the JNI naming
rule), and JNI_OnLoad, and needs none of the desktop's libraries (SDL, fontconfig, libzip)."""
import os
import re
import subprocess
import sys

library, host_src = sys.argv[1], sys.argv[2]


def jni_escape(text):
    out = []
    for ch in text:
        if ch == "_":
            out.append("_1")
        elif ch == ";":
            out.append("_2")
        elif ch == "[":
            out.append("_3")
        elif ch.isalnum() and ord(ch) < 128:
            out.append(ch)
        elif ch == "/":
            out.append("_")
        else:
            out.append("_0%04x" % ord(ch))
    return "".join(out)


wanted = {"JNI_OnLoad"}
for folder, _, names in os.walk(host_src):
    for name in names:
        if not name.endswith(".java"):
            continue
        path = os.path.join(folder, name)
        source = open(path, encoding="utf-8").read()
        package = re.search(r"^\s*package\s+([\w.]+)\s*;", source, re.M).group(1)
        cls = name[:-len(".java")]
        for method in re.findall(r"\bnative\s+[\w\[\]]+\s+(\w+)\s*\(", source):
            wanted.add("Java_" + jni_escape(package.replace(".", "/") + "/" + cls) + "_" + jni_escape(method))

symbols = subprocess.run(["nm", "-D", "--defined-only", library], capture_output=True, text=True, check=True).stdout
exported = {line.split()[-1] for line in symbols.splitlines() if line.strip()}
missing = sorted(wanted - exported)
jni_extra = sorted(s for s in exported if s.startswith("Java_") and s not in wanted)
needed = subprocess.run(["objdump", "-p", library], capture_output=True, text=True, check=True).stdout
desktop = [line.split()[-1] for line in needed.splitlines()
           if line.strip().startswith("NEEDED") and re.search(r"SDL|fontconfig|libzip", line)]
for s in missing:
    print("not exported: " + s)
for s in jni_extra:
    print("exported but declared by no host class: " + s)
for s in desktop:
    print("needs a desktop library: " + s)
print("%d natives of the host exported; %d missing" % (len(wanted) - len(missing), len(missing)))
sys.exit(1 if missing or jni_extra or desktop else 0)
