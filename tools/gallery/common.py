"""What every gallery view builds with: the demo generator's node builders and sorting orders, the
close-up view's place, and a caption under it."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))

from make_demo_scene import (  # noqa: E402,F401  (re-exported for the view modules)
    S_PIECE, S_ZOOM, S_ZOOM_BG, art, button, collider, label, node, quad, sprite, text_node)

# Centre of the close-up backdrop in canvas pixels (clear of the inventory column).
VIEW_POS = (-60, 40)
CAPTION_Y = -222


def caption(text, y=CAPTION_Y, size=26):
    """The view's instruction line, under the puzzle."""
    return text_node("caption", text, (-40, y), size)


def push_button(name, pos, text, target, component, method, width=1.4):
    """A brass push button with a caption that calls component.method on the node at `target`."""
    return node(name, pos=pos, components=[
        sprite("btn_blank.png", S_PIECE), collider(width, 0.64), button(target, component, method)], children=[
        node("text", scale=[0.01, 0.01, 1], components=[label(text, 24, "#3b2a17", S_PIECE + 1)])])


def view_path(number):
    """The scene path of view `number` (for Button targets)."""
    return "/zoom_container/zoom%d" % number
