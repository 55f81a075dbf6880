"""View 9: the count equal swap: tiles 1 to 9 swapped with their neighbours until every row and every column
adds up to 15."""
from common import S_PIECE, caption, collider, label, node, sprite

NUMBER = 9
TITLE = "Count to 15"
ICON = ("num_5.png", 0.8)

# Eight swaps of neighbouring slots (slots numbered row by row) that reach 4 3 8 / 9 5 1 / 2 7 6.
SLOT_SWAPS = [(1, 2), (1, 4), (2, 3), (8, 9), (6, 9), (3, 6), (7, 8), (4, 7)]


def children():
    kids = []
    for i in range(1, 10):
        x = 1.2 * ((i - 1) % 3 - 1)
        y = 1.2 * (1 - (i - 1) // 3)
        kids.append(node("b%d" % i, pos=(x, y), components=[sprite("num_%d.png" % i, S_PIECE), collider(1.1, 1.1)]))
    kids.append(node("view", pos=(2.9, -1.2), components=[sprite("btn_blank.png", S_PIECE), collider(1.4, 0.64)],
                     children=[node("text", scale=[0.01, 0.01, 1],
                                    components=[label("Show moves", 22, "#3b2a17", S_PIECE + 1)])]))
    board = node("board", pos=(-60, 40), scale=100, children=kids,
                 components=[{"type": "Count_Equal_Swap", "Skip": True}])
    return [board, caption("Swap tiles side by side or one above the other: every row and column must make 15")]


def _walk():
    slot = {s: s for s in range(1, 10)}  # slot -> tile
    out = []
    for a, b in SLOT_SWAPS:
        out += ["tap zoom_container/zoom9/board/b%d" % slot[a], "wait 0.1",
                "tap zoom_container/zoom9/board/b%d" % slot[b], "wait 0.4"]
        slot[a], slot[b] = slot[b], slot[a]
    return out


WALK = _walk()

# Tiles that are not neighbours are refused with the wrong sound; leaving the view puts the tiles back.
FAIL = ["tap Bg1/pict9", "wait 0.4", "tap zoom_container/zoom9/board/b1", "wait 0.1",
        "tap zoom_container/zoom9/board/b5", "wait 0.4", "expect nolog \"cnt..arr\"",
        "tap zoom_container/zoom9/board/b1", "wait 0.1", "tap zoom_container/zoom9/board/b2", "wait 0.4",
        "expect log \"1......2....cnt..arr....2\"", "tap zoom_container/zoom_close", "wait 0.4",
        "tap Bg1/pict9", "wait 0.4", "tap zoom_container/zoom9/board/b2", "wait 0.1",
        "tap zoom_container/zoom9/board/b3", "wait 0.4", "expect log \"2......3....cnt..arr....3\"",
        "tap zoom_container/zoom_close", "wait 0.4"]
