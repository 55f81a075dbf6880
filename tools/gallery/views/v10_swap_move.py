"""View 10: the swap move puzzle (Swap_Move): four number tiles, one swap pair and a ring button that turns
all four one place clockwise. Its built-in counts are 0, so the scene gives counts and tables."""
from common import S_PIECE, caption, collider, node, push_button, sprite, view_path

NUMBER = 10
TITLE = "Swap and turn"
ICON = ("num_4.png", 0.8)


def _tile(k):
    x = 0.62 * (1 if (k - 1) % 2 else -1)
    y = 0.62 * (1 if k <= 2 else -1)
    return node("b%d" % k, pos=(x, y), components=[sprite("num_%d.png" % k, S_PIECE)])


def children():
    board = node("board", pos=(-60, 50), scale=100, children=[_tile(k) for k in range(1, 5)] + [
        node("btn1", pos=(2.3, 0), components=[sprite("ring.png", S_PIECE), collider(1.0, 1.0)])],
        components=[{"type": "Swap_Move", "total_objects": 4, "check_count": 4, "total_buttons": 1,
                     # slots 1 and 3 (the left column) swap; the ring runs clockwise
                     "path_arr": ["3", "", "1", ""], "ring_arr": ["1,2,4,3,1"], "ans_arr": [2, 4, 3, 1]}])
    return [board, caption("Turn the ring (right), then swap the left tiles: make it read 4 1 / 3 2")]


WALK = ["tap zoom_container/zoom10/board/btn1", "wait 1.1",
        # the ring took 3 to slot 1 and 4 to slot 3
        "tap zoom_container/zoom10/board/b3", "wait 0.1", "tap zoom_container/zoom10/board/b4", "wait 0.5"]

# Tile 2's slot swaps with nothing, so it cannot be selected; the ring turns 1 -> 2 -> 4 -> 3 -> 1 in one
# frame and is checked 0.5 s later; closing the view puts every tile home.
FAIL = ["tap Bg1/pict10", "wait 0.4", "expect active zoom_container/zoom10",
        "tap zoom_container/zoom10/board/b2", "tap zoom_container/zoom10/board/btn1",
        "expect log \"0000000000001.....5\"", "expect log \"2222222222222\"", "wait 1.1",
        "tap zoom_container/zoom_close", "wait 0.5"]
