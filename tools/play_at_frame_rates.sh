#!/usr/bin/env bash
# Plays one script at 60, 30 and 12 frames a second and at 60 with hitches
# (long frames from a seed), each on a fresh data folder, and checks that
# every run passes and ends in the state hash of the run at 60: the same play
# gives the same game at any frame rate.
#
#   tools/play_at_frame_rates.sh LATCHKEY SCENE_DIR SCRIPT DATA_DIR [play options...]
#
# The extra options (--platform phone, --settings FILE) go to every run.
set -uo pipefail
if [ $# -lt 4 ]; then
  sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
fi
latchkey=$1 scene=$2 script=$3 data=$4
shift 4

want=""
fail=0
for pacing in "60" "30" "12" "60 --hitches 1" "30 --hitches 2"; do
  rate=${pacing%% *}
  extra=""
  [ "$pacing" = "$rate" ] || extra=${pacing#* }
  dir="$data/$(printf '%s' "$pacing" | tr -c 'a-z0-9' '_')"
  rm -rf "$dir"
  # shellcheck disable=SC2086
  out=$("$latchkey" play "$scene" --headless --script "$script" --data-dir "$dir" --seed 1 --state-hash \
        --frame-rate "$rate" $extra "$@" 2>&1)
  rc=$?
  hash=$(printf '%s\n' "$out" | tail -n 1)
  case "$hash" in "state hash "*) ;; *) hash="(no state hash)" ;; esac
  if [ "$rc" -ne 0 ]; then
    printf 'FAIL at %s fps%s: exit %d\n%s\n' "$rate" "${extra:+ $extra}" "$rc" "$(printf '%s\n' "$out" | tail -n 15)"
    fail=1
    continue
  fi
  printf '%s fps%s: passed, %s\n' "$rate" "${extra:+ $extra}" "$hash"
  if [ "$pacing" = 60 ]; then
    want=$hash
  elif [ -n "$want" ] && [ "$hash" != "$want" ]; then
    printf 'FAIL at %s fps%s: %s, at 60 fps %s\n' "$rate" "${extra:+ $extra}" "$hash" "$want"
    fail=1
  fi
done
exit "$fail"
