#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang (ASan + UBSan) into
# build-fuzz/ and runs each for a bounded time, starting from its seeds: the
# demo's scenes, feeds and pictures, and tests/fuzz/corpus and regressions.
#
#   tools/fuzz.sh [--seconds N] [--seconds-for TARGET=N]... [TARGET...]
#
# Each target runs N seconds (default 8); --seconds-for gives one target a
# time of its own (the picture decoders need a minute to reach their deep
# paths).
#
# Prints the runs and time of each target. An input that crashes a target is
# left in build-fuzz/crashes/TARGET/; once mended, copy it to
# tests/fuzz/regressions/TARGET/ so that CTest runs it in every build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

seconds=8
declare -A seconds_for=()
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --seconds-for)
      case "$2" in *=*) seconds_for["${2%%=*}"]="${2#*=}" ;; *) echo "fuzz: --seconds-for takes TARGET=N" >&2; exit 2 ;; esac
      shift 2 ;;
    -h|--help) sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "fuzz: unknown option '$1'" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
[ ${#targets[@]} -gt 0 ] || targets=(save_reader scene_text scene_folder conditions feeds font picture)
command -v clang++ >/dev/null || { echo "fuzz: clang++ is not installed (tools/setup.sh installs it)" >&2; exit 2; }

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
      -DLATCHKEY_FUZZ=ON -DLATCHKEY_TESTS=OFF -DLATCHKEY_BENCH=OFF >/dev/null
cmake --build build-fuzz --parallel "${LATCHKEY_JOBS:-$(nproc)}" --target "${targets[@]/#/fuzz_}"

seeds() {
  case "$1" in
    scene_text) echo scenes/sample/scene.json scenes/tutorial/scene.json scenes/gallery/scene.json ;;
    scene_folder) echo scenes/demo/scene.json ;;
    feeds) echo scenes/demo/feeds/gd scenes/demo/feeds/sheets/v4/spreadsheets ;;
    picture) echo scenes/demo/feeds/pic scenes/demo/art/arrow_left.png scenes/demo/art/title_bg.jpg ;;
    font) echo /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf ;;
  esac
  for dir in corpus regressions; do
    [ -d "tests/fuzz/$dir/$1" ] && echo "tests/fuzz/$dir/$1"
  done
  return 0
}

# Undefined behaviour is a finding like a crash (its input is kept): stb_image's
# reads past its Huffman tables showed only as such reports.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
failed=0
printf '%-14s %10s %8s\n' target runs seconds
for t in "${targets[@]}"; do
  corpus="build-fuzz/corpus/$t"
  crashes="build-fuzz/crashes/$t"
  mkdir -p "$corpus" "$crashes"
  for s in $(seeds "$t"); do
    if [ -d "$s" ]; then cp -r "$s"/. "$corpus"/; elif [ -f "$s" ]; then cp "$s" "$corpus"/; fi
  done
  log="build-fuzz/$t.log"
  start=$(date +%s.%N)
  status=0
  "build-fuzz/fuzz_$t" -max_total_time="${seconds_for[$t]:-$seconds}" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$crashes/" "$corpus" >"$log" 2>&1 || status=$?
  took=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { print b - a }')
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  printf '%-14s %10s %8.1f\n' "$t" "${runs:-?}" "$took"
  if [ "$status" -ne 0 ]; then
    failed=1
    echo "fuzz: $t failed (exit $status); see $log and $crashes/" >&2
    grep -m 5 -E 'ERROR|SUMMARY|runtime error' "$log" >&2 || true
  fi
done
exit "$failed"
