"""View 11: the picture swap (Swap_Puzzle_No_crop): one picture shown by twelve pieces, each through its own
rounded mask; the pieces start shuffled by the kind's built-in start layout and swap with a side neighbour.
Its built-in values make a board that swaps can solve, so the scene sets only the picture."""
from collections import deque

from common import S_PIECE, caption, node

NUMBER = 11
TITLE = "Picture swap"
ICON = ("swap_picture.png", 0.3)

STEP = 1.2
# The kind's built-in start layout: piece k starts on slot START[k - 1].
START = [11, 5, 9, 7, 10, 1, 2, 12, 4, 8, 6, 3]


def place(slot):
    row, col = (slot - 1) // 4, (slot - 1) % 4
    return (STEP * (col - 1.5), STEP * (1 - row))


def _piece(k):
    x, y = place(k)
    rest = S_PIECE + 2 * k  # its own rest layer: the mask clips (rest - 1, rest]
    return node("b%d" % k, pos=(x, y), components=[
        {"type": "SpriteMask", "picture": "art/swap_mask.png", "custom_range": True,
         "front_sorting_order": rest, "back_sorting_order": rest - 1}], children=[
        node("bg", pos=(-x, -y), components=[
            {"type": "Sprite", "sorting_order": rest, "mask_interaction": "visible_inside"}])])


def children():
    board = node("board", pos=(-60, 50), scale=100, children=[_piece(k) for k in range(1, 13)],
                 components=[{"type": "Swap_Puzzle_No_crop", "swap_image": "art/swap_picture.png"}])
    return [board, caption("Swap side by side pieces until the picture is whole")]


def _neighbours(s):
    row, col = (s - 1) // 4, (s - 1) % 4
    out = []
    for dr, dc in ((0, -1), (0, 1), (-1, 0), (1, 0)):
        r, c = row + dr, col + dc
        if 0 <= r < 3 and 0 <= c < 4:
            out.append(r * 4 + c + 1)
    return out


def solve():
    """Swaps (piece, piece) that bring every piece home, slot by slot, never through a finished slot."""
    at = {k: START[k - 1] for k in range(1, 13)}  # piece -> slot
    swaps = []
    for s in range(1, 13):
        start = at[s]
        prev = {start: None}
        todo = deque([start])
        while todo:
            cur = todo.popleft()
            for nxt in _neighbours(cur):
                if nxt >= s and nxt not in prev:
                    prev[nxt] = cur
                    todo.append(nxt)
        path = [s]
        while prev[path[-1]] is not None:
            path.append(prev[path[-1]])
        path.reverse()
        for a, b in zip(path, path[1:]):
            other = next(k for k, v in at.items() if v == b)
            swaps.append((s, other))
            at[s], at[other] = b, a
    assert all(at[k] == k for k in at)
    return swaps


def _swap(a, b):
    return ["tap zoom_container/zoom11/board/b%d" % a, "wait 0.1", "tap zoom_container/zoom11/board/b%d" % b,
            "wait 0.4"]


WALK = ["wait 0.1"] + [line for a, b in solve() for line in _swap(a, b)]

# A refused swap (piece 6 on slot 1, piece 5 on slot 10), one legal swap, then the view closes and opens
# again: the arrangement is kept (piece 6 on slot 2), with no piece selected.
FAIL = (["tap Bg1/pict11", "wait 0.5", "expect active zoom_container/zoom11",
         "tap zoom_container/zoom11/board/b6", "tap zoom_container/zoom11/board/b5", "wait 0.2"] +
        _swap(6, 7) + ["tap zoom_container/zoom_close", "wait 0.5", "tap Bg1/pict11", "wait 0.4",
                       "expect active zoom_container/zoom11", "tap zoom_container/zoom_close", "wait 0.5"])
