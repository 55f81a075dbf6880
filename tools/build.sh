#!/usr/bin/env bash
# Configures and builds the desktop/headless build into build/ (the desktop preset).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset desktop >/dev/null
cmake --build --preset desktop --parallel "${LATCHKEY_JOBS:-$(nproc)}"
