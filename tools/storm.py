#!/usr/bin/env python3
"""Kills the game with SIGKILL at random moments of the demo's walkthrough, while
it saves, and resumes after each kill: the save on disk must always be one the
game wrote (never a part of one, never older than the last one seen on disk
before the kill) and must load on the next start without being kept aside.

    tools/storm.py [--kills N] [--seed S] [--binary build/latchkey] [--scene scenes/demo]

Prints the kills, the saves seen and the saves lost; exits 1 when any was lost.
"""
import argparse
import json
import os
import random
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time

MEMBERS = [("hit_arr", "bool[105]"), ("obj_eff_arr1", "bool[105]"), ("obj_arr", "bool[105]"),
           ("seen_arr", "bool[105]"), ("code_arr", "bool[105]"), ("door_arr", "bool[105]"),
           ("inv_arr", "int32[]"), ("resume", "bool")]


def save_name(scene):
    """The save file of the scene's game: Global's game_name + ".txt"."""
    with open(os.path.join(scene, "scene.json"), encoding="utf-8") as f:
        root = json.load(f)["nodes"]
    for c in root.get("components", []):
        if c.get("type") == "Global":
            return c.get("game_name", "Tavlo_template_v33") + ".txt"
    return "Tavlo_template_v33.txt"


class Unreadable(Exception):
    pass


class Cbor:
    """Just enough of the save's shape (docs/save-format.md), strictly."""

    def __init__(self, data):
        self.data, self.at = data, 0

    def head(self):
        if self.at >= len(self.data):
            raise Unreadable("cut short")
        b = self.data[self.at]
        self.at += 1
        major, info = b >> 5, b & 31
        if info < 24:
            return major, info
        if info > 27:
            raise Unreadable("bad length")
        n = 1 << (info - 24)
        if self.at + n > len(self.data):
            raise Unreadable("cut short")
        v = int.from_bytes(self.data[self.at:self.at + n], "big")
        self.at += n
        return major, v

    def expect(self, major, value=None):
        m, v = self.head()
        if m != major or (value is not None and v != value):
            raise Unreadable("unexpected item")
        return v

    def text(self):
        n = self.expect(3)
        s = self.data[self.at:self.at + n]
        self.at += n
        return s.decode()

    def boolean(self):
        b = self.data[self.at:self.at + 1]
        if b not in (b"\xf4", b"\xf5"):
            raise Unreadable("not a boolean")
        self.at += 1
        return b == b"\xf5"


def decode(data):
    r = Cbor(data)
    r.expect(4, 3)
    if r.text() != "SaveData":
        raise Unreadable("not SaveData")
    r.expect(4, 8)
    for name, kind in MEMBERS:
        r.expect(4, 2)
        if (r.text(), r.text()) != (name, kind):
            raise Unreadable("members")
    r.expect(4, 8)
    tables = []
    for _ in range(6):
        r.expect(4, 105)
        tables.append(frozenset(i for i in range(105) if r.boolean()))
    r.expect(6, 78)
    n = r.expect(2)
    raw = data[r.at:r.at + n]
    r.at += n
    inv = list(struct.unpack("<%di" % (n // 4), raw))
    resume = r.boolean()
    if r.at != len(data):
        raise Unreadable("trailing bytes")
    return tables, inv, resume


def covers(newer, older):
    """Flags are never cleared within a game: a later save holds every earlier flag."""
    return all(a >= b for a, b in zip(newer[0], older[0]))


def watch(path, seen, stop):
    """Every distinct save that appears on disk, in order, with the time it was seen."""
    last = None
    while not stop.is_set():
        try:
            with open(path, "rb") as f:
                data = f.read()
        except OSError:
            data = None
        if data is not None and data != last:
            last = data
            seen.append((time.monotonic(), data))
        time.sleep(0.0005)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--kills", type=int, default=200)
    ap.add_argument("--seed", type=int, default=1)
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap.add_argument("--binary", default=os.path.join(root, "build", "latchkey"))
    ap.add_argument("--scene", default=os.path.join(root, "scenes", "demo"))
    args = ap.parse_args()
    rng = random.Random(args.seed)
    work = tempfile.mkdtemp(prefix="latchkey-storm-%d-" % os.getpid())
    script = os.path.join(args.scene, "walkthrough.txt")
    save = save_name(args.scene)

    # No --shots: the walkthrough's screenshots then go to the data folder as
    # plain pictures, instead of each frame being drawn with GL for them,
    # which only slows the storm (the saves are what it watches).
    def play(data_dir, extra):
        return [args.binary, "play", args.scene, "--headless", "--data-dir", data_dir, "--seed", "1"] + extra

    # How long a whole walkthrough takes here, and the save it ends with.
    ref = os.path.join(work, "reference")
    start = time.monotonic()
    subprocess.run(play(ref, ["--script", script]), check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    length = time.monotonic() - start
    with open(os.path.join(ref, save), "rb") as f:
        final = decode(f.read())

    kills = lost = saves_seen = 0
    problems = []
    began = time.monotonic()
    for k in range(args.kills):
        data_dir = os.path.join(work, "run")
        shutil.rmtree(data_dir, ignore_errors=True)
        os.makedirs(data_dir)
        path = os.path.join(data_dir, save)
        seen, stop = [], threading.Event()
        watcher = threading.Thread(target=watch, args=(path, seen, stop))
        watcher.start()
        game = subprocess.Popen(play(data_dir, ["--script", script]), stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        time.sleep(rng.uniform(0.02, length))
        killed_at = time.monotonic()
        game.send_signal(signal.SIGKILL)
        game.wait()
        stop.set()
        watcher.join()
        kills += 1
        saves_seen += len(seen)
        why = None
        try:
            with open(path, "rb") as f:
                after = f.read()
        except FileNotFoundError:
            after = None
        # The last save seen on disk before the kill; what is there now is it or a later one.
        before = None
        for at, data in seen:
            try:
                state = decode(data)
                if at < killed_at:
                    before = state
            except Unreadable as e:
                why = why or "a save seen on disk was unreadable (%s)" % e
        if after is None:
            # Only before the first save, or in the moment the title's play button deletes it.
            if before and (any(before[0]) or before[2]):
                why = why or "the save vanished"
        else:
            try:
                state = decode(after)
                if before and not covers(state, before):
                    why = why or "the save went back to an older one"
                if not covers(final, state):
                    why = why or "the save holds flags the walkthrough never sets"
            except Unreadable as e:
                why = why or "the save is unreadable (%s)" % e
        # The next start must load it as it is.
        resumed = subprocess.run(play(data_dir, ["--frames", "30"]), stdout=subprocess.PIPE,
                                 stderr=subprocess.STDOUT, text=True)
        if resumed.returncode != 0:
            why = why or "the resumed game failed (exit %d)" % resumed.returncode
        elif "unreadable" in resumed.stdout or any(".unreadable-" in n for n in os.listdir(data_dir)):
            why = why or "the resumed game found the save unreadable"
        if why:
            lost += 1
            problems.append("kill %d: %s" % (k + 1, why))
    took = time.monotonic() - began
    shutil.rmtree(work, ignore_errors=True)
    for p in problems[:20]:
        print(p)
    print("storm: %d kills during the walkthrough (%.2f s each), %d saves seen on disk, %d saves lost, %.0f s"
          % (kills, length, saves_seen, lost, took))
    return 1 if lost else 0


if __name__ == "__main__":
    sys.exit(main())
