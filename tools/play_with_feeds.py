#!/usr/bin/env python3
"""Plays a script headless against the demo's feeds served on 127.0.0.1:

    python3 tools/play_with_feeds.py LATCHKEY DATA_DIR [SCRIPT ...] [--dead SETTING ...]
        [--status PATH=CODE ...] [-- PLAY_OPTIONS ...]

Starts tools/serve_feeds.py's server on a free port, writes
scenes/demo/feeds.settings.json pointed at that port, plays the SCRIPTs one
after the other as one script (DATA_DIR/../NAME.script.txt) on the demo
(`latchkey play scenes/demo --headless --seed 1` on a fresh DATA_DIR, with
PLAY_OPTIONS added: --platform browser, --monkey 3000 --seed 4 without a
script) and stops the server. --dead SETTING points that address at a
port nothing listens on; --status PATH=CODE has the server answer CODE for
paths starting with PATH (a feed that fails). Exits with the game's code.
Standard library only.
"""
import argparse
import http.server
import json
import os
import shutil
import socket
import subprocess
import sys
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import serve_feeds  # noqa: E402

DEMO = os.path.join(HERE, "..", "scenes", "demo")


def unused_port():
    """A port on 127.0.0.1 that was free a moment ago, with nothing listening."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def main():
    args = sys.argv[1:]
    extra = []
    if "--" in args:
        extra = args[args.index("--") + 1:]
        args = args[:args.index("--")]
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("latchkey")
    p.add_argument("data_dir")
    p.add_argument("scripts", nargs="*")
    p.add_argument("--dead", action="append", default=[], metavar="SETTING")
    p.add_argument("--status", action="append", metavar="PATH=CODE")
    a = p.parse_args(args)

    root = os.path.realpath(os.path.join(DEMO, "feeds"))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0),
                                             serve_feeds.handler(root, serve_feeds.parse_statuses(a.status)))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    try:
        port = server.server_address[1]
        with open(os.path.join(DEMO, "feeds.settings.json")) as f:
            settings = json.loads(f.read().replace("127.0.0.1:8765", "127.0.0.1:%d" % port))
        dead = unused_port()
        for key in a.dead:
            if key not in settings:
                sys.exit("play_with_feeds: no setting '%s'" % key)
            settings[key] = settings[key].replace("127.0.0.1:%d" % port, "127.0.0.1:%d" % dead)
        shutil.rmtree(a.data_dir, ignore_errors=True)
        os.makedirs(a.data_dir)
        beside = os.path.join(os.path.dirname(os.path.abspath(a.data_dir)), os.path.basename(a.data_dir))
        settings_file = beside + ".settings.json"
        with open(settings_file, "w") as f:
            json.dump(settings, f)
        cmd = [a.latchkey, "play", DEMO, "--headless", "--settings", settings_file, "--data-dir", a.data_dir]
        if "--seed" not in extra:
            cmd += ["--seed", "1"]
        if a.scripts:
            script_file = beside + ".script.txt"
            with open(script_file, "w") as out:
                for name in a.scripts:
                    with open(name) as f:
                        out.write("# ---- %s\n%s\n" % (name, f.read()))
            cmd += ["--script", script_file]
        return subprocess.call(cmd + extra)
    finally:
        server.shutdown()
        server.server_close()


if __name__ == "__main__":
    sys.exit(main())
