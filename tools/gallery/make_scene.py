#!/usr/bin/env python3
"""Writes scenes/gallery: scene.json, walkthrough.txt and failures.txt, the puzzle gallery.

One room whose wall holds a framed close-up view per puzzle kind. Each view is one module in
tools/gallery/views/ (see scenes/gallery/README.md); this script lays the frames out on the wall by
view number, builds the zoom container from the modules' views and writes both scripts from the
modules' script lines. The title, menu, inventory, effects and sounds are the demo's
(tools/make_demo_scene.py). Run from the repository root:

    python3 tools/gallery/make_scene.py
"""
import glob
import importlib
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from common import S_ZOOM, VIEW_POS, art, caption, collider, label, node, sprite  # noqa: E402
import make_demo_scene as demo  # noqa: E402  (common put tools/ on the path)

OUT = os.path.join(HERE, "..", "..", "scenes", "gallery")

# Frames on the wall: five columns, three rows, by view number; the colour chart to their right.
COLUMNS, COL_X, COL_STEP, ROW_Y = 5, -520, 195, (255, 95, -65)
S_FRAME = demo.S_ROOM_OBJ


def load_views():
    views = []
    for path in sorted(glob.glob(os.path.join(HERE, "views", "v*.py"))):
        views.append(importlib.import_module("views." + os.path.basename(path)[:-3]))
    numbers = [v.NUMBER for v in views]
    if len(set(numbers)) != len(numbers):
        sys.exit("make_scene: two views share a number: %s" % sorted(numbers))
    if max(numbers) > COLUMNS * len(ROW_Y):
        sys.exit("make_scene: view %d has no place on the wall" % max(numbers))
    return views


def frame_pos(n):
    return (COL_X + COL_STEP * ((n - 1) % COLUMNS), ROW_Y[(n - 1) // COLUMNS])


def frame(v):
    """The hotspot of view n: a gilded frame with the kind's miniature and its name under it."""
    pic, scale = v.ICON
    zt = dict({"type": "Zoom_Touch"}, **getattr(v, "HOTSPOT", {}))
    children = [
        node("icon", pos=(0, 0.03), scale=[scale, scale, 1], components=[sprite(pic, S_FRAME + 1)]),
        node("name", pos=(0, -0.98), scale=[0.0118, 0.0118, 1],
             components=[label(v.TITLE, 24, "#f4ead2", S_FRAME + 1)])]
    if zt.get("char_scale"):
        # The final goal: its badge grows out of the frame before the completion screen.
        children.append(node("char", active=False, scale=[0, 0, 1], components=[sprite("badge.png", S_FRAME + 2)]))
    return node("pict%d" % v.NUMBER, pos=frame_pos(v.NUMBER), scale=[85, 85, 1],
                components=[sprite("plaque.png", S_FRAME), collider(1.9, 1.4), zt], children=children)


def chart_hotspot():
    return node("note21", pos=(420, 110), scale=[50, 50, 1], components=[
        sprite("chart.png", S_FRAME), collider(2.0, 5.0), {"type": "Zoom_Touch", "seen_true": "4"}], children=[
        node("name", pos=(0, -2.9), scale=[0.02, 0.02, 1],
             components=[label("Colour chart", 22, "#f4ead2", S_FRAME + 1)])])


def room(views):
    return node("Bg1", active=False, components=[
        {"type": "Bg_Enter", "left_bg_num": 1, "right_bg_num": 1, "left_bg_rot": 0, "right_bg_rot": 0}], children=[
        art("room", "gallery_wall.png", (0, 80), demo.S_ROOM)] + [frame(v) for v in views] + [chart_hotspot()])


def zoom_container(views):
    zooms = [node("zoom%d" % v.NUMBER, active=False, comment=v.TITLE, pos=VIEW_POS, children=v.children())
             for v in views]
    zooms.append(node("zoom21", active=False, comment="the colour chart (clue of view 4)", pos=VIEW_POS, children=[
        art("chart", "chart.png", (-200, 30), S_ZOOM + 1, scale=80),
        node("text", pos=(150, 40), components=[label(
            "The colour chart:\nthe colours in the order\nthe disc's pointer\nmust show them", 30, "#f4ead2",
            S_ZOOM + 2)])]))
    return node("zoom_container", components=[{"type": "Container_Zoom"}], children=[
        art("bg", "closeup_bg.png", VIEW_POS, demo.S_ZOOM_BG, active=False),
        art("ibg", "closeup_bg.png", VIEW_POS, demo.S_ZOOM_BG, active=False),
        node("zoom_close", active=False, pos=(392, 298), scale=[100, 100, 1], components=[
            sprite("btn_close_x.png", S_ZOOM + 5), collider(0.8, 0.8), {"type": "Click_fun"}]),
        node("skip", active=False, pos=(372, -232), scale=100, components=[
            sprite("btn_skip.png", S_ZOOM + 5), collider(1.4, 0.6)]),
    ] + zooms)


INSTRUCTION = ("Every frame on the wall is a puzzle: tap one to look closer, solve it, and the frame shows a "
               "star. The close button (top right of a view) goes back. The colour chart is the clue of the "
               "colour disc.")


def scene(views):
    return demo.scene(rooms=[room(views)], zooms=zoom_container(views),
                      global_fields={"Zoom_Touch": "Bg1/pict1", "instruction": INSTRUCTION,
                                     "game_name": "Latchkey_puzzle_gallery"},
                      comment="The puzzle gallery: one close-up view per puzzle kind. Generated by "
                              "tools/gallery/make_scene.py; README.md says how to add a view.")


START = ["# Generated by tools/gallery/make_scene.py from tools/gallery/views/*.py; do not edit.",
         "expect active Title", "tap Title/Play_Page/Play", "wait 0.5", "expect active Bg1", "shot room"]


def walkthrough(views):
    lines = ["# The puzzle gallery: every puzzle solved by taps.",
             "# latchkey play scenes/gallery --headless --script scenes/gallery/walkthrough.txt --data-dir DIR"] + START
    for v in views:
        n = v.NUMBER
        lines += ["", "# ---- view %d: %s" % (n, v.TITLE)] + list(getattr(v, "WALK_BEFORE", []))
        lines += ["tap Bg1/pict%d" % n, "wait 0.4", "expect active zoom_container/zoom%d" % n]
        lines += list(v.WALK)
        lines += ["expect flag code_arr %d" % n, "wait 0.6", "expect active Bg1",
                  "expect inactive zoom_container/zoom%d" % n]
    lines += ["", "shot solved"]
    if any(getattr(v, "HOTSPOT", {}).get("char_scale") for v in views):
        lines += ["", "# the last frame is the final goal: the completion screen follows", "wait 6",
                  "expect active GameComplete"]
    return "\n".join(lines) + "\n"


def failures(views):
    lines = ["# The puzzle gallery: refused moves, resets when a view is left, the clue rule and input-closed "
             "windows.",
             "# latchkey play scenes/gallery --headless --script scenes/gallery/failures.txt --data-dir DIR"] + START
    for v in views:
        if v.FAIL:
            lines += ["", "# ---- view %d: %s" % (v.NUMBER, v.TITLE)] + list(v.FAIL) + ["expect active Bg1"]
    return "\n".join(lines) + "\n"


def main():
    views = load_views()
    out = sys.argv[1] if len(sys.argv) > 1 else OUT
    files = {"scene.json": json.dumps(scene(views), indent=1, ensure_ascii=False) + "\n",
             "walkthrough.txt": walkthrough(views), "failures.txt": failures(views)}
    for name, text in files.items():
        with open(os.path.join(out, name), "w", encoding="utf-8") as f:
            f.write(text)
        print("wrote", os.path.normpath(os.path.join(out, name)))


if __name__ == "__main__":
    main()
