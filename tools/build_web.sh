#!/usr/bin/env bash
# Builds the browser site: index.html, host.js, latchkey.js, latchkey.wasm and
# latchkey.data (the scene folder, preloaded at /scene) in one folder.
#
#   tools/build_web.sh [--scene DIR] [--out DIR] [--settings FILE] [--debug]
#                      [--program FILE]
#
# Defaults: the demo scene (the sample scene until the demo has a scene.json),
# build-web/site, the game's browser program app/web_main.cpp (tests build
# their own programs on the same engine). Sources are globbed on every run;
# objects are kept in build-web/obj-<flavour> and rebuilt by ninja only when
# they or their headers change.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

scene=""
out="$root/build-web/site"
settings=""
flavour=release
program=app/web_main.cpp
while [ $# -gt 0 ]; do
  case "$1" in
    --scene) scene=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --settings) settings=$2; shift 2 ;;
    --debug) flavour=debug; shift ;;
    --program) program=$2; shift 2 ;;
    -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "build_web: unknown argument '$1'" >&2; exit 2 ;;
  esac
done
if [ -z "$scene" ]; then
  if [ -f scenes/demo/scene.json ]; then scene=scenes/demo; else scene=scenes/sample; fi
fi
if [ ! -f "$program" ]; then
  echo "build_web: no program '$program'" >&2
  exit 2
fi
if [ ! -f "$scene/scene.json" ]; then
  echo "build_web: no scene.json in '$scene'" >&2
  exit 2
fi
for tool in em++ ninja node; do
  command -v "$tool" >/dev/null || { echo "build_web: '$tool' is not installed (tools/setup.sh installs it)" >&2; exit 2; }
done
scene=$(cd "$scene" && pwd)
mkdir -p "$out"
out=$(cd "$out" && pwd)
[ -z "$settings" ] || settings=$(cd "$(dirname "$settings")" && pwd)/$(basename "$settings")

export NODE_PATH=/usr/share/nodejs
work="$root/build-web"
obj="$work/obj-$flavour"
mkdir -p "$obj" "$work/inc"
# Header-only host libraries get their own include path (never -I/usr/include).
for lib in nlohmann stb; do
  [ -e "$work/inc/$lib" ] || ln -s "/usr/include/$lib" "$work/inc/$lib"
done

if [ "$flavour" = debug ]; then
  opt="-O0 -g"
  link_opt="-O0 -g -sASSERTIONS=2"
else
  opt="-O2"
  link_opt="-O2"
fi
cxxflags="-std=c++20 -fexceptions $opt -Wall -Wno-deprecated-experimental-coroutine -Wno-unused-parameter -I$root -isystem $work/inc"
exports="_main,_lk_web_storage_ready,_lk_web_page_message,_lk_web_portal_call,_lk_web_node_info,_lk_web_flag,_malloc,_free"
ldflags="-fexceptions $link_opt -sMAX_WEBGL_VERSION=1 -lGL -lidbfs.js -sFETCH=1 -sFETCH_SUPPORT_INDEXEDDB=0 \
-sALLOW_MEMORY_GROWTH=1 -sFORCE_FILESYSTEM=1 -sEXPORTED_FUNCTIONS=$exports \
-sEXPORTED_RUNTIME_METHODS=FS,ccall,UTF8ToString,stringToUTF8,lengthBytesUTF8"

# Everything the game is made of; new files are picked up on the next run.
mapfile -t sources < <(
  ls platform/*.cpp platform/render/*.cpp platform/backend/web/*.cpp 2>/dev/null
  # The device-service stand-ins answer for what a browser lacks (advertising SDKs, push).
  echo platform/backend/headless/headless_device_services.cpp
  for d in core room puzzles ads promo services; do [ -d "$d" ] && find "$d" -name '*.cpp'; done
  echo app/game_registry.cpp
  echo "$program"
)
mapfile -t scene_files < <(find "$scene" -type f | sort)

ninja_file="$work/build-$flavour.ninja"
{
  echo "ninja_required_version = 1.5"
  echo "builddir = $obj"
  echo "cxxflags = $cxxflags"
  echo "ldflags = $ldflags"
  echo "rule cxx"
  echo "  command = em++ \$cxxflags -MMD -MF \$out.d -c \$in -o \$out"
  echo "  depfile = \$out.d"
  echo "  deps = gcc"
  echo "  description = em++ \$in"
  echo "rule link"
  # The art's sources and the scene's notes are not needed at run time.
  echo "  command = em++ \$ldflags \$in --preload-file \$scene@/scene --exclude-file '*/art-src' --exclude-file '*.md' --exclude-file '*.txt' \$extra -o \$out"
  echo "  description = link \$out"
  objects=()
  for s in "${sources[@]}"; do
    o="$obj/$(echo "${s%.cpp}" | tr / _).o"
    objects+=("$o")
    echo "build $o: cxx $(realpath "$s")"
  done
  extra=""
  implicit=("${scene_files[@]}")
  if [ -n "$settings" ]; then
    extra="--preload-file $settings@/settings.json"
    implicit+=("$settings")
  fi
  echo "build $out/latchkey.js | $out/latchkey.wasm $out/latchkey.data: link ${objects[*]} | ${implicit[*]}"
  echo "  scene = $scene"
  echo "  extra = $extra"
  echo "default $out/latchkey.js"
} > "$ninja_file"

ninja -f "$ninja_file" -j "$(nproc)"
cp "$root/web/index.html" "$root/web/host.js" "$out/"
printf 'build_web: %s (scene %s)\n' "$out" "${scene#"$root"/}"
for f in latchkey.wasm latchkey.js latchkey.data; do
  printf '  %-14s %9d bytes, gzip -9 %9d\n' "$f" "$(stat -c %s "$out/$f")" "$(gzip -9 -c "$out/$f" | wc -c)"
done
