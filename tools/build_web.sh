#!/usr/bin/env bash
# Builds the browser site with the web preset: build-web/site/ holds index.html,
# host.js, latchkey.js, latchkey.wasm and latchkey.data (the scene preloaded at
# /scene); build-web/probe/ the browser test's backend probe.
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
cmake --preset web -DLATCHKEY_WEB_SCENE="$scene" -DLATCHKEY_WEB_SETTINGS="$settings" >/dev/null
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
