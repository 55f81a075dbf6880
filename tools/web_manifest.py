#!/usr/bin/env python3
"""Writes SITE/manifest.json: the byte size of each file the page downloads
itself, so that its progress bar knows the whole from the start.

    tools/web_manifest.py SITE_DIR FILE...
"""
import json
import os
import sys


def main():
    site, names = sys.argv[1], sys.argv[2:]
    files = {n: os.path.getsize(os.path.join(site, n)) for n in names}
    with open(os.path.join(site, "manifest.json"), "w", encoding="utf-8") as out:
        json.dump({"files": files}, out, indent=1, sort_keys=True)
        out.write("\n")


if __name__ == "__main__":
    main()
