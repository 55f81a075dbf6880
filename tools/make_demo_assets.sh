#!/usr/bin/env bash
# Rebuilds a bundled scene's pictures and sounds from their sources:
# SCENE/art-src/*.svg -> SCENE/art/*.png, tools/make_sounds.py -> SCENE/sounds/*.ogg
# (synthesised as WAV, then Ogg Vorbis: a tenth of the download).
# SCENE is scenes/demo unless given (tools/make_demo_assets.sh scenes/gallery). A scene that shares
# pictures of the demo lists their names in art-src/shared.txt; they are rendered from the demo's sources.
# A line with a folder (scenes/gallery/art-src/ring) names another scene's source instead.
# With --pictures-only after SCENE the sounds are left alone (the tutorial keeps its one silent sound).
# The outputs are committed, so the game build never runs this; rerunning it reproduces them byte for byte.
set -euo pipefail
cd "$(dirname "$0")/.."
scene=${1:-scenes/demo}
src=$scene/art-src
out=$scene/art
if ! command -v rsvg-convert >/dev/null; then
  echo "make_demo_assets: rsvg-convert not found (Debian package librsvg2-bin, see tools/setup.sh)" >&2
  exit 1
fi
mkdir -p "$out"
render() {
  local svg=$1 name
  name=$(basename "$svg" .svg)
  # Names starting with "_" are pieces drawn inside other pictures, never used alone.
  case "$name" in _*) return ;; esac
  rsvg-convert "$svg" -o "$out/$name.png"
  # Opaque backgrounds listed in jpeg.txt ship as JPEG.
  if [ -f "$src/jpeg.txt" ] && grep -qx "$name" "$src/jpeg.txt"; then
    python3 tools/png_to_jpeg.py "$out/$name.png" "$out/$name.jpg" && rm "$out/$name.png"
  fi
  # Collectibles also get their smaller inventory picture from the same drawing.
  case "$name" in obj_*) rsvg-convert -w 70 -h 70 "$svg" -o "$out/inv_${name#obj_}.png" ;; esac
  # Notes are read in a close-up: drawn at the size they take there (342 px), not enlarged.
  case "$name" in obj_note_*) rsvg-convert -w 342 -h 342 "$svg" -o "$out/closeup_${name#obj_}.png" ;; esac
}
for svg in "$src"/*.svg; do render "$svg"; done
if [ -f "$src/shared.txt" ]; then
  while read -r name; do
    case "$name" in
      "") ;;
      */*) render "$name.svg" ;;
      *) render "scenes/demo/art-src/$name.svg" ;;
    esac
  done < "$src/shared.txt"
fi
if [ "${2:-}" = "--pictures-only" ]; then
  echo "make_demo_assets: $(ls "$out" | wc -l) pictures"
  exit 0
fi
if ! command -v oggenc >/dev/null; then
  echo "make_demo_assets: oggenc not found (Debian package vorbis-tools, see tools/setup.sh)" >&2
  exit 1
fi
mkdir -p "$scene/sounds"
wavs=$(mktemp -d "${TMPDIR:-/tmp}/lk_sounds_$$.XXXXXX")
python3 tools/make_sounds.py "$wavs"
rm -f "$scene"/sounds/*.wav
for wav in "$wavs"/*.wav; do
  # A fixed stream serial keeps the bytes the same from run to run.
  oggenc --quiet --quality 3 --serial 1 -o "$scene/sounds/$(basename "$wav" .wav).ogg" "$wav"
done
rm -rf "$wavs"
echo "make_demo_assets: $(ls "$out" | wc -l) pictures, $(ls "$scene/sounds" | wc -l) sounds"
