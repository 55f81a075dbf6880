#!/usr/bin/env bash
# Compiles the backend-neutral engine (platform/*.cpp) and the game's code
# with the browser toolchain, so nothing outside its limits creeps in.
set -euo pipefail
cd "$(dirname "$0")/.."
export NODE_PATH=/usr/share/nodejs
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# Header-only host libraries get their own include path (never -I/usr/include).
mkdir -p "$out/inc"
ln -s /usr/include/nlohmann "$out/inc/nlohmann"
ln -s /usr/include/stb "$out/inc/stb"
shopt -s nullglob
files=(platform/*.cpp platform/render/*.cpp core/*.cpp room/*.cpp puzzles/*.cpp ads/*.cpp promo/*.cpp services/*.cpp tools/wasm_probe.cpp)
printf '%s\n' "${files[@]}" | xargs -P "$(nproc)" -I{} sh -c \
  'em++ -std=c++20 -fexceptions -Wall -Wno-deprecated-experimental-coroutine -I. -isystem "$1/inc" -c "$2" -o "$1/$(echo "$2" | tr / _).o" || { echo "wasm: $2 does not compile" >&2; exit 255; }' _ "$out" {}
echo "wasm: ${#files[@]} files compile with em++"
