"""View 14: the multi-empty variant (backup_swap_empty1): two tiles and two empty places; its built-in answer
is all zeros, so the scene gives one."""
from common import S_PIECE, caption, node, sprite

NUMBER = 14
TITLE = "Gaps variant"
ICON = ("num_1.png", 0.8)


def children():
    tiles = [node("b%d" % k, pos=(1.2 * (k - 2.5), 0), components=[sprite("num_%d.png" % k, S_PIECE)])
             for k in (1, 2)]
    tiles += [node("b%d" % k, pos=(1.2 * (k - 2.5), 0), components=[
        sprite("hole.png", S_PIECE), {"type": "Property", "pro": 0}]) for k in (3, 4)]
    board = node("board", pos=(-60, 50), scale=100, children=tiles, components=[
        {"type": "backup_swap_empty1", "ans_arr": [4, 3, 2, 1]}])
    return [board, caption("Tap a tile, then a gap: make the row read gap, gap, 2, 1")]


WALK = ["tap zoom_container/zoom14/board/b1", "wait 0.1", "tap zoom_container/zoom14/board/b4", "wait 0.6",
        "tap zoom_container/zoom14/board/b2", "wait 0.1", "tap zoom_container/zoom14/board/b3", "wait 0.6"]

FAIL = ["tap Bg1/pict14", "wait 0.4", "expect active zoom_container/zoom14",
        # a gap with nothing selected does nothing; tile 2 takes the selection from tile 1
        "tap zoom_container/zoom14/board/b3", "tap zoom_container/zoom14/board/b1",
        "tap zoom_container/zoom14/board/b2", "tap zoom_container/zoom14/board/b3", "wait 0.6",
        "expect log \"ans...1,3,2,4,\"",
        "tap zoom_container/zoom_close", "wait 0.5"]
