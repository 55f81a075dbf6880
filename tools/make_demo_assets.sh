#!/usr/bin/env bash
# Rebuilds the demo room's pictures and sounds from their sources:
# scenes/demo/art-src/*.svg -> scenes/demo/art/*.png, tools/make_sounds.py -> scenes/demo/sounds/*.wav.
# The outputs are committed, so the game build never runs this; rerunning it reproduces them byte for byte.
set -euo pipefail
cd "$(dirname "$0")/.."
src=scenes/demo/art-src
out=scenes/demo/art
if ! command -v rsvg-convert >/dev/null; then
  echo "make_demo_assets: rsvg-convert not found (Debian package librsvg2-bin, see tools/setup.sh)" >&2
  exit 1
fi
mkdir -p "$out" scenes/demo/sounds
for svg in "$src"/*.svg; do
  name=$(basename "$svg" .svg)
  # Names starting with "_" are pieces drawn inside other pictures, never used alone.
  case "$name" in _*) continue ;; esac
  rsvg-convert "$svg" -o "$out/$name.png"
  # Collectibles also get their smaller inventory picture from the same drawing.
  case "$name" in obj_*) rsvg-convert -w 70 -h 70 "$svg" -o "$out/inv_${name#obj_}.png" ;; esac
done
python3 tools/make_sounds.py scenes/demo/sounds
echo "make_demo_assets: $(ls "$out" | wc -l) pictures, $(ls scenes/demo/sounds | wc -l) sounds"
