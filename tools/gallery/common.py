"""What every gallery view builds with: the demo generator's node builders and sorting orders, the
close-up view's place, and a caption under it."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))

from make_demo_scene import (  # noqa: E402,F401  (re-exported for the view modules)
    S_PIECE, S_ZOOM, S_ZOOM_BG, art, button, collider, label, node, quad, sprite, text_node)

# Centre of the close-up backdrop in canvas pixels (clear of the inventory column).
VIEW_POS = (-60, 40)
# The instruction's box, centred in the frame: the width inside its gilded line less a margin, the
# bottom 14 px above that line. A long instruction wraps upwards, never over the frame's border.
CAPTION_POS = (0, -191)
CAPTION_BOX = [880, 90]


def caption(text):
    """The view's instruction, under the puzzle: one line, or more when it is long."""
    return node("caption", pos=CAPTION_POS, components=[
        label(text, 26, box=CAPTION_BOX, valign="bottom", wrap=True)])


def push_button(name, pos, text, target, component, method, width=1.4):
    """A brass push button with a caption that calls component.method on the node at `target`."""
    return node(name, pos=pos, components=[
        sprite("btn_blank.png", S_PIECE), collider(width, 0.64), button(target, component, method)], children=[
        node("text", scale=[0.01, 0.01, 1], components=[label(text, 24, "#3b2a17", S_PIECE + 1)])])


def view_path(number):
    """The scene path of view `number` (for Button targets)."""
    return "/zoom_container/zoom%d" % number
