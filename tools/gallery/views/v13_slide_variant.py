"""View 13: the single-empty variant (backup_empty1): node 1 is the gap; its built-in answer asks for
node 2 on slot 7 of a three-node board, so the scene gives an answer moves can reach."""
from common import S_PIECE, caption, node, sprite

NUMBER = 13
TITLE = "Slide variant"
ICON = ("num_2.png", 0.8)


def children():
    tiles = [node("b1", pos=(-1.2, 0), components=[sprite("hole.png", S_PIECE)])]
    tiles += [node("b%d" % k, pos=(1.2 * (k - 2), 0), components=[sprite("num_%d.png" % k, S_PIECE)])
              for k in (2, 3)]
    board = node("board", pos=(-60, 50), scale=100, children=tiles, components=[
        {"type": "backup_empty1", "ans_arr": [2, 3, 1]}])
    return [board, caption("Slide tiles into the gap until the row reads 3, gap, 2")]


WALK = ["tap zoom_container/zoom13/board/b3", "wait 0.6", "tap zoom_container/zoom13/board/b2", "wait 0.6"]

# A tap on the gap itself is refused; the next tap is taken 0.5 s later.
FAIL = ["tap Bg1/pict13", "wait 0.4", "expect active zoom_container/zoom13",
        "tap zoom_container/zoom13/board/b1", "wait 0.6", "tap zoom_container/zoom13/board/b2", "wait 0.6",
        "tap zoom_container/zoom_close", "wait 0.5"]
