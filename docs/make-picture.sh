#!/bin/bash
# Renders the ANSI ranking bulletin of the bundled sample game as a caller's
# viewer shows it, and its HTML page as a browser shows it, for the README:
#
#   cmake --preset default && cmake --build --preset default
#   docs/make-picture.sh build     # writes docs/ranking.png and docs/ranking-html.png
#
# Needs ansilove, faketime and chromium (Debian packages of the same names).
# The clock is frozen so that the bulletin's time stamp, and so the
# pictures, stay the same from one run to the next.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
output=${2:-$here/ranking.png}
case $output in /*) ;; *) output=$PWD/$output ;; esac
page_output=${output%.png}-html.png
for tool in ansilove faketime chromium; do
  command -v "$tool" >/dev/null || { echo "make-picture.sh: $tool is not installed" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/slgame" build "$here/../sample/sample.game" "$work/GAME"
cd "$work"
LC_ALL=C DONT_FAKE_MONOTONIC=1 faketime -f '@2024-03-08 12:00:00' "$build/slvictor" /DP:GAME /ANSI /HTML >/dev/null
ansilove -q -t ans -o "$output" SLX1BULL.ANS
echo "wrote $output"
sandbox=()
[ "$(id -u)" -eq 0 ] && sandbox=(--no-sandbox)  # chromium refuses to start as root otherwise
chromium --headless "${sandbox[@]}" --disable-gpu --disable-quic --no-first-run --disable-background-networking \
  --disable-component-update --disable-sync --user-data-dir="$work/chromium" --hide-scrollbars \
  --window-size=800,520 --screenshot="$page_output" "file://$work/SLX1BULL.HTM" 2>/dev/null
echo "wrote $page_output"
