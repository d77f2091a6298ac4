#!/usr/bin/env python3
"""Packs the game's resources into the browser's bundle: one uncompressed ustar file, entries in name
order with fixed owners and times, so the same files always give the same bytes. Whatever the
desktop's archive holds goes in, less the files the page ships on their own (--exclude)."""
import argparse
import io
import os
import sys
import tarfile


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--dir", required=True, help="the Resources folder")
    parser.add_argument("--out", required=True, help="the bundle to write")
    parser.add_argument("--exclude", action="append", default=[], help="a file name to leave out")
    parser.add_argument("--only", help="a list of names (one a line, # for comments): these files alone")
    parser.add_argument("--except", dest="except_", action="append", default=[],
                        help="a list of names as for --only: all but these (may be given again)")
    args = parser.parse_args()

    def listed(path):
        with open(path, encoding="utf-8") as f:
            return {line.strip() for line in f if line.strip() and not line.lstrip().startswith("#")}

    only = listed(args.only) if args.only else None
    for path in args.except_:
        args.exclude += sorted(listed(path))

    names = []
    for folder, dirs, files in os.walk(args.dir):
        dirs.sort()
        for name in files:
            rel = os.path.relpath(os.path.join(folder, name), args.dir).replace(os.sep, "/")
            if rel not in args.exclude and not name.startswith(".") and (only is None or rel in only):
                names.append(rel)
    names.sort()
    if only is not None and set(names) != only:
        sys.exit("pack_bundle: not in %s: %s" % (args.dir, ", ".join(sorted(only - set(names)))))
    if not names:
        sys.exit("pack_bundle: no files in %s" % args.dir)

    temp = args.out + ".partial"
    with open(temp, "wb") as out:
        with tarfile.open(fileobj=out, mode="w", format=tarfile.USTAR_FORMAT) as tar:
            for rel in names:
                with open(os.path.join(args.dir, rel), "rb") as f:
                    data = f.read()
                info = tarfile.TarInfo(rel)
                info.size = len(data)
                info.mtime = 0
                info.mode = 0o644
                info.uid = info.gid = 0
                info.uname = info.gname = ""
                tar.addfile(info, io.BytesIO(data))
    os.replace(temp, args.out)
    print("pack_bundle: %d files in %s (%d bytes)" % (len(names), args.out, os.path.getsize(args.out)))


if __name__ == "__main__":
    main()
