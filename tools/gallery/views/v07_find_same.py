"""View 7: find same: ten cards, five pairs of pictures."""
from common import S_PIECE, S_ZOOM, caption, collider, node, sprite

NUMBER = 7
TITLE = "Find same"
ICON = ("card_back.png", 0.8)

FACES = ["star", "heart", "drop", "leaf", "moon"]
# Card i shows FACES[PAIRS[i - 1] - 1].
PAIRS = [1, 3, 2, 5, 4, 2, 1, 4, 3, 5]


def children():
    kids = []
    for i, p in enumerate(PAIRS, 1):
        x = -2.4 + 1.2 * ((i - 1) % 5)
        y = 0.95 if i <= 5 else -0.55
        kids.append(node("b%d" % i, pos=(x, y), components=[
            sprite("card_back.png", S_ZOOM + 1), collider(1.0, 1.3), {"type": "Property", "pos": p}], children=[
            node("ans", components=[sprite("face_%s.png" % FACES[p - 1], S_PIECE)])]))
    board = node("board", pos=(-60, 10), scale=100, children=kids, components=[{"type": "FindSame", "Skip": True}])
    return [board, caption("Turn two cards at a time and find the five pairs")]


def _pair(a, b):
    return ["tap zoom_container/zoom7/board/b%d" % a, "wait 0.1", "tap zoom_container/zoom7/board/b%d" % b,
            "wait 1.2"]


def _pairs():
    out = []
    for p in range(1, 6):
        a, b = [i for i, q in enumerate(PAIRS, 1) if q == p]
        out += _pair(a, b)
    return out


WALK = _pairs()

# A mismatch turns both cards back.
FAIL = (["tap Bg1/pict7", "wait 0.4"] + _pair(1, 2) + ["expect log \"wrongg...\"", "wait 1.2"] + _pair(1, 7) +
        ["expect log \"correct...\"", "tap zoom_container/zoom_close", "wait 0.4"])
