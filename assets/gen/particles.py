"""Particle emitters in the common XML plist emitter format.

Each emitter names its texture (textureFileName, a PNG shipped in Resources/) and also carries it
inline (textureImageData: base64 of the gzip'd PNG), so a reader may use either."""
import base64
import gzip
import os
from xml.sax.saxutils import escape

BASE = dict(
    angle=90.0, angleVariance=10.0, blendFuncSource=770, blendFuncDestination=1, duration=-1.0, emitterType=0,
    finishColorAlpha=0.0, finishColorBlue=1.0, finishColorGreen=1.0, finishColorRed=1.0,
    finishColorVarianceAlpha=0.0, finishColorVarianceBlue=0.0, finishColorVarianceGreen=0.0, finishColorVarianceRed=0.0,
    finishParticleSize=4.0, finishParticleSizeVariance=0.0, gravityx=0.0, gravityy=0.0, maxParticles=100,
    maxRadius=100.0, maxRadiusVariance=0.0, minRadius=0.0, minRadiusVariance=0.0,
    particleLifespan=1.0, particleLifespanVariance=0.2, radialAccelVariance=0.0, radialAcceleration=0.0,
    rotatePerSecond=0.0, rotatePerSecondVariance=0.0, rotationEnd=0.0, rotationEndVariance=0.0,
    rotationStart=0.0, rotationStartVariance=0.0, sourcePositionVariancex=0.0, sourcePositionVariancey=0.0,
    sourcePositionx=0.0, sourcePositiony=0.0, speed=100.0, speedVariance=20.0,
    startColorAlpha=1.0, startColorBlue=1.0, startColorGreen=1.0, startColorRed=1.0,
    startColorVarianceAlpha=0.0, startColorVarianceBlue=0.0, startColorVarianceGreen=0.0, startColorVarianceRed=0.0,
    startParticleSize=24.0, startParticleSizeVariance=6.0, tangentialAccelVariance=0.0, tangentialAcceleration=0.0,
)


def rgba(prefix, r, g, b, a=1.0):
    return {prefix + "Red": r, prefix + "Green": g, prefix + "Blue": b, prefix + "Alpha": a}


EMITTERS = {
    # twinkles drifting over the title screen
    "Bgspark.plist": dict(texture="particle_spark.png", blendFuncDestination=771, maxParticles=60, angle=90, angleVariance=180, speed=14, speedVariance=10,
                          particleLifespan=2.4, particleLifespanVariance=1.0, sourcePositionVariancex=384, sourcePositionVariancey=600,
                          startParticleSize=34, startParticleSizeVariance=16, finishParticleSize=6, gravityy=6,
                          rotationStart=0, rotationStartVariance=45, rotationEnd=90, rotationEndVariance=45,
                          **rgba("startColor", 1.0, 0.85, 0.35, 1.0), **rgba("startColorVariance", 0.0, 0.15, 0.35, 0.0),
                          **rgba("finishColor", 1.0, 0.6, 0.85, 0.0)),
    # the gas flame under the pan: a blue ring of tongues, orange tips
    "burnpartical.plist": dict(texture="particle_flame.png", maxParticles=90, angle=90, angleVariance=8, speed=55, speedVariance=15,
                               particleLifespan=0.45, particleLifespanVariance=0.12, sourcePositionVariancex=58, sourcePositionVariancey=4,
                               startParticleSize=30, startParticleSizeVariance=8, finishParticleSize=8, gravityy=40,
                               **rgba("startColor", 0.35, 0.65, 1.0, 0.9), **rgba("startColorVariance", 0.05, 0.1, 0.0, 0.05),
                               **rgba("finishColor", 1.0, 0.6, 0.2, 0.0)),
    # flour dust falling from the bag's mouth into the bowl
    "florPartical.plist": dict(texture="particle_dust.png", blendFuncDestination=771, maxParticles=120, angle=250, angleVariance=12,
                               speed=90, speedVariance=30, particleLifespan=0.9, particleLifespanVariance=0.25, gravityx=-20, gravityy=-260,
                               sourcePositionVariancex=14, sourcePositionVariancey=6, startParticleSize=22, startParticleSizeVariance=10,
                               finishParticleSize=40, finishParticleSizeVariance=10,
                               **rgba("startColor", 1.0, 0.99, 0.95, 0.95), **rgba("finishColor", 1.0, 1.0, 1.0, 0.0)),
    # the completion burst: coloured stars flung out from the centre, once
    "starParticle1.plist": dict(texture="particle_star.png", duration=0.25, maxParticles=70, angle=90, angleVariance=180, speed=420,
                                speedVariance=140, particleLifespan=1.3, particleLifespanVariance=0.4, gravityy=-380,
                                startParticleSize=46, startParticleSizeVariance=16, finishParticleSize=20, rotationStart=0,
                                rotationStartVariance=180, rotationEnd=360, rotationEndVariance=180,
                                **rgba("startColor", 1.0, 0.8, 0.4, 1.0), **rgba("startColorVariance", 0.0, 0.3, 0.6, 0.0),
                                **rgba("finishColor", 1.0, 0.6, 0.9, 0.0), **rgba("finishColorVariance", 0.0, 0.3, 0.3, 0.0)),
}

# warm "fresh from the oven" flames and steam rising from the top of each baked cake; the emitter is
# as wide as that cake's top
for c, (width, col) in {1: (90, (1.0, 0.7, 0.3)), 2: (120, (1.0, 0.55, 0.25)), 3: (140, (1.0, 0.75, 0.35))}.items():
    EMITTERS["cakeFlamePartical%d.plist" % c] = dict(
        texture="particle_steam.png", maxParticles=60, angle=90, angleVariance=12, speed=70, speedVariance=20,
        particleLifespan=1.1, particleLifespanVariance=0.3, sourcePositionVariancex=width, sourcePositionVariancey=4,
        startParticleSize=36, startParticleSizeVariance=12, finishParticleSize=70, finishParticleSizeVariance=16,
        tangentialAcceleration=0, gravityy=30,
        **rgba("startColor", col[0], col[1], col[2], 0.75), **rgba("startColorVariance", 0.0, 0.1, 0.1, 0.1),
        **rgba("finishColor", 1.0, 0.95, 0.9, 0.0))


def plist_xml(d):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
             '<plist version="1.0">', "<dict>"]
    for k in sorted(d):
        v = d[k]
        lines.append("\t<key>%s</key>" % escape(k))
        if isinstance(v, str):
            lines.append("\t<string>%s</string>" % escape(v))
        elif isinstance(v, int) and not isinstance(v, bool) and k in ("maxParticles", "emitterType", "blendFuncSource", "blendFuncDestination"):
            lines.append("\t<integer>%d</integer>" % v)
        else:
            lines.append("\t<real>%s</real>" % repr(float(v)))
    lines += ["</dict>", "</plist>", ""]
    return "\n".join(lines).encode()


def build(put, res):
    for name, spec in EMITTERS.items():
        d = dict(BASE)
        spec = dict(spec)
        tex = spec.pop("texture")
        d.update(spec)
        d["textureFileName"] = tex
        with open(os.path.join(res, tex), "rb") as f:
            png = f.read()
        d["textureImageData"] = base64.b64encode(gzip.compress(png, 9, mtime=0)).decode()
        put(name, plist_xml(d))
