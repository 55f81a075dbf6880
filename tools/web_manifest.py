#!/usr/bin/env python3
"""The browser site's data: what comes with the engine, what follows.

    tools/web_manifest.py sizes SITE_DIR FILE...
        Writes SITE_DIR/manifest.json: the byte size of each file the page
        downloads itself, so that its progress bar knows the whole from the
        start; every file of the site and a version made of their contents,
        for the service worker (web/sw.js).

    tools/web_manifest.py assets PROGRAM SCENE_DIR OUT_JSON [SETTINGS]
        Writes what `PROGRAM assets SCENE_DIR` prints (the host latchkey
        program: the scene's pictures and those its first frames draw).

    tools/web_manifest.py pack SCENE_DIR ASSETS_JSON PACK_DIR SITE_DIR
        Splits the scene folder. PACK_DIR/scene gets what the first frames
        need (the title's pictures ASSETS_JSON names, the scene file,
        fonts and every other file), which the build packages with the engine;
        SITE_DIR/scene gets the other pictures and the sounds, which the page
        fetches after the title shows. PACK_DIR/stream.json lists those in the
        order they are fetched (pictures first, in the order the scene file
        names them, then sounds), each with its size in bytes and a picture's
        width and height, which the engine needs before the bytes arrive.
        ASSETS_JSON is what `latchkey assets` prints; "-" packages everything.
"""
import hashlib
import json
import os
import shutil
import subprocess
import sys

SOUND_EXTENSIONS = (".wav", ".ogg", ".oga", ".mp3", ".opus", ".flac")


def sizes(site, names):
    files = {n: os.path.getsize(os.path.join(site, n)) for n in names}
    # Every file of the site but this one, and a version that changes with
    # any of them: what the service worker keeps for playing offline.
    every = []
    for folder, dirs, found in os.walk(site):
        dirs.sort()
        for name in sorted(found):
            rel = os.path.relpath(os.path.join(folder, name), site).replace(os.sep, "/")
            if rel != "manifest.json":
                every.append(rel)
    digest = hashlib.sha256()
    for rel in every:
        digest.update(rel.encode("utf-8") + b"\0")
        with open(os.path.join(site, rel), "rb") as f:
            digest.update(hashlib.sha256(f.read()).digest())
    with open(os.path.join(site, "manifest.json"), "w", encoding="utf-8") as out:
        json.dump({"files": files, "version": digest.hexdigest()[:16], "site": every}, out, indent=1, sort_keys=True)
        out.write("\n")


def shipped(scene):
    """The scene's files the game reads at run time, as paths inside it:
    not the art's sources, notes, scripts of play or local feeds."""
    out = []
    for folder, dirs, files in os.walk(scene):
        dirs[:] = sorted(d for d in dirs if d not in ("art-src", "feeds"))
        for name in sorted(files):
            if name.endswith((".md", ".txt")):
                continue
            out.append(os.path.relpath(os.path.join(folder, name), scene).replace(os.sep, "/"))
    return out


def named_order(scene_file):
    """Every text in the scene file, in reading order (where pictures and
    sounds are named)."""
    with open(scene_file, encoding="utf-8") as f:
        doc = json.load(f)
    order = []

    def walk(v):
        if isinstance(v, str):
            order.append(v)
        elif isinstance(v, list):
            for x in v:
                walk(x)
        elif isinstance(v, dict):
            for x in v.values():
                walk(x)

    walk(doc)
    return order


def pack(scene, assets_json, pack_dir, site):
    files = shipped(scene)
    pictures, first = {}, set()
    if assets_json != "-":
        with open(assets_json, encoding="utf-8") as f:
            assets = json.load(f)
        pictures = {k: v for k, v in assets.get("pictures", {}).items() if k in files}
        first = set(assets.get("title", assets.get("first_frames", [])))
    later_pictures = [p for p in pictures if p not in first]
    later_sounds = [f for f in files if f.lower().endswith(SOUND_EXTENSIONS)] if assets_json != "-" else []
    rank = {}
    for i, text in enumerate(named_order(os.path.join(scene, "scene.json"))):
        rank.setdefault(text, i)
    by_naming = lambda p: (rank.get(p, len(rank)), p)
    later = sorted(later_pictures, key=by_naming) + sorted(later_sounds, key=by_naming)
    later_set = set(later)

    up_front = os.path.join(pack_dir, "scene")
    fetched = os.path.join(site, "scene")
    for d in (up_front, fetched):
        shutil.rmtree(d, ignore_errors=True)
        os.makedirs(d)
    for rel in files:
        dest = os.path.join(fetched if rel in later_set else up_front, rel)
        os.makedirs(os.path.dirname(dest), exist_ok=True)
        shutil.copy2(os.path.join(scene, rel), dest)

    stream = []
    for rel in later:
        entry = {"path": rel, "bytes": os.path.getsize(os.path.join(scene, rel))}
        if rel in pictures:
            entry["width"], entry["height"] = pictures[rel]
        stream.append(entry)
    with open(os.path.join(pack_dir, "stream.json"), "w", encoding="utf-8") as out:
        json.dump({"folder": "scene", "files": stream}, out, indent=1)
        out.write("\n")
    kept = sum(os.path.getsize(os.path.join(scene, f)) for f in files if f not in later_set)
    print(f"web_manifest: {len(files) - len(later)} files ({kept} bytes) with the engine, "
          f"{len(later)} ({sum(e['bytes'] for e in stream)} bytes) fetched after the title")


def assets(program, scene, out, settings=""):
    args = [program, "assets", scene] + (["--settings", settings] if settings else [])
    text = subprocess.run(args, check=True, stdout=subprocess.PIPE, encoding="utf-8").stdout
    json.loads(text)
    with open(out + ".tmp", "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(out + ".tmp", out)


def main():
    if len(sys.argv) in (5, 6) and sys.argv[1] == "assets":
        assets(*sys.argv[2:])
    elif len(sys.argv) >= 3 and sys.argv[1] == "sizes":
        sizes(sys.argv[2], sys.argv[3:])
    elif len(sys.argv) == 6 and sys.argv[1] == "pack":
        pack(*sys.argv[2:])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
