#!/usr/bin/env bash
# Checks that every C++ file is laid out as .clang-format says; prints each place
# that differs and exits 1 if there is one.
# To mend them: git ls-files '*.cpp' '*.h' | xargs clang-format -i
set -uo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null 2>&1; then
  echo "format: clang-format is not installed (tools/setup.sh installs it)"
  exit 77
fi
found=$(git ls-files '*.cpp' '*.h' | xargs -P "$(nproc)" -n 40 clang-format --dry-run -Werror 2>&1 |
  grep -E '^[^ ].*: error:' | sed 's/ \[-Wclang-format-violations\]//' | sort -u)
if [ -z "$found" ]; then
  echo "format: every file is laid out as .clang-format says"
  exit 0
fi
printf '%s\n' "$found" | head -n 40
echo "format: $(printf '%s\n' "$found" | cut -d: -f1 | sort -u | wc -l) files differ; mend with: git ls-files '*.cpp' '*.h' | xargs clang-format -i"
exit 1
