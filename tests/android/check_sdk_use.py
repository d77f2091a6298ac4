#!/usr/bin/python3
"""The host (check_sdk_use.py HOST_SRC) uses no member of the SDK stand-ins that the SDK does not have:
those are named standIn... (or StandIn...), the test's side of the device."""
import os
import re
import sys

bad = []
for folder, _, names in os.walk(sys.argv[1]):
    for name in names:
        if name.endswith(".java"):
            path = os.path.join(folder, name)
            for number, line in enumerate(open(path, encoding="utf-8"), 1):
                if re.search(r"standin", line, re.I):
                    bad.append("%s:%d: %s" % (path, number, line.strip()))
for b in bad:
    print("uses a stand-in's own member: " + b)
sys.exit(1 if bad else 0)
