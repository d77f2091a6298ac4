#!/usr/bin/env python3
"""Finishes the browser build's site from its staged files: every file the page loads gets its
content's hash in its name (NAME.0123456789ab.EXT, cached for good by browsers and by the page's
service worker; an update brings new names), each compressible file a gzip copy beside it (NAME.gz,
served with "Content-Encoding: gzip"), and the page's own unhashed files are written around them:
index.html (which names the hashed files), sw.js (which keeps them for playing offline), the web
app's manifest, its icons and favicon.ico, made from the game's art. Files the new index.html no
longer names are removed last, so a site being served while it is rebuilt stays whole.

    finish_site.py --stage DIR --out SITE --art Resources
"""
import argparse
import gzip
import hashlib
import io
import json
import os
import struct
import sys

from PIL import Image

# The page's colours (page.css): its background, and the theme colour the phone paints around it.
BACKGROUND = "#2b1a22"
THEME = "#f7c6d9"
COMPRESSED = (".js", ".wasm", ".data", ".tar", ".html", ".css", ".webmanifest", ".json", ".ico", ".txt")
# Staged files loaded by the page, by the names the page's script knows them by.
HASHED = ["host.js", "page.css", "tovanelle.js", "tovanelle.wasm", "tovanelle.data", "menu.tar", "music.tar", "resources.tar"]
# The picture the icons are made of: the first cake, on the theme colour.
ICON_ART = "princess_birthday_cake.png"


def write(path, data):
    """Writes under a temporary name and renames into place: a reader sees the old file or the new."""
    temp = path + ".partial"
    with open(temp, "wb") as f:
        f.write(data)
    os.replace(temp, path)


def gz(data):
    out = io.BytesIO()
    with gzip.GzipFile(fileobj=out, mode="wb", compresslevel=9, mtime=0, filename="") as f:
        f.write(data)
    return out.getvalue()


def put(site, name, data, written):
    write(os.path.join(site, name), data)
    written.add(name)
    if name.endswith(COMPRESSED):
        packed = gz(data)
        if len(packed) < len(data):
            write(os.path.join(site, name + ".gz"), packed)
            written.add(name + ".gz")


def hashed_name(name, data):
    stem, ext = os.path.splitext(name)
    return "%s.%s%s" % (stem, hashlib.sha256(data).hexdigest()[:12], ext)


def png(image):
    out = io.BytesIO()
    image.save(out, "PNG", optimize=True)
    return out.getvalue()


def icon(art, size):
    """The cake centred on the theme colour, inside the safe circle of a maskable icon."""
    back = Image.new("RGBA", (size, size), THEME)
    cake = Image.open(art).convert("RGBA")
    inner = int(size * 0.72)
    scale = min(inner / cake.width, inner / cake.height)
    cake = cake.resize((max(1, round(cake.width * scale)), max(1, round(cake.height * scale))), Image.LANCZOS)
    back.alpha_composite(cake, ((size - cake.width) // 2, (size - cake.height) // 2))
    return back


def ico(images):
    """A .ico holding PNG pictures (every browser reads those)."""
    pngs = [png(i) for i in images]
    head = struct.pack("<HHH", 0, 1, len(pngs))
    offset = 6 + 16 * len(pngs)
    entries = b""
    for image, data in zip(images, pngs):
        w = image.width if image.width < 256 else 0
        entries += struct.pack("<BBBBHHII", w, w, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return head + entries + b"".join(pngs)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--stage", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--art", required=True, help="the game's Resources folder (the icons' picture)")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    written = set()

    names, sizes = {}, {}
    for name in HASHED:
        path = os.path.join(args.stage, name)
        if not os.path.isfile(path):
            sys.exit("finish_site: %s is missing" % path)
        with open(path, "rb") as f:
            data = f.read()
        names[name] = hashed_name(name, data)
        sizes[names[name]] = len(data)
        put(args.out, names[name], data, written)

    art = os.path.join(args.art, ICON_ART)
    icons = {}
    for size in (192, 512):
        icons[size] = "icon-%d.png" % size
        put(args.out, icons[size], png(icon(art, size)), written)
    put(args.out, "favicon.ico", ico([icon(art, 16), icon(art, 32), icon(art, 48)]), written)
    manifest = {
        "name": "Tovanelle", "short_name": "Tovanelle", "description": "Bake, dress and decorate birthday cakes.",
        "start_url": "./", "scope": "./", "display": "fullscreen", "orientation": "portrait",
        "background_color": BACKGROUND, "theme_color": THEME,
        "icons": [{"src": icons[s], "sizes": "%dx%d" % (s, s), "type": "image/png", "purpose": "any maskable"}
                  for s in (192, 512)],
    }
    put(args.out, "manifest.webmanifest", (json.dumps(manifest, indent=1) + "\n").encode(), written)

    with open(os.path.join(args.stage, "index.html"), encoding="utf-8") as f:
        page = f.read()
    files = {"menu": names["menu.tar"], "music": names["music.tar"], "resources": names["resources.tar"], "wasm": names["tovanelle.wasm"],
             "data": names["tovanelle.data"], "game": names["tovanelle.js"], "sizes": sizes}
    page = page.replace("page.css", names["page.css"]).replace("host.js", names["host.js"])
    page = page.replace("/*FILES*/{}", json.dumps(files, sort_keys=True))
    if names["host.js"] not in page or json.dumps(files, sort_keys=True) not in page:
        sys.exit("finish_site: index.html does not name the page's files")

    # The service worker keeps every file of this version; its own text changes with them.
    kept = ["./", "index.html", "manifest.webmanifest", "favicon.ico"] + [icons[s] for s in (192, 512)] + \
           [names[n] for n in HASHED]
    with open(os.path.join(args.stage, "sw.js"), encoding="utf-8") as f:
        worker = f.read()
    version = hashlib.sha256(("\n".join(kept) + page).encode()).hexdigest()[:12]
    worker = worker.replace('"/*VERSION*/"', json.dumps(version)).replace("/*FILES*/[]", json.dumps(kept))
    put(args.out, "sw.js", worker.encode(), written)
    put(args.out, "index.html", page.encode(), written)

    for name in os.listdir(args.out):
        path = os.path.join(args.out, name)
        if name not in written and os.path.isfile(path):
            os.remove(path)
    print("finish_site: %d files in %s (version %s)" % (len(written), args.out, version))


if __name__ == "__main__":
    main()
