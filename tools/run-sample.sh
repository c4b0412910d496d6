#!/bin/bash
# Builds the bundled sample game into a work folder and makes every bulletin
# of it: every form, journals, each ranking mode under its own name.
set -euo pipefail
build=$1
source=$2
work="$build/sample-run"
rm -rf "$work"
mkdir -p "$work"
"$build/slgame" build "$source/sample/sample.game" "$work/GAME"
cd "$work"
status=0
for mode in BYRANK BYTITLE BYCALC; do
  "$build/slvictor" /DP:GAME /DAY:A /ASCII /ANSI /PCB /CTRLA /HTML /PIPE /JOURNAL "/MODE:$mode" "/BLTNAME:SL$mode" || status=$?
  echo
done
echo "Bulletins of the sample game are in $work:"
ls -l "$work"
exit $status
