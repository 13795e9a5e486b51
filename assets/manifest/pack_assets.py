#!/usr/bin/env python3
"""Packs the application assets at build time: the SVG bundle (/icons/bundle.json, path →
SVG text), the application asset map (key → packaged path) and the synthesised ringtones."""
import argparse
import json
import math
import pathlib
import struct
import wave

RATE = 22050

# Ringtone patterns: (frequency Hz or 0 for a rest, seconds), played with a soft envelope.
RINGTONES = {
    "alarm": [(880, .18), (660, .18)] * 4,
    "alarm2": [(1000, .1), (0, .05)] * 6 + [(750, .3)],
    "bell": [(1318, .6), (988, .8)],
    "cheerful": [(523, .12), (659, .12), (784, .12), (1047, .3)],
    "clear": [(1568, .25), (0, .1), (1568, .25)],
    "crystal": [(2093, .15), (1760, .15), (2637, .4)],
    "default": [(784, .2), (0, .08), (784, .2), (0, .5)],
    "gentle": [(440, .4), (554, .4), (659, .6)],
    "joyful": [(659, .1), (784, .1), (988, .1), (784, .1), (1319, .3)],
    "knock": [(180, .06), (0, .12), (180, .06), (0, .3)] * 2,
    "loud": [(1200, .3), (0, .05)] * 4,
    "mini": [(1760, .08)],
    "phone": [(425, .4), (0, .2), (425, .4), (0, 1.0)],
    "pipe": [(330, .25), (392, .25), (494, .5)],
    "rotatory": [(480, .05), (620, .05)] * 10,
    "service": [(988, .15), (784, .15), (659, .3)],
    "straw": [(300, .1), (600, .1), (900, .2)],
    "vintage": [(500, .04), (0, .02)] * 15 + [(0, .6)],
}


def synthesise(pattern):
    frames = bytearray()
    for freq, seconds in pattern:
        n = int(RATE * seconds)
        for i in range(n):
            env = min(1.0, i / (RATE * .01), (n - i) / (RATE * .03)) if freq else 0.0
            t = i / RATE
            sample = env * .45 * (math.sin(2 * math.pi * freq * t) + .25 * math.sin(4 * math.pi * freq * t))
            frames += struct.pack("<h", int(max(-1.0, min(1.0, sample)) * 32767))
    return bytes(frames)


def write_wave(path, pcm):
    with wave.open(str(path), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm)


def background(name):
    top, bottom = ("#1c1c1c", "#050505") if name == "background-default" else ("#2a0505", "#080808")
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="1920" height="1080" viewBox="0 0 1920 1080">'
            f'<defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{top}"/>'
            f'<stop offset="1" stop-color="{bottom}"/></linearGradient></defs><rect width="1920" height="1080" fill="url(#g)"/></svg>')


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--source", required=True)
    ap.add_argument("--mdi", required=True, help="folder of the icon set's SVG files")
    ap.add_argument("--flags", required=True, help="folder of the 4:3 flag SVG files")
    ap.add_argument("--root", required=True, help="assets/ folder, for app: pictures")
    ap.add_argument("--out", required=True)
    a = ap.parse_args()
    src = json.loads(pathlib.Path(a.source).read_text(encoding="utf-8"))
    out = pathlib.Path(a.out)
    (out / "icons").mkdir(parents=True, exist_ok=True)
    (out / "sounds").mkdir(parents=True, exist_ok=True)
    bundle, assets = {}, {}

    def add(origin):
        if origin == "":
            return ""
        kind, _, name = origin.partition(":") if ":" in origin else ("mdi", "", origin)
        if kind == "mdi":
            path, text = f"/icons/mdi/{name}.svg", (pathlib.Path(a.mdi) / f"{name}.svg").read_text(encoding="utf-8")
        elif kind == "flag":
            path, text = f"/icons/flags/{name}.svg", (pathlib.Path(a.flags) / f"{name}.svg").read_text(encoding="utf-8")
        elif kind == "app":
            path, text = f"/icons/app/{pathlib.Path(name).name}", (pathlib.Path(a.root) / name).read_text(encoding="utf-8")
        elif kind == "picture":
            path, text = f"/pictures/{name}.svg", background(name)
        elif kind == "file":
            # A data file of our own, packaged as it is under /icons (not in the SVG bundle).
            return f"/icons/{pathlib.Path(name).name}"
        else:
            raise SystemExit(f"unknown asset source {origin}")
        bundle[path] = text
        return path

    for key, origin in src["plain"].items():
        assets[key] = add(origin)
    for group in ("icon", "function-icon", "widget-icon"):
        for name, origin in src[group].items():
            assets[f"{group}:{name}"] = add(origin)
    overrides = src.get("flagRegionOverrides", {})
    for locale in src["flagLocales"]:
        code = overrides.get(locale, locale.split("-")[-1].lower())
        assets[f"flag:{locale}"] = add(f"flag:{code}")
    empty = ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 640 480"><rect width="640" height="480" '
             'fill="#8c8c8c" fill-opacity="0.25"/></svg>')
    bundle["/icons/flags/empty.svg"] = empty
    assets["flag:empty"] = "/icons/flags/empty.svg"
    for rid in src["ringtones"]:
        path = f"/sounds/ringtone-{rid}.wav"
        write_wave(out / "sounds" / f"ringtone-{rid}.wav", synthesise(RINGTONES[rid]))
        assets[f"ringtone:{rid}"] = path
    (out / "icons" / "bundle.json").write_text(json.dumps(bundle, ensure_ascii=False, separators=(",", ":")), encoding="utf-8")
    (out / "app-assets.json").write_text(json.dumps(assets, indent=1), encoding="utf-8")


if __name__ == "__main__":
    main()
