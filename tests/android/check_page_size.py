#!/usr/bin/python3
"""Every LOAD segment of a shared library is aligned to at least 16 KB (check_page_size.py LIBRARY
[READELF]): a phone with 16 KB memory pages (Android 15 and later, on 64-bit devices) cannot load a
library linked for 4 KB pages, and Google Play refuses apps that ship one. Names each segment that
falls short."""
import re
import subprocess
import sys

library = sys.argv[1]
readelf = sys.argv[2] if len(sys.argv) > 2 else "readelf"
out = subprocess.run([readelf, "-lW", library], capture_output=True, text=True, check=True).stdout
loads = [line.split() for line in out.splitlines() if line.strip().startswith("LOAD")]
short = []
for fields in loads:
    align = int(fields[-1], 16)
    if align < 0x4000:
        short.append("LOAD at offset %s aligned at %#x" % (fields[1], align))
for s in short:
    print("%s: %s, below 16 KB" % (library, s))
print("%s: %d LOAD segments, %d below 16 KB" % (library, len(loads), len(short)))
sys.exit(1 if short or not loads else 0)
