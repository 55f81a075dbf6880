"""View 4: the rotate colour puzzle: a disc of twelve colours, two buttons that turn it on, six lamps.
Its clue is the colour chart on the wall (view 21)."""
from common import S_PIECE, S_ZOOM, caption, collider, label, node, sprite

NUMBER = 4
TITLE = "Rotate colour"
ICON = ("disc.png", 0.42)


def _step_button(name, x, step, text):
    return node(name, pos=(x, -1.55), components=[
        sprite("btn_blank.png", S_PIECE), collider(1.4, 0.64), {"type": "Property", "id": "button", "val": step}],
        children=[node("text", scale=[0.01, 0.01, 1], components=[label(text, 24, "#3b2a17", S_PIECE + 1)])])


def children():
    kids = [node("disc", pos=(-1.2, 0.35), components=[sprite("disc.png", S_ZOOM + 1)]),
            node("pointer", pos=(-1.2, 1.72), components=[sprite("pointer.png", S_ZOOM + 3)]),
            _step_button("btn1", 1.2, 1, "Turn +1"), _step_button("btn3", 2.8, 3, "Turn +3")]
    for k in range(1, 7):
        x = 0.9 + 0.46 * (k - 1)
        kids.append(node("lamp%d" % k, pos=(x, 0.6), components=[sprite("lamp_off.png", S_ZOOM + 1)]))
        kids.append(node("ans%d" % k, active=False, pos=(x, 0.6), components=[sprite("lamp_on.png", S_ZOOM + 2)]))
    kids.append(node("lamps", pos=(2.05, 1.1), scale=[0.01, 0.01, 1],
                     components=[label("Colours found", 24, "#f4ead2", S_ZOOM + 2)]))
    board = node("board", pos=(-60, 20), scale=100, children=kids, components=[
        {"type": "Rotate_Colour", "rot_mc": "disc", "Skip": True}])
    return [board, caption("Turn the disc so that the pointer shows the colour chart's colours in order")]


# Positions 2, 5, 6, 0, 8 and 10 in turn: the buttons' steps that reach them.
STEPS = [1, 1, 3, 1, 3, 3, 3, 3, 1, 1, 1, 1]


def _press(step):
    return ["tap zoom_container/zoom4/board/btn%d" % step, "wait 0.6"]


def _series():
    return [line for s in STEPS for line in _press(s)]


# The chart first: the puzzle needs its clue.
WALK_BEFORE = ["tap Bg1/note21", "wait 0.4", "expect active zoom_container/zoom21", "expect flag seen_arr 4",
               "tap zoom_container/zoom_close", "wait 0.4"]
WALK = _series()

# Without the chart: all six lamps light, the clue rule refuses ("hint_false") and no skip is offered;
# leaving the view puts the lamps out.
FAIL = (["tap Bg1/pict4", "wait 0.4", "expect active zoom_container/zoom4"] + _series() +
        ["expect active zoom_container/zoom4/board/ans6", "expect log \"hint_false\"", "expect clear code_arr 4",
         "wait 10", "expect inactive zoom_container/skip", "expect active zoom_container/zoom4",
         "tap zoom_container/zoom_close", "wait 0.4", "tap Bg1/pict4", "wait 0.4",
         "expect inactive zoom_container/zoom4/board/ans1", "tap zoom_container/zoom_close", "wait 0.4"])
