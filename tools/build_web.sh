#!/usr/bin/env bash
# Builds the browser site with the web preset: build-web/site/ holds index.html,
# host.js, latchkey.js, latchkey.wasm, latchkey.data (what the title's first
# frames need of the scene, preloaded at /scene) and scene/ (its other
# pictures and sounds, which the page fetches while the title shows);
# build-web/probe/ the browser test's backend probe. The desktop program
# (build/latchkey, built here when missing; LATCHKEY_HOST_PROGRAM names
# another) tells which pictures the first frames draw.
#
#   tools/build_web.sh [--scene DIR] [--settings FILE]
#
# Defaults: the demo scene, no settings file.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

scene="$root/scenes/demo"
settings=""
while [ $# -gt 0 ]; do
  case "$1" in
    --scene) scene=$(cd "$2" && pwd); shift 2 ;;
    --settings) settings=$(cd "$(dirname "$2")" && pwd)/$(basename "$2"); shift 2 ;;
    -h|--help) sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "build_web: unknown argument '$1'" >&2; exit 2 ;;
  esac
done
for tool in em++ ninja node; do
  command -v "$tool" >/dev/null || { echo "build_web: '$tool' is not installed (tools/setup.sh installs it)" >&2; exit 2; }
done
host=${LATCHKEY_HOST_PROGRAM-}
if [ -z "$host" ]; then
  if { [ -f build/CMakeCache.txt ] || cmake --preset desktop >/dev/null; } &&
     cmake --build build --target latchkey --parallel "${LATCHKEY_JOBS:-$(nproc)}" >/dev/null; then
    host="$root/build/latchkey"
  else
    echo "build_web: no desktop latchkey program to find the title's pictures: the whole scene is packaged" >&2
  fi
fi
cmake --preset web -DLATCHKEY_WEB_SCENE="$scene" -DLATCHKEY_WEB_SETTINGS="$settings" \
  -DLATCHKEY_HOST_PROGRAM="$host" >/dev/null
cmake --build --preset web --parallel "${LATCHKEY_JOBS:-$(nproc)}"
out="$root/build-web/site"
printf 'build_web: %s (scene %s)\n' "$out" "${scene#"$root"/}"
code=0
for f in latchkey.wasm latchkey.js latchkey.data; do
  gz=$(gzip -9 -c "$out/$f" | wc -c)
  printf '  %-14s %9d bytes, gzip -9 %9d\n' "$f" "$(stat -c %s "$out/$f")" "$gz"
  [ "$f" = latchkey.data ] || code=$((code + gz))
done
printf '  engine and game code (wasm + js), gzip -9: %d bytes (budget 507000)\n' "$code"
printf '  %-14s %9d bytes, fetched after the title\n' "scene/" "$(find "$out/scene" -type f -printf '%s\n' 2>/dev/null | awk '{n += $1} END {print n + 0}')"
