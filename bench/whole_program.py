#!/usr/bin/env python3
"""Whole-program figures of the latchkey program against the bare floor program.

For each case it starts the program in a window (under Xvfb when no display
is given), reads the first-frame line both programs print, lets the program
sit still, and measures:
  first frame   from the process's start (the moment before exec) to the
                first swap, on the monotonic clock
  peak RSS      VmHWM once the program has sat still
  idle CPU      per thread, from /proc/PID/task/*/schedstat over the still span
  exit          from the quit (SIGTERM, or with --quit close the window's
                close button) to the process's end, seen through a pidfd
Figures are medians over the rounds and are meant to be read as ratios;
each round runs every case once, so a program and its floor share the load.

  bench/whole_program.py [--build build] [--rounds 5] [--idle 5] [--cases demo,room60,...]
                         [--baseline OTHER_BUILD]

Cases: demo (the title), demo_play_room (a played run clicked into the
first room through the X test extension, its music playing, then still),
demo_room (a scripted run in a window reaching that room: it steps its
virtual clock at 60 frames a second, so it is never still), room60 (a
generated still room of 60 distinct pictures), and floor programs with the
same pictures (floor_title, floor_play_room: the pictures on the played
room's last frame, floor_demo_all, floor_room60).
"""
import argparse
import os
import re
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIRST = re.compile(r"first frame: ([0-9.]+) ms after start \(monotonic ([0-9.]+) ms\), (\d+) pictures(.*)")
LAST = re.compile(r"last frame: (\d+) pictures(.*)")


def png(path, w, h, seed):
    rows = bytearray()
    for y in range(h):
        rows.append(0)
        for x in range(w):
            v = (x * 7 + y * 13 + seed * 31) & 255
            rows += bytes((v, (v * 3 + seed) & 255, (x ^ y ^ seed) & 255, 255))
    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b""))


def make_room60(folder, count=60, size=128):
    """A still room: a canvas of `count` sprites, each with its own picture."""
    os.makedirs(folder, exist_ok=True)
    children = []
    for i in range(count):
        name = "p%02d.png" % i
        png(os.path.join(folder, name), size, size, i)
        x = -560 + (i % 10) * 124
        y = 300 - (i // 10) * 124
        children.append('{"name": "s%d", "position": [%d, %d, 0], "scale": [100, 100, 1], '
                        '"components": [{"type": "Sprite", "picture": "%s", "sorting_order": %d}]}'
                        % (i, x, y, name, i))
    with open(os.path.join(folder, "scene.json"), "w") as f:
        f.write('{"nodes": {"name": "Canvas", "scale": [0.01, 0.01, 1], "children": [\n  %s]}}\n'
                % ",\n  ".join(children))
    return [os.path.join(folder, "p%02d.png" % i) for i in range(count)]


def monotonic_ms():
    return time.clock_gettime(time.CLOCK_MONOTONIC) * 1000.0


def thread_times(pid):
    """{thread name (with tid): nanoseconds on a CPU}"""
    out = {}
    base = "/proc/%d/task" % pid
    try:
        tids = os.listdir(base)
    except OSError:
        return out
    for tid in tids:
        try:
            with open("%s/%s/comm" % (base, tid)) as f:
                name = f.read().strip()
            with open("%s/%s/schedstat" % (base, tid)) as f:
                ns = int(f.read().split()[0])
        except OSError:
            continue
        out["%s/%s" % (name, tid)] = ns
    return out


def vm_hwm_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def quit_and_wait(p, quit, timeout_s=10.0):
    """Milliseconds from the quit (`quit()`: SIGTERM, or the window's close
    button) to the process's end.

    Waits on a pidfd: Popen.wait(timeout) polls with growing sleeps (0.5,
    1, 2 ... ms), which would round every exit up to the next step."""
    fd = os.pidfd_open(p.pid)
    try:
        poller = select.poll()
        poller.register(fd, select.POLLIN)
        q0 = monotonic_ms()
        quit()
        ended = poller.poll(timeout_s * 1000)
        exit_ms = monotonic_ms() - q0
    finally:
        os.close(fd)
    if not ended:
        p.kill()
    p.wait()
    return exit_ms


class Pointer:
    """Clicks in the bench's own display through the X test extension, as a
    player's mouse would (the window sits at the screen's top left there)."""

    def __init__(self, display):
        import ctypes
        self.ct = ctypes
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xt = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.xt.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                 ctypes.c_ulong]
        self.xt.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        self.x11.XInternAtom.restype = ctypes.c_ulong
        self.x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 4
        self.x11.XGetWindowProperty.argtypes = ([ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long,
                                                 ctypes.c_long, ctypes.c_int, ctypes.c_ulong] + [ctypes.c_void_p] * 5)
        self.x11.XFree.argtypes = [ctypes.c_void_p]
        self.x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        self.d = self.x11.XOpenDisplay(display.encode())
        if not self.d:
            raise RuntimeError("cannot open display " + display + " for clicks")

    def close_window(self, pid):
        """Asks the window of process `pid` to close, as its close button
        would (WM_DELETE_WINDOW); false when no such window is found."""
        ct, x11 = self.ct, self.x11
        root = x11.XDefaultRootWindow(self.d)
        pid_atom = x11.XInternAtom(self.d, b"_NET_WM_PID", False)
        protocols = x11.XInternAtom(self.d, b"WM_PROTOCOLS", False)
        delete = x11.XInternAtom(self.d, b"WM_DELETE_WINDOW", False)
        r, parent, children, n = ct.c_ulong(), ct.c_ulong(), ct.POINTER(ct.c_ulong)(), ct.c_uint()
        if not x11.XQueryTree(self.d, root, ct.byref(r), ct.byref(parent), ct.byref(children), ct.byref(n)):
            return False
        target = None
        for i in range(n.value):
            w = children[i]
            kind, fmt, count, after = ct.c_ulong(), ct.c_int(), ct.c_ulong(), ct.c_ulong()
            prop = ct.POINTER(ct.c_ulong)()
            if x11.XGetWindowProperty(self.d, w, pid_atom, 0, 1, False, 6, ct.byref(kind), ct.byref(fmt),
                                      ct.byref(count), ct.byref(after), ct.byref(prop)) == 0 and count.value:
                if prop[0] == pid:
                    target = w
                x11.XFree(prop)
            if target:
                break
        x11.XFree(children)
        if not target:
            return False

        class ClientMessage(ct.Structure):
            _fields_ = [("type", ct.c_int), ("serial", ct.c_ulong), ("send_event", ct.c_int),
                        ("display", ct.c_void_p), ("window", ct.c_ulong), ("message_type", ct.c_ulong),
                        ("format", ct.c_int), ("data", ct.c_long * 5), ("pad", ct.c_long * 12)]

        e = ClientMessage(type=33, window=target, message_type=protocols, format=32)
        e.data[0] = delete
        x11.XSendEvent(self.d, target, False, 0, ct.byref(e))
        x11.XFlush(self.d)
        return True

    def click(self, x, y):
        self.xt.XTestFakeMotionEvent(self.d, -1, x, y, 0)
        self.x11.XFlush(self.d)
        time.sleep(0.05)
        self.xt.XTestFakeButtonEvent(self.d, 1, 1, 0)
        self.x11.XFlush(self.d)
        time.sleep(0.05)
        self.xt.XTestFakeButtonEvent(self.d, 1, 0, 0)
        self.x11.XFlush(self.d)


def run_once(cmd, env, idle_seconds, settle_seconds=1.0, timeout=30.0, actions=None, pointer=None):
    """`actions`, when given, runs once the first frame is on screen (clicks
    and the waits between them), before the settle span. With `pointer` the
    quit is the window's close button, else SIGTERM."""
    t0 = monotonic_ms()
    p = subprocess.Popen(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    try:
        found = {}
        last = {}
        lines = []
        ready = threading.Event()

        def reader():
            for line in p.stdout:
                lines.append(line)
                m = FIRST.search(line)
                if m and not found:
                    found.update(mono=float(m.group(2)), pictures=int(m.group(3)), names=m.group(4).split())
                    ready.set()
                m = LAST.search(line)
                if m:
                    last.update(count=int(m.group(1)), names=m.group(2).split())
            ready.set()

        read = threading.Thread(target=reader, daemon=True)
        read.start()
        if not ready.wait(timeout) or not found:
            p.kill()
            p.wait()
            raise RuntimeError("no first-frame line from %s:\n%s" % (" ".join(cmd), "".join(lines[-20:])))
        if actions:
            actions()
        time.sleep(settle_seconds)
        before = thread_times(p.pid)
        b0 = monotonic_ms()
        time.sleep(idle_seconds)
        after = thread_times(p.pid)
        span_ns = (monotonic_ms() - b0) * 1e6
        rss = vm_hwm_kib(p.pid)
        per_thread = {}
        for k, v in after.items():
            per_thread[k.split("/")[0]] = per_thread.get(k.split("/")[0], 0.0) + (v - before.get(k, v)) / span_ns * 100
        def quit():
            if pointer and pointer.close_window(p.pid):
                return
            if pointer:
                print("note: no window of %d to close; SIGTERM instead" % p.pid, file=sys.stderr)
            p.send_signal(signal.SIGTERM)

        exit_ms = quit_and_wait(p, quit)
        read.join(5)
        return {
            "first_ms": found["mono"] - t0,
            "pictures": found["pictures"],
            "names": found["names"],
            "last_names": last.get("names", []),
            "last_count": last.get("count", 0),
            "rss_mib": rss / 1024.0,
            "idle_pct": sum(per_thread.values()),
            "threads": per_thread,
            "exit_ms": exit_ms,
        }
    except BaseException:
        # A failed or stopped round leaves no program behind.
        if p.poll() is None:
            p.kill()
            p.wait()
        raise


def median_of(rounds):
    keys = ["first_ms", "rss_mib", "idle_pct", "exit_ms"]
    out = {k: statistics.median(r[k] for r in rounds) for k in keys}
    names = set()
    for r in rounds:
        names.update(r["threads"])
    out["threads"] = {n: statistics.median(r["threads"].get(n, 0.0) for r in rounds) for n in sorted(names)}
    out["pictures"] = rounds[0]["last_count"] or rounds[0]["pictures"]
    out["names"] = rounds[0]["names"]
    return out


def start_xvfb():
    if os.environ.get("DISPLAY"):
        return None, os.environ["DISPLAY"]
    for n in range(91, 120):
        if not os.path.exists("/tmp/.X11-unix/X%d" % n) and not os.path.exists("/tmp/.X%d-lock" % n):
            proc = subprocess.Popen(["Xvfb", ":%d" % n, "-screen", "0", "1280x720x24", "-nolisten", "tcp"],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            for _ in range(100):
                if os.path.exists("/tmp/.X11-unix/X%d" % n):
                    return proc, ":%d" % n
                time.sleep(0.05)
            proc.kill()
    raise RuntimeError("no Xvfb display could be started")


def ratio(a, b):
    return "%.2f x" % (a / b) if b > 0 else "-"


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--idle", type=float, default=5.0, help="seconds of stillness measured per round")
    ap.add_argument("--quit", choices=("term", "close"), default="term",
                    help="how each run is ended: SIGTERM, or the window's close button (the bench's own display)")
    ap.add_argument("--baseline", help="a build folder whose latchkey runs every latchkey case too (as CASE@base), "
                                       "in the same rounds, for before/after figures")
    ap.add_argument("--cases", default="demo,floor_title,floor_demo_all,room60,floor_room60,demo_play_room,"
                                       "floor_play_room,demo_room")
    args = ap.parse_args()
    # A stopped benchmark still takes its display and programs down.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))

    latchkey = os.path.join(args.build, "latchkey")
    floor = os.path.join(args.build, "latchkey_floor")
    demo = os.path.join(ROOT, "scenes", "demo")
    work = tempfile.mkdtemp(prefix="lk-bench-")
    xvfb, display = start_xvfb()
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER=os.environ.get("SDL_AUDIODRIVER", "dummy"))
    env.pop("SDL_VIDEODRIVER", None)
    try:
        room60 = make_room60(os.path.join(work, "room60"))
        script = os.path.join(work, "room.txt")
        with open(script, "w") as f:
            f.write("tap Title/Play_Page/Instructions\ntap Title/inst/Play\nwait 600\n")
        title_pictures = []
        room_pictures = []
        pointer = None

        def into_room():
            # The title's Instructions, then the instructions' Play: the
            # first room, its music playing.
            pointer.click(640, 625)
            time.sleep(0.8)
            pointer.click(640, 545)
            time.sleep(1.5)

        play_room = [latchkey, "play", demo, "--seed", "1", "--first-frame-report"]
        cases = args.cases.split(",")
        if any(c.endswith("play_room") for c in cases) or args.quit == "close":
            if not xvfb:
                print("note: the play_room cases click at the screen's top left; with DISPLAY given the window "
                      "must sit there", file=sys.stderr)
            pointer = Pointer(display)
        commands = {}
        for case in cases:
            data = os.path.join(work, "data-" + case)
            if case == "demo":
                cmd = [latchkey, "play", demo, "--data-dir", data, "--seed", "1", "--first-frame-report"]
            elif case == "demo_room":
                cmd = [latchkey, "play", demo, "--script", script, "--data-dir", data, "--seed", "1",
                       "--first-frame-report"]
            elif case == "demo_play_room":
                cmd = play_room + ["--data-dir", data]
            elif case == "room60":
                cmd = [latchkey, "play", os.path.join(work, "room60"), "--data-dir", data, "--first-frame-report"]
            elif case == "floor_title":
                if not title_pictures:
                    shutil.rmtree(data, ignore_errors=True)
                    title_pictures = run_once([latchkey, "play", demo, "--data-dir", data, "--seed", "1",
                                               "--first-frame-report"], env, 0.1)["names"]
                cmd = [floor] + [os.path.join(demo, n) for n in title_pictures]
            elif case == "floor_play_room":
                if not room_pictures:
                    shutil.rmtree(data, ignore_errors=True)
                    room_pictures = run_once(play_room + ["--data-dir", data], env, 0.1,
                                             actions=into_room)["last_names"]
                    if not room_pictures:
                        sys.exit("no last-frame line from the played room")
                cmd = [floor] + [os.path.join(demo, n) for n in room_pictures]
            elif case == "floor_demo_all":
                art = os.path.join(demo, "art")
                cmd = [floor] + sorted(os.path.join(art, n) for n in os.listdir(art) if n.endswith(".png"))
            elif case == "floor_room60":
                cmd = [floor] + room60
            else:
                sys.exit("unknown case " + case)
            commands[case] = (cmd, data)
        if args.baseline:
            # The same latchkey cases with the other program, each run next to its own.
            with_base = []
            for case in cases:
                with_base.append(case)
                cmd, data = commands[case]
                if cmd[0] == latchkey:
                    commands[case + "@base"] = ([os.path.join(args.baseline, "latchkey")] + cmd[1:],
                                                data + "-base")
                    with_base.append(case + "@base")
            cases = with_base
        print("load average at the start: %.2f %.2f %.2f" % os.getloadavg(), flush=True)
        # Round by round across the cases, so that a program and its floor
        # meet the same load on a shared machine and their ratio holds.
        rounds = {case: [] for case in cases}
        for _ in range(args.rounds):
            for case in cases:
                cmd, data = commands[case]
                shutil.rmtree(data, ignore_errors=True)
                rounds[case].append(run_once(cmd, env, args.idle,
                                             actions=into_room if case.startswith("demo_play_room") else None,
                                             pointer=pointer if args.quit == "close" else None))
        results = {}
        for case in cases:
            results[case] = median_of(rounds[case])
            r = results[case]
            print("%-19s first frame %7.1f ms  peak RSS %6.1f MiB  idle %6.2f %%  exit %6.1f ms  (%d pictures)"
                  % (case, r["first_ms"], r["rss_mib"], r["idle_pct"], r["exit_ms"], r["pictures"]), flush=True)
            busy = {n: v for n, v in r["threads"].items() if v >= 0.005}
            if busy:
                print("%-19s   per thread: %s" % ("", ", ".join("%s %.2f %%" % kv for kv in busy.items())),
                      flush=True)
        pairs = (("demo", "floor_title"), ("room60", "floor_room60"), ("demo_play_room", "floor_play_room"))
        for a, b in [p for pair in pairs for p in (pair, (pair[0] + "@base", pair[1]))]:
            if a in results and b in results:
                ra, rb = results[a], results[b]
                print("%s / %s: first frame %s, peak RSS %s (%+.1f MiB), exit %s, idle %.2f %% / %.2f %%"
                      "  (load %.2f)"
                      % (a, b, ratio(ra["first_ms"], rb["first_ms"]), ratio(ra["rss_mib"], rb["rss_mib"]),
                         ra["rss_mib"] - rb["rss_mib"], ratio(ra["exit_ms"], rb["exit_ms"]), ra["idle_pct"],
                         rb["idle_pct"], os.getloadavg()[0]), flush=True)
        print("load average at the end: %.2f %.2f %.2f" % os.getloadavg())
    finally:
        if xvfb:
            xvfb.kill()
            xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
