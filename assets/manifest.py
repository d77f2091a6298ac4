"""The files each scene asks for, from assets/manifest.json and the cakes of assets/cakes.json: for the
art generator, the asset checks and the build (which writes the game's scene lists from it).

A scene's "per_cake" is a list of the cake description's fields ("mould.baked", "creamTable.cream"):
each cake of cakes.json adds the files its fields name (a series item by item, see catalogue.files),
so a new cake is one entry in cakes.json and needs no line here. "cake_voices" puts each cake's
spoken name (its selection's voice, voiceText and voiceSeconds) among the scene's voices.

    load(path=None) -> the manifest
    expand(entry) -> [names]                 a %d pattern over its ranges
    scene_files(manifest, scene, cakes) -> {key: [names]}    by kind: images, particles, ..., per_cake
    images(manifest, scene, cakes) -> [names]                every image a scene's list names, in order
    files(manifest=None, cakes=None) -> {names}              every file the game asks for
    voices(manifest=None, cakes=None) -> [{"file", "text", "max_seconds"}]
"""
import json
import os

import catalogue

HERE = os.path.dirname(os.path.abspath(__file__))
PATH = os.path.join(HERE, "manifest.json")


class ManifestError(Exception):
    pass


def load(path=None):
    with open(path or PATH, encoding="utf-8") as f:
        return json.load(f)


def expand(entry):
    name, ranges = entry["name"], entry["ranges"]
    if name.count("%d") == 1:
        out = []
        for a, b in ranges:
            out += [name % i for i in range(a, b + 1)]
        return out
    a0, b0 = ranges[0]
    a1, b1 = ranges[1]
    return [name % (i, j) for i in range(a0, b0 + 1) for j in range(a1, b1 + 1)]


def per_cake(body, cakes, scene="?"):
    """The files a scene's per-cake fields name, cake by cake: {number: [names]} in the cakes' order."""
    fields = body.get("per_cake", [])
    if not isinstance(fields, list):
        raise ManifestError("%s: per_cake is a list of the cake description's fields" % scene)
    out = {}
    for cake in cakes:
        named = catalogue.files(cake)
        names = []
        for field in fields:
            if field not in catalogue.FILE_FIELDS:
                raise ManifestError("%s: per_cake names %r, which is not a file field of a cake" % (scene, field))
            names += named.get(field, [])  # a field the cake leaves out (no photos) names nothing
        out[cake["number"]] = names
    return out


ITEMS = ("cream", "pattern", "sticker", "doll", "photo")
SWITCHES = ("music", "effects")


def _pattern(body, scene, name):
    for p in body.get("patterns", []):
        if p["name"] == name:
            return expand(p)
    raise ManifestError("%s: images name the pattern %r, which is not among its patterns" % (scene, name))


def _cake_field(body, scene, field):
    if field not in body.get("per_cake", []):
        raise ManifestError("%s: images name the cake field %r, which is not in its per_cake" % (scene, field))


def images(m, scene, cakes, leave_out=None):
    """Every image the scene's list names, in its order (the game prepares the ones it shows when the
    scene builds, and of the cake's fields and the switches only the chosen: Classes/toolkit/ScenePictures)."""
    body = m["scenes"][scene]
    out = []
    for item in body.get("images", []):
        if isinstance(item, str):
            if item != leave_out:
                out.append(item)
        elif not isinstance(item, dict):
            raise ManifestError("%s: an image is a name or an object, not %r" % (scene, item))
        elif "later" in item:
            out += item["later"]
        elif "one_of" in item:
            if item.get("by") not in SWITCHES or len(item["one_of"]) != 2:
                raise ManifestError("%s: one_of takes two names and 'by' one of %s" % (scene, ", ".join(SWITCHES)))
            out += item["one_of"]
        elif "scene" in item:
            if item["scene"] not in m["scenes"] or item["scene"] == scene:
                raise ManifestError("%s: images name the scene %r" % (scene, item["scene"]))
            out += images(m, item["scene"], cakes, item.get("leave_out"))
        elif "pattern" in item:
            if item.get("item", "cream") not in ITEMS:
                raise ManifestError("%s: 'item' is one of %s" % (scene, ", ".join(ITEMS)))
            out += _pattern(body, scene, item["pattern"])
        elif "cake" in item or "each_cake" in item:
            field = item.get("cake") or item.get("each_cake")
            _cake_field(body, scene, field)
            if item.get("item", "cream") not in ITEMS:
                raise ManifestError("%s: 'item' is one of %s" % (scene, ", ".join(ITEMS)))
            for cake in cakes:
                out += catalogue.files(cake).get(field, [])
        else:
            raise ManifestError("%s: an image object %r says neither later, one_of, scene, pattern nor cake" % (scene, item))
    return out


def scene_files(m, scene, cakes):
    body = m["scenes"][scene]
    out = {}
    for key in ("particles", "music", "sounds"):
        out[key] = list(body.get(key, []))
    out["images"] = images(m, scene, cakes)
    out["voices"] = [v["file"] for v in scene_voices(m, scene, cakes)]
    out["patterns"] = [n for p in body.get("patterns", []) for n in expand(p)]
    out["skeletons"] = [n for s in body.get("skeletons", []) for n in (s["json"], s["atlas"])]
    out["per_cake"] = [n for names in per_cake(body, cakes, scene).values() for n in names]
    return out


def scene_voices(m, scene, cakes):
    body = m["scenes"][scene]
    out = list(body.get("voices", []))
    if body.get("cake_voices"):
        for cake in cakes:
            s = cake["selection"]
            out.append({"file": s["voice"], "text": s.get("voiceText", ""), "max_seconds": s["voiceSeconds"]})
    return out


def files(m=None, cakes=None):
    m = m if m is not None else load()
    cakes = cakes if cakes is not None else catalogue.load()
    out = set()
    for scene in m["scenes"]:
        for names in scene_files(m, scene, cakes).values():
            out.update(names)
    out.update(m["particle_textures"])
    out.update(m["skeleton_pages"])
    return out


def voices(m=None, cakes=None):
    m = m if m is not None else load()
    cakes = cakes if cakes is not None else catalogue.load()
    return [v for scene in m["scenes"] for v in scene_voices(m, scene, cakes)]
