"""View 3: the button move puzzle: four tokens on a network of fourteen holes, four direction buttons."""
import math

from common import S_PIECE, S_ZOOM, caption, collider, node, sprite

NUMBER = 3
TITLE = "Button move"
ICON = ("token_red.png", 1.2)

# Hole positions in units (x right, y up); the network's lines join them. Direction 0 is up, 1 right,
# 2 down and 3 left, roughly as the holes lie.
HOLES = {1: (-1, 2.1), 2: (-2, 1.75), 13: (-1, 1.4), 5: (-1, 0.7), 6: (0, 0.7), 7: (0, 0), 8: (-2, 0),
         9: (-2, -1.05), 10: (-1, -1.05), 3: (-1, -0.5), 11: (0.7, -1.05), 14: (0.7, -1.9), 12: (-0.1, -1.3),
         4: (-0.1, -2.0)}
EDGES = [(1, 13), (1, 2), (2, 13), (13, 5), (5, 6), (6, 7), (7, 8), (7, 11), (8, 9), (9, 10), (10, 3),
         (11, 14), (11, 12), (12, 4)]
TOKENS = {1: "red", 2: "blue", 3: "green", 4: "yellow"}
# The targets: token 1 to hole 4, 2 to 3, 3 to 1, 4 to 14.
TARGETS = {1: 4, 2: 3, 3: 1, 4: 14}


def _line(name, a, b):
    (x0, y0), (x1, y1) = HOLES[a], HOLES[b]
    length = math.hypot(x1 - x0, y1 - y0)
    angle = math.degrees(math.atan2(y1 - y0, x1 - x0))
    return node(name, pos=((x0 + x1) / 2, (y0 + y1) / 2), rot=[0, 0, round(angle, 3)],
                components=[sprite("white.png", S_ZOOM + 1, "#c9a04a", [round(length, 3), 0.08])])


def children():
    kids = [_line("line%d_%d" % e, *e) for e in EDGES]
    kids += [node("h%d" % i, pos=HOLES[i], components=[sprite("hole.png", S_ZOOM + 2)]) for i in sorted(HOLES)]
    kids += [node("b%d" % t, pos=HOLES[t], components=[sprite("token_%s.png" % c, S_PIECE), collider(0.5, 0.5)])
             for t, c in TOKENS.items()]
    # Target marks: a ring of the token's colour around its target hole.
    kids += [node("target%d" % t, pos=HOLES[h], scale=[1.75, 1.75, 1],
                  components=[sprite("token_%s.png" % TOKENS[t], S_ZOOM + 1, "#ffffffcc")])
             for t, h in TARGETS.items()]
    pad = [("btn1", (2.6, -0.1), 0), ("btn2", (3.4, -0.9), -90), ("btn3", (2.6, -1.7), 180),
           ("btn4", (1.8, -0.9), 90)]
    kids += [node(n, pos=p, rot=[0, 0, r], components=[sprite("arrow_btn.png", S_PIECE), collider(0.76, 0.76)])
             for n, p, r in pad]
    board = node("board", pos=(-60, 20), scale=100, children=kids, components=[{"type": "Btn_Move"}])
    return [board,
            caption("Tap a token, then an arrow: bring each token to the hole its pale ring marks")]


# The shortest solution: 26 steps of (token, button).
SOLUTION = [(1, 3), (1, 3), (1, 2), (1, 3), (3, 3), (3, 4), (3, 1), (4, 1), (4, 2), (4, 3), (1, 3), (1, 4),
            (1, 3), (3, 2), (3, 1), (3, 4), (3, 1), (3, 1), (2, 2), (2, 3), (2, 2), (2, 3), (2, 4), (2, 3),
            (2, 2), (2, 1)]


def _step(token, btn):
    return ["tap zoom_container/zoom3/board/b%d" % token, "wait 0.1", "tap zoom_container/zoom3/board/btn%d" % btn,
            "wait 0.6"]


WALK = [line for t, b in SOLUTION for line in _step(t, b)]

# Refused steps: into an occupied hole, nowhere at all, and a press while a token moves.
FAIL = (["tap Bg1/pict3", "wait 0.4", "expect active zoom_container/zoom3"] + _step(1, 4) +
        ["expect log \"comee1111...return\"", "tap zoom_container/zoom3/board/btn1", "wait 0.6",
         "expect nolog \"comee2222\"",
         "tap zoom_container/zoom3/board/b4", "wait 0.1", "tap zoom_container/zoom3/board/btn1",
         "tap zoom_container/zoom3/board/btn2", "wait 0.6", "expect log \"comeeee12\"",
         "expect nolog \"comeeee11\"",
         "tap zoom_container/zoom_close", "wait 0.4", "expect inactive zoom_container/zoom3",
         "expect clear code_arr 3"])
