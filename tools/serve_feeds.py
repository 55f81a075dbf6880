#!/usr/bin/env python3
"""Serves a feed folder (default scenes/demo/feeds) on 127.0.0.1, so the demo
shows its own ads, banners and more-games popup with local pictures:

    python3 tools/serve_feeds.py [--port 8765] [--dir scenes/demo/feeds] [--status PATH=CODE ...]
    tools/play.sh scenes/demo --settings scenes/demo/feeds.settings.json

A request's path (its query string dropped) names a file under the folder.
On another port than 8765 the feeds' own addresses (127.0.0.1:8765) are
answered as that port's; --port 0 takes a free one and prints it. --status
answers every path starting with PATH with the status CODE instead (a feed
that fails). Answers allow any origin, so the browser build on another port
can read them. Standard library only.
"""
import argparse
import http.server
import os
import sys

TYPES = {".json": "application/json", ".png": "image/png", "": "application/json"}
HOME = b"127.0.0.1:8765"


def handler(root, statuses=None):
    """statuses: {path prefix: status} answered instead of the files."""
    statuses = statuses or {}

    class Feeds(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            rel = self.path.split("?", 1)[0].lstrip("/")
            for prefix, status in statuses.items():
                if rel.startswith(prefix.lstrip("/")):
                    self.send_error(status, "failing on purpose")
                    return
            path = os.path.realpath(os.path.join(root, rel))
            if not path.startswith(root + os.sep) or not os.path.isfile(path):
                self.send_error(404, "no such feed")
                return
            with open(path, "rb") as f:
                body = f.read()
            if not path.endswith(".png"):
                body = body.replace(HOME, ("127.0.0.1:%d" % self.server.server_address[1]).encode())
            self.send_response(200)
            self.send_header("Content-Type", TYPES.get(os.path.splitext(path)[1], "application/octet-stream"))
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Access-Control-Allow-Origin", "*")
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, fmt, *args):
            # Query strings (a service key, say) stay out of the log.
            sys.stderr.write("serve_feeds: %s %s\n" % (self.command, self.path.split("?", 1)[0]))
    return Feeds


def parse_statuses(items):
    out = {}
    for item in items or []:
        prefix, _, code = item.rpartition("=")
        out[prefix] = int(code)
    return out


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--port", type=int, default=8765)
    p.add_argument("--dir", default=os.path.join(here, "..", "scenes", "demo", "feeds"))
    p.add_argument("--status", action="append", metavar="PATH=CODE", help="answer paths starting with PATH with CODE")
    a = p.parse_args()
    root = os.path.realpath(a.dir)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", a.port), handler(root, parse_statuses(a.status)))
    print("serve_feeds: %s on http://127.0.0.1:%d" % (root, server.server_address[1]), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
