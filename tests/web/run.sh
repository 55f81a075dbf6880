#!/usr/bin/env bash
# Builds the browser site of the demo room and plays it in Chromium, and the
# backend probe on the test room.
# Exits 77 (a skip for CTest) when em++, node, npm or chromium is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
for tool in em++ node npm; do
  if ! command -v "$tool" >/dev/null; then
    echo "web test skipped: '$tool' is not installed (tools/setup.sh installs it)"
    exit 77
  fi
done
if [ -z "${CHROMIUM:-}" ] && ! command -v chromium >/dev/null; then
  echo "web test skipped: 'chromium' is not installed (tools/setup.sh installs it, or set CHROMIUM)"
  exit 77
fi
if [ ! -d tests/web/node_modules/playwright-core ]; then
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
fi
# The demo reads its feeds from 127.0.0.1:8765, which the browser test answers itself.
tools/build_web.sh --scene scenes/demo --settings scenes/demo/feeds.settings.json
node tests/web/web_test.mjs "$root/build-web/site" "$root/build-web/probe" "$root/build-web/web-shots"
