#!/usr/bin/env bash
# Builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/build.sh
ctest --preset desktop --parallel "${LATCHKEY_JOBS:-$(nproc)}"
