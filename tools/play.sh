#!/usr/bin/env bash
# Builds and plays a scene: tools/play.sh [latchkey play arguments]
# With no arguments: the demo in a window (on a machine with a display).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/build.sh
exec build/latchkey play "$@"
