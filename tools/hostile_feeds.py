#!/usr/bin/env python3
"""Plays the demo's title against the worst feeds the body cap lets through and
reports the game's peak memory:

    python3 tools/hostile_feeds.py [--build build] [--seconds 10] [--max-rss-mib 300]

A server on 127.0.0.1 answers the demo's feed paths (scenes/demo/feeds) with
what a hostile or broken feed server could send within 16 MB: every picture an
8192 x 8192 PNG of one colour (about 270 KB on the wire), every list its own
entries followed by millions of zeros, every spreadsheet its own rows followed
by tens of thousands more. The game runs in a window on SDL's offscreen driver
(the only build that fetches feeds in real time) for --seconds, then is told to
stop (later if the feeds are still arriving). Exit 1 when its peak resident memory passes --max-rss-mib, or when it
crashed; the figures are printed either way. Standard library only.
"""
import argparse
import http.server
import json
import os
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..")
FEEDS = os.path.join(ROOT, "scenes", "demo", "feeds")
BODY_CAP = 16 * 1024 * 1024


def one_colour_png(side):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    row = b"\x00" + b"\x20\x60\xa0" * side
    pixels = zlib.compress(row * side, 9)
    header = struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", pixels) + chunk(b"IEND", b"")


def swollen_list(entries):
    text = json.dumps(entries)[:-1]
    room = BODY_CAP - len(text) - 64
    return (text + ",0" * (room // 2) + "]").encode()


def swollen_sheet(doc):
    """Every sheet's last row repeated until the body is near the cap."""
    sheets = [d for sheet in doc.get("sheets", []) for d in sheet.get("data", []) if d.get("rowData")]
    room = BODY_CAP - len(json.dumps(doc)) - 1024
    for data in sheets:
        one = len(json.dumps(data["rowData"][-1])) + 2
        data["rowData"] += [data["rowData"][-1]] * (room // len(sheets) // one)
    return json.dumps(doc).encode()


def hostile_body(path, port, big_png):
    if path.endswith(".png"):
        return big_png, "image/png"
    with open(path, "rb") as f:
        text = f.read().decode().replace("127.0.0.1:8765", "127.0.0.1:%d" % port)
    doc = json.loads(text)
    if isinstance(doc, list):
        return swollen_list(doc), "application/json"
    if isinstance(doc, dict) and "sheets" in doc:
        return swollen_sheet(doc), "application/json"
    return text.encode(), "application/json"


def serve(port_holder, big_png, served):
    root = os.path.realpath(FEEDS)

    class Hostile(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            rel = self.path.split("?", 1)[0].lstrip("/")
            path = os.path.realpath(os.path.join(root, rel))
            if not path.startswith(root + os.sep) or not os.path.isfile(path):
                self.send_error(404)
                return
            body, kind = hostile_body(path, port_holder[0], big_png)
            served.append((rel, len(body)))
            self.send_response(200)
            self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            try:
                self.wfile.write(body)
            except (BrokenPipeError, ConnectionResetError):
                pass

        def log_message(self, fmt, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Hostile)
    port_holder[0] = server.server_address[1]
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--build", default=os.path.join(ROOT, "build"))
    p.add_argument("--seconds", type=float, default=10)
    p.add_argument("--max-rss-mib", type=float, default=300)
    p.add_argument("--picture-side", type=int, default=8192, help="side of every picture served")
    a = p.parse_args()

    port = [0]
    served = []
    server = serve(port, one_colour_png(a.picture_side), served)
    with open(os.path.join(ROOT, "scenes", "demo", "feeds.settings.json")) as f:
        settings = json.loads(f.read().replace("127.0.0.1:8765", "127.0.0.1:%d" % port[0]))
    with tempfile.TemporaryDirectory(prefix="lk_hostile_") as tmp:
        settings_file = os.path.join(tmp, "settings.json")
        with open(settings_file, "w") as f:
            json.dump(settings, f)
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
        cmd = [os.path.join(a.build, "latchkey"), "play", os.path.join(ROOT, "scenes", "demo"),
               "--settings", settings_file, "--data-dir", os.path.join(tmp, "data"), "--seed", "1"]
        log_path = os.path.join(tmp, "stderr.txt")
        with open(log_path, "wb") as log:
            game = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=log)
            # At least --seconds, then until the feeds have been quiet for 3 s
            # (a busy machine fetches them later), and never past a minute.
            start = time.monotonic()
            last_count, last_change = 0, start
            while game.poll() is None:
                now = time.monotonic()
                if len(served) != last_count:
                    last_count, last_change = len(served), now
                if now - start >= a.seconds and now - last_change >= 3 or now - start >= 60:
                    break
                time.sleep(0.1)
            if game.poll() is None:
                game.send_signal(signal.SIGTERM)
            _, status, usage = os.wait4(game.pid, 0)
        server.shutdown()
        with open(log_path, "rb") as f:
            stderr = f.read()
    peak = usage.ru_maxrss / 1024.0
    code = os.waitstatus_to_exitcode(status)
    print("hostile_feeds: %d answers, %.1f MB sent; peak memory %.1f MiB (limit %.0f); stderr %d bytes; exit %d"
          % (len(served), sum(n for _, n in served) / 1e6, peak, a.max_rss_mib, len(stderr), code))
    for rel, n in served:
        print("  %s %d B" % (rel, n))
    failed = False
    if code not in (0, 128 + signal.SIGTERM):
        print("hostile_feeds: the game ended with %d; its last lines:\n%s" % (code, stderr[-3000:].decode(errors="replace")))
        failed = True
    if peak > a.max_rss_mib:
        print("hostile_feeds: peak memory %.1f MiB is over %.0f MiB" % (peak, a.max_rss_mib))
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
