"""The cakes as the game knows them, from assets/cakes.json: for the art generator, the asset checks
and the tests' scripts (the game reads the same file, compiled in: Classes/cakes/Cakes.cpp).

    load(path=None) -> [cake, ...]     the cakes in their order; CakeError names the cake and field
    path() -> the description read: $TOVANELLE_CAKES/cakes.json when that folder is set (a test's
              description with a cake more, its art beside it), else assets/cakes.json
    numbers(cakes) -> [1, 2, 3, ...]
    files(cake) -> {field: [names]}    every data file a cake's scenes ask for, by the field naming it
"""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
PATH = os.path.join(HERE, "cakes.json")
# A folder holding a cakes.json of its own and the art of the cakes it adds: the game, the checks and
# the tests read that description in place of the shipped one (see docs/assets.md).
OVERRIDE = "TOVANELLE_CAKES"


def path():
    folder = os.environ.get(OVERRIDE)
    return os.path.join(folder, "cakes.json") if folder else PATH

# How many items of each numbered series the scenes offer (the creams and the sticker table's
# strips have ten thumbnails; the patterns as many as the cake says).
CREAMS = 10
STICKER_ITEMS = 10

# The fields that name a file, by table; a series has one %d.
NAMED = {
    "selection": ["image", "nameButton", "voice"],
    "mould": ["mould", "paste", "front", "baked", "flame"],
    "creamTable": ["shape", "patternButton", "outline"],
}
SERIES = {"creamTable": ["cream", "pattern", "patternThumb"]}
# Every key files() may give: what a scene's "per_cake" list in the manifest may name.
FILE_FIELDS = (["%s.%s" % (t, k) for t, keys in NAMED.items() for k in keys] +
               ["%s.%s" % (t, k) for t, keys in SERIES.items() for k in keys] +
               ["creamTable.patternThumbCream"] +
               ["stickerTable.%s.%s" % (o, k) for o in ("dolls", "photos") for k in ("picture", "thumb")])


class CakeError(Exception):
    pass


def _field(cake, who, table, key):
    body = cake.get(table) if table else cake
    if not isinstance(body, dict):
        raise CakeError("%s: %s is missing" % (who, table))
    if key not in body:
        raise CakeError("%s: %s%s is missing" % (who, table + "." if table else "", key))
    return body[key]


def load(file=None):
    with open(file or path(), encoding="utf-8") as f:
        doc = json.load(f)
    cakes = doc.get("cakes")
    if not isinstance(cakes, list) or not cakes:
        raise CakeError("the cake description has no list \"cakes\"")
    seen = set()
    for i, cake in enumerate(cakes):
        n = cake.get("number") if isinstance(cake, dict) else None
        who = "cake %d" % n if isinstance(n, int) else "the cake at place %d" % (i + 1)
        if not isinstance(n, int) or n < 1:
            raise CakeError("%s: number is missing or not at least 1" % who)
        if n in seen:
            raise CakeError("%s: number %d is used by two cakes" % (who, n))
        seen.add(n)
        for table, keys in NAMED.items():
            for key in keys:
                if not isinstance(_field(cake, who, table, key), str) or not _field(cake, who, table, key):
                    raise CakeError("%s: %s.%s is not a file name" % (who, table, key))
        for table, keys in SERIES.items():
            for key in keys:
                v = _field(cake, who, table, key)
                if not isinstance(v, str) or v.count("%d") != 1:
                    raise CakeError("%s: %s.%s needs one %%d" % (who, table, key))
        if not isinstance(_field(cake, who, "selection", "voiceText"), str) or not cake["selection"]["voiceText"]:
            raise CakeError("%s: selection.voiceText is not the words of its voice" % who)
        if not isinstance(_field(cake, who, "creamTable", "patternCount"), int):
            raise CakeError("%s: creamTable.patternCount is not a whole number" % who)
    return cakes


def numbers(cakes):
    return [c["number"] for c in cakes]


def _series(pattern, count):
    return [pattern % n for n in range(1, count + 1)] if pattern else []


def files(cake):
    """Every data file the cake's scenes ask for, keyed by the field that names it."""
    out = {}
    for table, keys in NAMED.items():
        for key in keys:
            out["%s.%s" % (table, key)] = [cake[table][key]]
    t = cake["creamTable"]
    out["creamTable.cream"] = _series(t["cream"], CREAMS)
    out["creamTable.pattern"] = _series(t["pattern"], t["patternCount"])
    out["creamTable.patternThumb"] = _series(t["patternThumb"], t["patternCount"])
    if t.get("patternThumbCream"):
        out["creamTable.patternThumbCream"] = _series(t["patternThumbCream"], CREAMS)
    for offer in ("dolls", "photos"):
        o = cake.get("stickerTable", {}).get(offer) or {}
        for key in ("picture", "thumb"):
            if o.get(key):
                out["stickerTable.%s.%s" % (offer, key)] = _series(o[key], STICKER_ITEMS)
    return out
