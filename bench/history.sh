#!/usr/bin/env bash
# What /HISTORY adds to a run: a history of ten years of nightly runs of
# the largest ranking (3,650 runs of 500 ranked players, made with SQL
# from one real run), its size on disk, and the runs of the largest game
# with and without /HISTORY, taking turns: the median of each, and the
# mean of the runs with it, which takes in the runs that empty the
# history's log (one in about eight).
#
#   bench/history.sh BUILD_DIR WORK_DIR
#
# WORK_DIR holds the largest game in WORK_DIR/max/GAME (bench/run.sh makes
# it). The history and the bulletins lie beside it, on the file system of
# WORK_DIR: on /dev/shm no flush waits for a disk, on a disk each one does
# (bench/run.sh measures both).
set -euo pipefail
build=$1
work=$2
runs=${RUNS:-11}
cd "$work/max"
options=(/DP:GAME /DAY:A /ASCII /ANSI /PCB /HTML /JOURNAL /MODE:BYCALC)
if ! command -v sqlite3 >/dev/null; then
  echo "bench: sqlite3 is missing (package sqlite3)" >&2
  exit 2
fi

rm -f SLHIST.DB SLHIST.DB-wal SLHIST.DB-shm
"$build/slvictor" "${options[@]}" /HISTORY >/dev/null 2>&1 || true
# The first run copied 3,649 times: the same players, the values growing.
sqlite3 SLHIST.DB "
  WITH RECURSIVE n(k) AS (SELECT 2 UNION ALL SELECT k + 1 FROM n WHERE k < 3650)
  INSERT INTO runs(id, game, run_time, game_date, game_day, mode, game_over, game_date_text)
    SELECT k, game, run_time, game_date, game_day, mode, 0, game_date_text FROM n, runs WHERE runs.id = 1;
  INSERT INTO standings
    SELECT r.id, s.rank, s.player, s.title, s.corp, s.ship, s.value + r.id
    FROM runs r, standings s WHERE s.run = 1 AND r.id > 1 ORDER BY r.id, s.player, s.rank;"
players=$(sqlite3 SLHIST.DB "SELECT count(*) FROM standings WHERE run = 1")
history_runs=$(sqlite3 SLHIST.DB "SELECT count(*) FROM runs")
size=$(stat -c %s SLHIST.DB)
# Nothing of the copy left for a run's commit to write out.
sync

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
timed() {
  local s e
  s=$EPOCHREALTIME
  "$@" >/dev/null 2>&1 || true
  e=$EPOCHREALTIME
  awk -v s="$s" -v e="$e" 'BEGIN { printf "%.3f", (e - s) * 1000 }'
}
mean() { printf '%s\n' "$@" | awk '{ s += $1 } END { printf "%.3f", s / NR }'; }
# The bulletins of both kinds of run there before the first is timed.
"$build/slvictor" "${options[@]}" >/dev/null 2>&1 || true
"$build/slvictor" "${options[@]}" /HISTORY >/dev/null 2>&1 || true
with=() without=()
for ((k = 0; k < runs; ++k)); do
  # Each run adds one to the ten years.
  with+=("$(timed "$build/slvictor" "${options[@]}" /HISTORY)")
  without+=("$(timed "$build/slvictor" "${options[@]}")")
done
after=$(stat -c %s SLHIST.DB)
rm -f SLHIST.DB SLHIST.DB-wal SLHIST.DB-shm SLX1MOVE* SLX1FAME*
w=$(median "${with[@]}")
wo=$(median "${without[@]}")
wm=$(mean "${with[@]}")
wom=$(mean "${without[@]}")
row() { printf '  %-60s %10s\n' "$1" "$2"; }
echo
echo "History: $history_runs runs of $players ranked players, in $(df -P . | awk 'NR == 2 { print $6 }')" \
  "($(df -PT . | awk 'NR == 2 { print $2 }')), load average $(cut -d' ' -f1-3 /proc/loadavg)"
row "size of the history (bytes, at most 100 MB)" "$size"
row "  after the runs below" "$after"
row "slvictor ${options[*]} (median ms)" "$wo"
row "  with /HISTORY (median ms)" "$w"
row "  what /HISTORY adds (ms, at most 10)" "$(awk -v a="$w" -v b="$wo" 'BEGIN { printf "%.1f", a - b }')"
row "  what /HISTORY adds, by the means (ms)" "$(awk -v a="$wm" -v b="$wom" 'BEGIN { printf "%.1f", a - b }')"
