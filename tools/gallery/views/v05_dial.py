"""View 5: the rotation dial: a turn button swings it 45 degrees at a time, OK enters its value."""
import math

from common import S_ZOOM, caption, node, push_button, sprite, text_node, view_path

NUMBER = 5
TITLE = "Dial"
ICON = ("dial.png", 0.7)
HOTSPOT = {"seen_true": "5"}


def children():
    target = view_path(NUMBER) + "/board"
    kids = [node("dial", pos=(-1.0, 0.3), scale=[1.3, 1.3, 1], components=[sprite("dial.png", S_ZOOM + 1)]),
            push_button("turn", (1.9, 0.5), "Turn", target, "rot_puzzle", "rot_fun"),
            push_button("ok", (1.9, -0.5), "OK", target, "rot_puzzle", "ok_fun")]
    # The marks of the values the dial can show, where its arrow points at each.
    for value in (0, 135, 180, 225, 270, 315):
        a = math.radians(value)
        kids.append(node("mark%d" % value, pos=(-1.0 - 1.55 * math.sin(a), 0.3 + 1.55 * math.cos(a)),
                         children=[text_node("t", str(value), (0, 0), 22)], scale=[0.01, 0.01, 1]))
    board = node("board", pos=(-60, 20), scale=100, children=kids, components=[
        {"type": "rot_puzzle", "answer": "270,180,", "round_mc": "dial", "mclip": "dial"}])
    return [board, caption("Turn the dial and press OK at 270, then at 180")]


def _turn(n):
    return ["tap zoom_container/zoom5/board/turn", "wait 0.3"] * n


OK = ["tap zoom_container/zoom5/board/ok", "wait 0.3"]
WALK = _turn(2) + OK + _turn(2) + OK

# A wrong value starts the entry over: the dial goes back to 0 and the right series still opens it.
FAIL = (["tap Bg1/pict5", "wait 0.4", "expect active zoom_container/zoom5"] + _turn(1) + OK +
        ["expect log \"-45,...270,\"", "expect clear code_arr 5"] + _turn(2) + OK + _turn(2) + OK +
        ["expect flag code_arr 5", "wait 0.5", "expect active Bg1"])
