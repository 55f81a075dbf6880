#!/usr/bin/env bash
# Checks that includes point one way (docs/architecture.md):
#   engine folders: base <- scene <- tween <- draw <- input <- services <- engine
#                   <- render <- backend; no engine file includes game code;
#   the game includes only the engine's interfaces (never render/ or backend/);
#   core/ includes none of the game folders built on it; only app/ and the
#   test and benchmark programs include app/.
# Prints every include that breaks a rule and exits 1 if there is one.
set -uo pipefail
cd "$(dirname "$0")/.."

rank() {
  case "$1" in
    base) echo 0 ;; scene) echo 1 ;; tween) echo 2 ;; draw) echo 3 ;; input) echo 4 ;;
    services) echo 5 ;; engine) echo 6 ;; render) echo 7 ;; backend) echo 8 ;; *) echo -1 ;;
  esac
}

bad=0
report() {
  echo "include direction: $1: includes \"$2\" ($3)"
  bad=1
}

while IFS= read -r line; do
  file=${line%%:*}
  rest=${line#*:}
  lineno=${rest%%:*}
  target=$(printf '%s' "$rest" | sed -n 's/.*#include "\([^"]*\)".*/\1/p')
  [ -n "$target" ] || continue
  where="$file:$lineno"
  top=${file%%/*}
  target_top=${target%%/*}
  case "$top" in
    platform)
      sub=$(printf '%s' "$file" | cut -d/ -f2)
      case "$target_top" in
        platform)
          target_sub=$(printf '%s' "$target" | cut -d/ -f2)
          from=$(rank "$sub")
          to=$(rank "$target_sub")
          if [ "$to" -lt 0 ]; then
            report "$where" "$target" "no such engine folder"
          elif [ "$to" -gt "$from" ]; then
            report "$where" "$target" "platform/$sub may not include platform/$target_sub"
          fi
          ;;
        core|room|puzzles|ads|promo|device|app)
          report "$where" "$target" "the engine knows nothing of the game" ;;
      esac
      ;;
    core|room|puzzles|ads|promo|device)
      case "$target" in
        platform/render/*|platform/backend/*)
          report "$where" "$target" "the game uses only the engine's interfaces" ;;
        app/*)
          report "$where" "$target" "the game does not include the program" ;;
      esac
      if [ "$top" = core ]; then
        case "$target_top" in
          room|puzzles|ads|promo|device)
            report "$where" "$target" "core/ knows nothing of the folders built on it" ;;
        esac
      fi
      ;;
  esac
done < <(grep -rnH '^[[:space:]]*#[[:space:]]*include "' platform core room puzzles ads promo device 2>/dev/null)

if [ "$bad" -ne 0 ]; then
  exit 1
fi
echo "include direction: all includes point the allowed way"
