#!/usr/bin/env bash
# Builds and plays a scene (the demo by default): tools/play.sh [latchkey play arguments]
set -euo pipefail
cd "$(dirname "$0")/.."
tools/build.sh
if [ "$#" -eq 0 ]; then set -- --headless --frames 600; fi
exec build/latchkey play "$@"
