#!/usr/bin/python3
"""The Android package is one the store takes for an app for children (check_store_package.py
HOST_DIR): compileSdk and targetSdk 36; an Android Gradle Plugin that builds for API 36 (8.9.1 or
later) pinned, with a Gradle wrapper whose distribution is pinned and checked; an NDK that links
for 16 KB pages (r28 or later); the manifest takes the advertising id's permissions out of the merged
manifest and turns its collection off; an adaptive launcher icon with every layer at every density."""
import os
import re
import sys
import xml.etree.ElementTree as ET

host = sys.argv[1]
problems = []


def read(*parts):
    with open(os.path.join(host, *parts), encoding="utf-8") as f:
        return f.read()


def version(text):
    return tuple(int(x) for x in text.split("."))


app = read("app", "build.gradle")
for key in ("compileSdk", "targetSdk"):
    m = re.search(r"^\s*%s\s+(\d+)" % key, app, re.M)
    if not m or int(m.group(1)) < 36:
        problems.append("app/build.gradle: %s must be 36 or later (found %s)" % (key, m.group(1) if m else "none"))
m = re.search(r"ndkVersion\s+'(\d+)\.", app)
if not m or int(m.group(1)) < 28:
    problems.append("app/build.gradle: an NDK of r28 or later links for 16 KB pages (found %s)" % (m.group(1) if m else "none"))
m = re.search(r"id 'com\.android\.application' version '([\d.]+)'", read("build.gradle"))
if not m or version(m.group(1)) < (8, 9, 1):
    problems.append("build.gradle: the Android Gradle Plugin must be 8.9.1 or later for API 36 (found %s)" % (m.group(1) if m else "none"))
wrapper = read("gradle", "wrapper", "gradle-wrapper.properties")
m = re.search(r"gradle-([\d.]+)-bin\.zip", wrapper)
if not m or version(m.group(1)) < (8, 11, 1):
    problems.append("gradle-wrapper.properties: Gradle 8.11.1 or later (found %s)" % (m.group(1) if m else "none"))
if not re.search(r"^distributionSha256Sum=[0-9a-f]{64}$", wrapper, re.M):
    problems.append("gradle-wrapper.properties: the distribution's SHA-256 is not pinned")
if "max-page-size=16384" not in read("jni", "sources.cmake"):
    problems.append("jni/sources.cmake: the library is not linked for 16 KB pages")

A = "{http://schemas.android.com/apk/res/android}"
T = "{http://schemas.android.com/tools}"
manifest = ET.parse(os.path.join(host, "AndroidManifest.xml")).getroot()
removed = {p.get(A + "name") for p in manifest.findall("uses-permission") if p.get(T + "node") == "remove"}
for permission in ("com.google.android.gms.permission.AD_ID", "android.permission.ACCESS_ADSERVICES_AD_ID",
                   "android.permission.ACCESS_ADSERVICES_ATTRIBUTION"):
    if permission not in removed:
        problems.append("AndroidManifest.xml: %s is not removed from the merged manifest" % permission)
granted = {p.get(A + "name") for p in manifest.findall("uses-permission") if p.get(T + "node") != "remove"}
if any("AD_ID" in p or "ADSERVICES" in p for p in granted):
    problems.append("AndroidManifest.xml: an advertising permission is asked for")
application = manifest.find("application")
meta = {m.get(A + "name"): m.get(A + "value") for m in application.findall("meta-data")}
for key in ("google_analytics_adid_collection_enabled", "google_analytics_ssaid_collection_enabled",
            "google_analytics_default_allow_ad_personalization_signals"):
    if meta.get(key) != "false":
        problems.append("AndroidManifest.xml: %s is not false" % key)
icon = application.get(A + "icon")
if icon != "@mipmap/ic_launcher":
    problems.append("AndroidManifest.xml: the launcher icon is %s" % icon)
adaptive = os.path.join(host, "res", "mipmap-anydpi-v26", "ic_launcher.xml")
if not os.path.isfile(adaptive):
    problems.append("res/mipmap-anydpi-v26/ic_launcher.xml is missing")
else:
    layers = ET.parse(adaptive).getroot()
    for layer in ("background", "foreground", "monochrome"):
        node = layers.find(layer)
        if node is None:
            problems.append("the adaptive icon has no %s layer" % layer)
            continue
        name = node.get(A + "drawable").split("/")[-1]
        for density, size in (("mdpi", 108), ("hdpi", 162), ("xhdpi", 216), ("xxhdpi", 324), ("xxxhdpi", 432)):
            path = os.path.join(host, "res", "mipmap-" + density, name + ".png")
            if not os.path.isfile(path):
                problems.append("res/mipmap-%s/%s.png is missing" % (density, name))
                continue
            with open(path, "rb") as f:
                head = f.read(24)
            w, h = int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")
            if (w, h) != (size, size):
                problems.append("res/mipmap-%s/%s.png is %dx%d, not %dx%d" % (density, name, w, h, size, size))
for p in problems:
    print(p)
print("store package: %d problems" % len(problems))
sys.exit(1 if problems else 0)
