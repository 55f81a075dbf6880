#!/usr/bin/env python3
"""Checks that every text of a scene has a font in the browser site, and
writes the site's default font.

    web_fonts.py SCENE_DIR DEFAULT_FONT OUT_FONT [SETTINGS_FILE]

A text label that names a font needs that file inside the scene folder; one
that names none is drawn with the default font, and so is the engine's own
text (dialogs). The browser has no system fonts to fall back on, so a missing
font fails the build here instead of leaving blank text in the page.

OUT_FONT is DEFAULT_FONT cut down to the characters the engine bakes (see
platform/draw/font.cpp) when pyftsubset (Debian package fonttools) is
installed, else a plain copy.
"""
import json
import os
import shutil
import subprocess
import sys

# The characters Font::load_memory bakes, as pyftsubset ranges.
BAKED = "U+0020-007E,U+00A0-00FF,U+2013,U+2014,U+2018,U+2019,U+201C,U+201D,U+2022,U+2026,U+20AC"


def labels(node, path, out):
    here = f"{path}/{node.get('name', '')}" if path else node.get("name", "")
    for c in node.get("components", []) or []:
        if isinstance(c, dict) and c.get("type") == "TextLabel":
            out.append((here, c.get("font")))
    for child in node.get("children", []) or []:
        if isinstance(child, dict):
            labels(child, here, out)
    return out


def inside(folder, rel):
    if not isinstance(rel, str) or not rel or os.path.isabs(rel) or ".." in rel.replace("\\", "/").split("/"):
        return None
    return os.path.join(folder, rel)


def main(argv):
    if len(argv) not in (4, 5):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    scene, default_font, out_font = argv[1:4]
    settings = argv[4] if len(argv) == 5 and argv[4] else None
    scene_file = os.path.join(scene, "scene.json")
    try:
        with open(scene_file, encoding="utf-8") as f:
            doc = json.load(f)
    except (OSError, ValueError) as e:
        print(f"browser site: cannot read {scene_file}: {e}", file=sys.stderr)
        return 1
    nodes = doc.get("nodes", {})
    found = labels(nodes, "", []) if isinstance(nodes, dict) else []

    problems = []
    for where, font in found:
        if font is None:
            continue
        file = inside(scene, font)
        if not file or not os.path.isfile(file):
            problems.append(f"{where}: font file '{font}' is not in the scene folder")

    # A settings file may name the default font inside the scene.
    configured = None
    if settings:
        try:
            with open(settings, encoding="utf-8") as f:
                configured = json.load(f).get("default_font")
        except (OSError, ValueError, AttributeError):
            configured = None
    if configured:
        file = inside(scene, configured)
        if not file or not os.path.isfile(file):
            problems.append(f"settings: default_font '{configured}' is not in the scene folder")

    if not os.path.isfile(default_font):
        unnamed = [w for w, font in found if font is None]
        who = f"{len(unnamed)} text labels name no font (first: {unnamed[0]})" if unnamed else "the engine's dialogs"
        problems.append(f"{who} and the default font '{default_font}' does not exist "
                        "(set LATCHKEY_WEB_FONT, or install fonts-dejavu-core)")
    if problems:
        print(f"browser site: text without a font in {scene}:", file=sys.stderr)
        for p in problems:
            print(f"  {p}", file=sys.stderr)
        return 1

    os.makedirs(os.path.dirname(os.path.abspath(out_font)), exist_ok=True)
    if shutil.which("pyftsubset"):
        subprocess.run(["pyftsubset", default_font, f"--unicodes={BAKED}", f"--output-file={out_font}",
                        "--no-hinting", "--layout-features=kern", "--drop-tables+=FFTM"],
                       check=True, stderr=subprocess.DEVNULL)
    else:
        print("browser site: pyftsubset not found (Debian package fonttools); shipping the whole font",
              file=sys.stderr)
        shutil.copyfile(default_font, out_font)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
