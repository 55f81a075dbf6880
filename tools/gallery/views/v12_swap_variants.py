"""View 12: the swap variant of the built-in boards (backup_Swap_Puzzle1): its built-in answer names slots
outside its two prepared tiles, so the scene gives three tiles, a row of neighbours and an answer."""
from common import S_PIECE, caption, collider, node, sprite

NUMBER = 12
TITLE = "Swap variant"
ICON = ("num_3.png", 0.8)


def children():
    tiles = [node("b%d" % k, pos=(1.2 * (k - 2), 0), components=[sprite("num_%d.png" % k, S_PIECE)])
             for k in range(1, 4)]
    board = node("board", pos=(-60, 50), scale=100, children=tiles, components=[
        {"type": "backup_Swap_Puzzle1", "total_objects": 3, "path_arr": ["2", "1,3", "2"], "ans_arr": [2, 3, 1]}])
    return [board, caption("Swap neighbouring tiles until the row reads 3 1 2")]


def _swap(a, b):
    return ["tap zoom_container/zoom12/board/b%d" % a, "wait 0.1", "tap zoom_container/zoom12/board/b%d" % b,
            "wait 0.4"]


WALK = _swap(2, 3) + _swap(1, 3)

# Tiles 1 and 3 are not neighbours: refused, and the next tap selects again at once.
FAIL = (["tap Bg1/pict12", "wait 0.4", "expect active zoom_container/zoom12",
         "tap zoom_container/zoom12/board/b1", "tap zoom_container/zoom12/board/b3"] + _swap(1, 2) +
        ["tap zoom_container/zoom_close", "wait 0.5"])
