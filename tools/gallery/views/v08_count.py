"""View 8: the count puzzle: nine number tiles; the middle row and the middle column must each add up to 11."""
from common import S_PIECE, caption, collider, node, sprite

NUMBER = 8
TITLE = "Count to 11"
ICON = ("num_8.png", 0.8)

# The number on tile b1 ... b9, row by row.
NUMBERS = [1, 2, 3, 4, 5, 7, 6, 8, 9]


def children():
    kids = []
    for i, n in enumerate(NUMBERS, 1):
        x = 1.2 * ((i - 1) % 3 - 1)
        y = 1.2 * (1 - (i - 1) // 3)
        kids.append(node("b%d" % i, pos=(x, y), components=[
            sprite("num_%d.png" % n, S_PIECE), collider(1.1, 1.1), {"type": "Property", "pro": n}]))
    board = node("board", pos=(-60, 40), scale=100, children=kids, components=[{"type": "count_puzzle"}])
    return [board, caption("Swap two tiles at a time: the middle row and the middle column must each make 11")]


def _swap(a, b):
    return ["tap zoom_container/zoom8/board/b%d" % a, "wait 0.1", "tap zoom_container/zoom8/board/b%d" % b,
            "wait 0.4"]


WALK = _swap(5, 1) + _swap(6, 7)
FAIL = []
