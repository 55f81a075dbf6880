"""View 6: find the difference: two cottages, six differences marked by circles that draw themselves in."""
from common import S_PIECE, S_ZOOM, caption, collider, node, sprite

NUMBER = 6
TITLE = "Find the difference"
ICON = ("diff_left.png", 0.3)

# The differences in picture pixels (origin top-left of the 360 x 300 picture) and their radius.
SPOTS = [(290, 60, 38), (115, 45, 30), (168, 240, 16), (211, 186, 24), (296, 170, 38), (60, 266, 28)]
LEFT_X, RIGHT_X, Y = -2.0, 1.9, 0.3


def _spot(name, centre_x, px, py, r):
    d = round(2 * r / 100, 3)
    return node(name, pos=(round(centre_x + (px - 180) / 100, 3), round(Y + (150 - py) / 100, 3)),
                components=[collider(d, d)], children=[
        node("circle", components=[{"type": "FillImage", "picture": "art/ring.png", "size": [d * 1.25, d * 1.25],
                                    "fill_method": "radial_360", "fill_amount": 0, "sorting_order": S_PIECE + 1}])])


def children():
    kids = [node("left", pos=(LEFT_X, Y), components=[sprite("diff_left.png", S_ZOOM + 1)]),
            node("right", pos=(RIGHT_X, Y), components=[sprite("diff_right.png", S_ZOOM + 1)])]
    for i, (px, py, r) in enumerate(SPOTS, 1):
        kids.append(_spot("a%d" % i, LEFT_X, px, py, r))
        kids.append(_spot("b%d" % i, RIGHT_X, px, py, r))
    board = node("board", pos=(-60, 10), scale=100, children=kids, components=[
        {"type": "Find_The_Difference", "total_differences": len(SPOTS), "Skip": True}])
    return [board, caption("Six things differ between the two pictures: tap them")]


WALK = [line for i in range(1, len(SPOTS) + 1)
        for line in ("tap zoom_container/zoom6/board/%s%d" % ("a" if i % 2 else "b", i), "wait 0.7")]

# A tap within 0.6 s of a hit is ignored.
FAIL = ["tap Bg1/pict6", "wait 0.4", "tap zoom_container/zoom6/board/a1", "tap zoom_container/zoom6/board/a2",
        "wait 0.7", "expect log \"click...1\"", "expect nolog \"click...2\"", "expect log \"cnt...1\"",
        "shot difference_marked", "tap zoom_container/zoom_close", "wait 0.4"]
