#!/usr/bin/env bash
# Builds the desktop program and its tests under AddressSanitizer and
# UndefinedBehaviorSanitizer (the sanitize preset, build-asan/) and runs the
# test suite there: every CTest case but the browser build's and the peak
# memory figures (hostile_feeds_*), which the sanitizers' own memory distorts.
#
#   tools/sanitize.sh [CTEST_ARGS...]      e.g. tools/sanitize.sh -R Save
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize --parallel "${LATCHKEY_JOBS:-$(nproc)}"
# Leaks are not reported: the program deliberately leaves what the process
# end frees (the decode queue, a window's resources) to the end of the process.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --preset sanitize --parallel "${LATCHKEY_JOBS:-$(nproc)}" \
      -E '^(web_|hostile_feeds_)' "$@"
