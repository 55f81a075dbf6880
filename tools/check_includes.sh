#!/usr/bin/env bash
# Checks the layering of docs/architecture.md:
#   engine folders: base <- scene <- tween <- draw <- input <- services <- engine
#                   <- render <- backend; no engine file includes game code;
#   game folders:   core <- room <- puzzles <- ads, promo, device (the last
#                   three include none of each other); the game includes only
#                   the engine's interfaces (never render/ or backend/) and
#                   never the program (app/);
#   puzzles/solve/ (the solver's spaces, linked only into the desktop tools):
#                   only app/, the tests and the benchmarks include it; it
#                   includes what puzzles/ may;
#   a class's member functions are defined in the folder of the header that
#   declares the class.
# Prints every place that breaks a rule, with the reason, and exits 1 if
# there is one.
set -uo pipefail
cd "$(dirname "$0")/.."

# The folders whose files are checked.
SOURCE_FOLDERS="platform core room puzzles ads promo device app"

engine_rank() {
  case "$1" in
    base) echo 0 ;; scene) echo 1 ;; tween) echo 2 ;; draw) echo 3 ;; input) echo 4 ;;
    services) echo 5 ;; engine) echo 6 ;; render) echo 7 ;; backend) echo 8 ;; *) echo -1 ;;
  esac
}

# The game folders in the order of docs/architecture.md; folders of one rank
# include none of each other.
game_rank() {
  case "$1" in
    core) echo 0 ;; room) echo 1 ;; puzzles) echo 2 ;; ads|promo|device) echo 3 ;; *) echo -1 ;;
  esac
}

bad=0
report() {
  echo "include direction: $1: includes \"$2\" ($3)"
  bad=1
}

check_game_include() {
  local where=$1 file=$2 target=$3 top=$4 target_top=$5
  case "$target" in
    platform/render/*|platform/backend/*)
      report "$where" "$target" "the game uses only the engine's interfaces"; return ;;
    app/*)
      report "$where" "$target" "the game does not include the program"; return ;;
    puzzles/solve/*)
      case "$file" in
        puzzles/solve/*) ;;
        *) report "$where" "$target" "only app/, the tests and the benchmarks include the solver's spaces, which stay out of the browser build"; return ;;
      esac ;;
  esac
  local from to
  from=$(game_rank "$top")
  to=$(game_rank "$target_top")
  [ "$to" -ge 0 ] || return 0
  if [ "$top" = core ] && [ "$to" -gt 0 ]; then
    report "$where" "$target" "core/ knows nothing of the folders built on it"
  elif [ "$to" -gt "$from" ] || { [ "$to" -eq "$from" ] && [ "$target_top" != "$top" ]; }; then
    report "$where" "$target" "$top/ may include only the game folders before it (core <- room <- puzzles <- ads, promo, device)"
  fi
}

while IFS= read -r line; do
  file=${line%%:*}
  rest=${line#*:}
  lineno=${rest%%:*}
  target=${rest#*\"}
  target=${target%%\"*}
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
          from=$(engine_rank "$sub")
          to=$(engine_rank "$target_sub")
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
      check_game_include "$where" "$file" "$target" "$top" "$target_top" ;;
  esac
done < <(grep -rnH '^[[:space:]]*#[[:space:]]*include "' platform core room puzzles ads promo device 2>/dev/null)

# A member function defined outside its class's folder: the classes and
# structs that headers declare (not those a .cpp keeps to itself), then every
# definition "Class::member(" that starts a line.
members=$(
  {
    grep -rnHE --include='*.h' '^[[:space:]]*(class|struct)[[:space:]]+[A-Za-z_][A-Za-z0-9_]*' $SOURCE_FOLDERS 2>/dev/null |
      sed 's/^/D\t/'
    grep -rnHE --include='*.cpp' --include='*.h' '^[A-Za-z_~][^=(;]*[A-Za-z_][A-Za-z0-9_]*(<[^<>]*>)?::(~?[A-Za-z_][A-Za-z0-9_]*|operator[^(]*)\(' \
      $SOURCE_FOLDERS 2>/dev/null | grep -vE '^[^:]+:[0-9]+:(return|using|namespace|typedef|static_assert|#)' |
      sed 's/^/F\t/'
  } | awk -F'\t' '
    function folder(path) { sub(/\/[^\/]*$/, "", path); return path }
    $1 == "D" {
      split($2, p, ":")
      text = substr($2, length(p[1]) + length(p[2]) + 3)
      if (text ~ /;[[:space:]]*$/ && text !~ /\{/) next   # a forward declaration
      sub(/^[[:space:]]*(class|struct)[[:space:]]+/, "", text)
      match(text, /^[A-Za-z_][A-Za-z0-9_]*/)
      name = substr(text, 1, RLENGTH)
      if (!(name in header)) header[name] = p[1]
      folders[name] = folders[name] " " folder(p[1]) " "
      next
    }
    {
      split($2, p, ":")
      text = substr($2, length(p[1]) + length(p[2]) + 3)
      paren = index(text, "(")
      head = substr(text, 1, paren - 1)
      if (!match(head, /[A-Za-z_][A-Za-z0-9_]*(<[^<>]*>)?::(~?[A-Za-z_][A-Za-z0-9_]*|operator.*)$/)) next
      qualified = substr(head, RSTART)
      cls = qualified
      sub(/(<[^<>]*>)?::.*$/, "", cls)
      if (!(cls in folders)) next
      if (index(folders[cls], " " folder(p[1]) " ")) next
      printf "include direction: %s:%s: defines %s, a member of %s declared in %s (a class'"'"'s member functions are defined in its header'"'"'s folder)\n", p[1], p[2], qualified, cls, header[cls]
    }'
)
if [ -n "$members" ]; then
  printf '%s\n' "$members"
  bad=1
fi

if [ "$bad" -ne 0 ]; then
  exit 1
fi
echo "include direction: all includes point the allowed way, and every class's members are defined beside it"
