#!/usr/bin/python3
"""Makes the app's R class from its res/ folder, as the Android build's resource compiler does (ids
for every string, drawable and xml resource), and a table of the strings' values for the SDK
stand-ins' Resources: make_r.py RES_DIR PACKAGE OUT_JAVA_DIR OUT_TABLE. A resource the host names
that res/ does not have then fails the host's compile, as it would on a device build."""
import os
import sys
import xml.etree.ElementTree as ET

res, package, out_java, out_table = sys.argv[1:5]
kinds = {"string": {}, "drawable": {}, "xml": {}, "mipmap": {}}
type_ids = {"drawable": 0x02, "mipmap": 0x03, "xml": 0x04, "string": 0x05}
for folder in sorted(os.listdir(res)):
    kind = folder.split("-")[0]
    path = os.path.join(res, folder)
    if kind == "values":
        for name in sorted(os.listdir(path)):
            for item in ET.parse(os.path.join(path, name)).getroot():
                if item.tag == "string":
                    kinds["string"][item.get("name")] = "".join(item.itertext())
    elif kind in kinds:
        for name in sorted(os.listdir(path)):
            kinds[kind].setdefault(os.path.splitext(name)[0], "res/%s/%s" % (folder, name))

lines = ["package %s;" % package, "", "public final class R {"]
table = []
for kind in sorted(kinds):
    lines.append("    public static final class %s {" % kind)
    for index, name in enumerate(sorted(kinds[kind])):
        rid = 0x7F000000 | (type_ids[kind] << 16) | index
        lines.append("        public static final int %s = 0x%08x;" % (name, rid))
        table.append("%08x=%s" % (rid, kinds[kind][name].replace("\\", "\\\\").replace("\n", "\\n")))
    lines.append("    }")
lines.append("}")
os.makedirs(os.path.join(out_java, *package.split(".")), exist_ok=True)
with open(os.path.join(out_java, *package.split("."), "R.java"), "w", encoding="utf-8") as f:
    f.write("\n".join(lines) + "\n")
with open(out_table, "w", encoding="utf-8") as f:
    f.write("\n".join(table) + "\n")
