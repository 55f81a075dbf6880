"""View 15: the move puzzle (move_puzzle1): four tokens on a ring turned by one button; red tokens belong at
the bottom, blue ones at the top. Its built-in board cannot be solved, so the scene gives its own."""
from common import S_PIECE, caption, collider, node, sprite

NUMBER = 15
TITLE = "Ring turn"
ICON = ("ring.png", 0.8)
# The last frame ends the gallery: solving it is the final goal.
HOTSPOT = {"char_scale": 1}

TOKENS = ["token_red.png", "token_red.png", "token_blue.png", "token_blue.png"]


def children():
    tokens = []
    for k, pic in enumerate(TOKENS, 1):
        x = 0.62 * (1 if (k - 1) % 2 else -1)
        y = 0.62 * (1 if k <= 2 else -1)
        tokens.append(node("b%d" % k, pos=(x, y), components=[sprite(pic, S_PIECE)]))
    tokens.append(node("btn1", pos=(2.3, 0), components=[sprite("ring.png", S_PIECE), collider(1.0, 1.0)]))
    board = node("board", pos=(-60, 50), scale=100, children=tokens, components=[
        {"type": "move_puzzle1", "total_objects": 4, "total_buttons": 1, "ring_arr": ["1,2,4,3,1"],
         "ans_arr": [3, 4, 1, 2], "group_size": 2}])
    return [board, caption("Turn the ring until the red tokens are at the bottom")]


WALK = ["tap zoom_container/zoom15/board/btn1", "wait 1.1", "tap zoom_container/zoom15/board/btn1", "wait 1.1"]

# A press during a turn is ignored; after one turn the tokens are not home yet.
FAIL = ["tap Bg1/pict15", "wait 0.4", "expect active zoom_container/zoom15",
        "tap zoom_container/zoom15/board/btn1", "wait 0.1", "tap zoom_container/zoom15/board/btn1", "wait 1.1",
        "expect log \"ans...2,4,1,3,\"", "tap zoom_container/zoom_close", "wait 0.5"]
