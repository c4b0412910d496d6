#!/bin/bash
# Renders the ANSI ranking bulletin of the bundled sample game as a caller's
# viewer shows it, for the README:
#
#   cmake --preset default && cmake --build --preset default
#   docs/make-picture.sh build            # writes docs/ranking.png
#
# Needs ansilove and faketime (Debian packages of the same names). The clock
# is frozen so that the bulletin's time stamp, and so the picture, stays the
# same from one run to the next.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
output=${2:-$here/ranking.png}
case $output in /*) ;; *) output=$PWD/$output ;; esac
for tool in ansilove faketime; do
  command -v "$tool" >/dev/null || { echo "make-picture.sh: $tool is not installed" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/slgame" build "$here/../sample/sample.game" "$work/GAME"
cd "$work"
LC_ALL=C DONT_FAKE_MONOTONIC=1 faketime -f '@2024-03-08 12:00:00' "$build/slvictor" /DP:GAME /ANSI >/dev/null
ansilove -q -t ans -o "$output" SLX1BULL.ANS
echo "wrote $output"
