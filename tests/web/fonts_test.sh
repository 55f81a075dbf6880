#!/usr/bin/env bash
# tools/web_fonts.py: the browser site's build fails on text without a font.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
check=("python3" "$root/tools/web_fonts.py")
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
fail() { echo "fonts_test: $*" >&2; exit 1; }

"${check[@]}" "$root/scenes/demo" "$font" "$tmp/ok.ttf" || fail "the demo with the system font was refused"
[ -s "$tmp/ok.ttf" ] || fail "no font written"

if "${check[@]}" "$root/scenes/demo" "$tmp/none.ttf" "$tmp/x.ttf" 2>"$tmp/err"; then fail "a missing default font passed"; fi
grep -q "Canvas/Title/Play_Page/Alert/text" "$tmp/err" || fail "the refusal names no label: $(cat "$tmp/err")"

mkdir -p "$tmp/scene"
cat >"$tmp/scene/scene.json" <<'JSON'
{"nodes": {"name": "Root", "children": [
  {"name": "sign", "components": [{"type": "TextLabel", "text": "hi", "font": "fonts/missing.ttf"}]},
  {"name": "escape", "components": [{"type": "TextLabel", "text": "hi", "font": "../outside.ttf"}]}]}}
JSON
if "${check[@]}" "$tmp/scene" "$font" "$tmp/y.ttf" 2>"$tmp/err"; then fail "a label's missing font passed"; fi
grep -q "Root/sign: font file 'fonts/missing.ttf'" "$tmp/err" || fail "unexpected message: $(cat "$tmp/err")"
grep -q "Root/escape: font file '../outside.ttf'" "$tmp/err" || fail "unexpected message: $(cat "$tmp/err")"
echo "fonts_test: 3 passed, 0 failed"
