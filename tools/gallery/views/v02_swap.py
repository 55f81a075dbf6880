"""View 2: the swap puzzle (swap mode): the demo's ship picture, three pairs of tiles swapped."""
import make_demo_scene as demo
from common import caption, node

NUMBER = 2
TITLE = "Swap tiles"
ICON = ("ship_whole.png", 0.35)


def children():
    board = demo.ship_swap()
    board["components"][0]["self_puzzle"] = True  # no clue needed here
    return [node("at", pos=(-60, 30), children=[board]),
            caption("Swap two tiles at a time until the ship is whole")]


def _swap(a, b):
    return ["tap zoom_container/zoom2/at/swap/b%d" % a, "wait 0.1", "tap zoom_container/zoom2/at/swap/b%d" % b,
            "wait 0.5"]


WALK = _swap(1, 9) + _swap(3, 7) + _swap(2, 6)

FAIL = []
