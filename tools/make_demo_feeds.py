#!/usr/bin/env python3
"""Writes scenes/demo/feeds/, the local feeds of the demo room: the own-ads
and more-games spreadsheets (the spreadsheet service's version-4 answer),
the more-games JSON copies, the completion games JSON, the ad controller
and their pictures. tools/serve_feeds.py serves the folder on 127.0.0.1 and
scenes/demo/feeds.settings.json points the game at it. Standard library
only. Run from the repository root:

    python3 tools/make_demo_feeds.py
"""
import json
import os
import struct
import sys
import zlib

ROOT = os.path.join(os.path.dirname(__file__), "..", "scenes", "demo", "feeds")
SETTINGS = os.path.join(os.path.dirname(__file__), "..", "scenes", "demo", "feeds.settings.json")
PORT = 8765
BASE = "http://127.0.0.1:%d" % PORT
OWN_ADS_ID = "DemoOwnAds0123456789abcdefghijklmnopqrstuvwx"      # 44 characters
MORE_GAMES_ID = "DemoMoreGames3456789abcdefghijklmnopqrstuvwx"   # 44 characters
KEY = "DemoKey-not-a-secret_0123456789abcdefgh"                  # 39 characters
ACCOUNTS = ["TVL", "Ressa", "H7Q", "Morv", "WDN", "QZX", "Random"]

# The studio's made-up games: name and two colours for their pictures.
GAMES = [
    ("Lantern Cellar", (224, 150, 60), (60, 40, 20)),
    ("Clockwork Attic", (90, 160, 220), (20, 40, 70)),
    ("Glasshouse Key", (110, 200, 120), (20, 60, 30)),
    ("Harbour Vault", (200, 90, 110), (60, 20, 30)),
    ("Orchard Gate", (190, 170, 230), (50, 40, 80)),
    ("Signal Tower", (230, 220, 110), (70, 60, 20)),
]


def png(width, height, draw):
    """A PNG of width x height; draw(x, y) gives (r, g, b)."""
    raw = b"".join(b"\x00" + b"".join(bytes(draw(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def icon(light, dark, size=200):
    """A rounded-looking tile: a light disc on a dark square with a rim."""
    c = size / 2

    def draw(x, y):
        d = ((x - c) ** 2 + (y - c) ** 2) ** 0.5
        if d < size * 0.30:
            return light
        if d < size * 0.36:
            return dark
        if d < size * 0.42:
            return light
        return dark
    return png(size, size, draw)


def banner(light, dark, w=640, h=320):
    """A landscape picture: bands of the game's colours under a disc."""
    def draw(x, y):
        if ((x - w * 0.7) ** 2 + (y - h * 0.35) ** 2) ** 0.5 < h * 0.18:
            return light
        return light if (y // 40) % 2 == 0 and y > h * 0.6 else dark
    return png(w, h, draw)


def cell(v):
    return {"userEnteredValue": {"stringValue": v}} if v is not None else {}


def sheet(title, rows):
    return {"properties": {"title": title},
            "data": [{"rowData": [{"values": [cell(v) for v in r]} if r else {} for r in rows]}]}


def write(rel, data):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    mode = "wb" if isinstance(data, bytes) else "w"
    with open(path, mode) as f:
        f.write(data if isinstance(data, bytes) else json.dumps(data, indent=1) + "\n")


def main():
    for i, (name, light, dark) in enumerate(GAMES, 1):
        write("pic/icon%d.png" % i, icon(light, dark))
        write("pic/large%d.png" % i, banner(light, dark))
    pic = BASE + "/pic/"
    link = "https://games.example.org/"

    # Own ads: the control sheet, then one sheet per account with banner and interstitial rows.
    own = [sheet("Control", [["Start", "com.latchkey.TVL.study"], ["None"]])]
    for acc in ACCOUNTS:
        rows = [["Kind", "Account", "Game", "Icon", "Picture", "Link"]]
        for i, (name, _, _) in enumerate(GAMES, 1):
            slug = name.lower().replace(" ", "-")
            rows.append(["Bta" if i <= 4 else "Ita", acc + " Games", name, pic + "icon%d.png" % i,
                         pic + "large%d.png" % i, link + slug])
        own.append(sheet(acc, rows))
    write("sheets/v4/spreadsheets/" + OWN_ADS_ID, {"spreadsheetId": OWN_ADS_ID, "sheets": own})

    # More games: the mode word in sheet 0's B1 ("GdJson": the games come from the
    # distributor's JSON, their links from these rows), five games per account sheet.
    more = []
    for s, acc in enumerate(ACCOUNTS[:6]):
        # A blank cell ends a row, so G1 needs C1 to F1 filled.
        rows = [[acc, "GdJson" if s == 0 else "-", "-", "-", "-", "-", BASE + "/gd/TVL_Popup.json"]]
        for i, (name, _, _) in enumerate(GAMES[:5], 1):
            rows.append(["Android" if i % 2 else "Web", str(i), name, "-", link + name.lower().replace(" ", "-"),
                         pic + "icon%d.png" % i])
        more.append(sheet(acc + " games", rows))
    write("sheets/v4/spreadsheets/" + MORE_GAMES_ID, {"spreadsheetId": MORE_GAMES_ID, "sheets": more})

    games = [{"No": "0", "Account": "TVL", "Name": "Go", "Play_Type": "", "Gameurl": "", "IconUrl": ""}]
    for i in range(15):
        name, _, _ = GAMES[i % 5]
        games.append({"No": str(i + 1), "Account": "TVL", "Name": name, "Play_Type": "Android" if i % 2 else "Web",
                      "Gameurl": link + name.lower().replace(" ", "-"), "IconUrl": pic + "icon%d.png" % (i % 5 + 1)})
    for rel in ("gd/TVL_Popup.json", "gd/Android_Popup.json", "portal/Game_Popup/TVL_Popup.json",
                "portal/Game_Popup/Android_Popup.json"):
        write(rel, games)

    complete = [{"Gameurl": link + name.lower().replace(" ", "-"), "IconUrl": pic + "icon%d.png" % i}
                for i, (name, _, _) in enumerate(GAMES[:4], 1)]
    write("gd/complete_games.json", complete)

    controller = [{"gd_websites": "games.example.net, 127.0.0.1", "a4g_websites": "a4g.example.net",
                   "adinplay_websites": "adinplay.example.net", "cpm_websites": "cpm.example.net",
                   "others_ad": "a4g_websites"}]
    write("gd/Ad_Controller.json", controller)
    write("portal/JSON/Ad_Controller.json", controller)

    settings = {
        "comment": "The demo's feeds on tools/serve_feeds.py (port %d). The key is a made-up value." % PORT,
        "application_id": "com.latchkey.TVL.study",
        "sheets_service_url": BASE + "/sheets",
        "own_ads_sheet_id": OWN_ADS_ID,
        "more_games_sheet_id": MORE_GAMES_ID,
        "sheets_api_key": KEY,
        "secret_keys": ["sheets_api_key"],
        "distributor_url": BASE + "/gd",
        "home_portal_url": BASE + "/portal",
        "completion_games_url": BASE + "/gd/complete_games.json",
        "store_page_url": "https://store.example.org/latchkey-study",
        "social_page_url": "https://social.example.org/latchkey",
        "home_portal_domain1": "portal.example.org",
        "home_portal_domain2": "www.portal.example.org",
    }
    with open(SETTINGS, "w") as f:
        f.write(json.dumps(settings, indent=1) + "\n")
    print("wrote", os.path.normpath(ROOT), "and", os.path.normpath(SETTINGS))


if __name__ == "__main__":
    sys.exit(main())
