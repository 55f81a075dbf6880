"""View 1: the number lock, as three digit wheels."""
from common import S_PIECE, S_ZOOM, caption, collider, node, sprite

NUMBER = 1
TITLE = "Number lock"
ICON = ("wheel_4.png", 0.9)
# Tapping the frame shows the clue the lock asks for.
HOTSPOT = {"seen_true": "1"}


def children():
    wheels = []
    for i in range(1, 4):
        faces = [node("f%d" % d, active=(d == 0), components=[sprite("wheel_%d.png" % d, S_PIECE)])
                 for d in range(10)]
        wheels.append(node("w%d" % i, pos=(-1.1 + 1.1 * (i - 1), 0), components=[collider(0.8, 1.0)],
                           children=faces))
    lock = node("lock", scale=100, components=[
        {"type": "NumberLock", "answer": "2,4,6,", "background_available": True, "Skip": True}], children=[
        node("plate", components=[sprite("lock_body.png", S_ZOOM)])] + wheels)
    return [node("at", pos=(-40, 30), children=[lock]),
            caption("Number lock: set the wheels to 2 4 6 (tap a wheel to turn it)")]


def _turn(wheel, times):
    return ["tap zoom_container/zoom1/at/lock/w%d" % wheel, "wait 0.3"] * times


WALK = _turn(1, 2) + _turn(2, 4) + _turn(3, 6)

# A wrong setting keeps the lock open; leaving the view turns every wheel back to 0.
FAIL = (["tap Bg1/pict1", "wait 0.4", "expect active zoom_container/zoom1"] + _turn(1, 3) +
        ["expect log \"3,0,0,\"", "expect clear code_arr 1",
         "tap zoom_container/zoom_close", "wait 0.4", "expect inactive zoom_container/zoom1",
         "tap Bg1/pict1", "wait 0.4", "expect active zoom_container/zoom1/at/lock/w1/f0",
         "expect inactive zoom_container/zoom1/at/lock/w1/f3",
         "tap zoom_container/zoom_close", "wait 0.4"])
