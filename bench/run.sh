#!/usr/bin/env bash
# The whole-run benchmark: slvictor in mode BYCALC with every form and the
# journals on the largest game, against the honest floor of that job
# (slv_floor: every data file read once, bulletins of the same sizes written
# once and renamed into place) and against cat of the data files.
#
#   bench/run.sh [BUILD_DIR]
#
# BUILD_DIR holds slvictor, slgame and slv_floor (default: build-bench
# beside the sources, configured as a Release build with -DSLV_BENCH=ON and
# built when missing). The games are made in a temporary folder under
# $BENCH_DIR (default /dev/shm when it exists, else the build folder) and
# removed afterwards. Every figure is the median of $RUNS (default 11) runs
# with a warm page cache; the run, the floor and cat take turns, so all
# three see the same machine.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$source_dir/build-bench}
runs=${RUNS:-11}
users=65535
active=609  # 500 ranked players and 109 more active users above 500
objects=65535
log_lines=${LOG_LINES:-40000}

if [[ ! -x $build/slvictor || ! -x $build/slgame || ! -x $build/slv_floor ]]; then
  cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Release -DSLV_BENCH=ON >/dev/null
  cmake --build "$build" --target slvictor slgame slv_floor >/dev/null
fi
build=$(cd "$build" && pwd)
if [[ ! -x /usr/bin/time ]]; then
  echo "bench: /usr/bin/time is missing (package time)" >&2
  exit 2
fi

base=${BENCH_DIR:-}
if [[ -z $base ]]; then
  if [[ -d /dev/shm && -w /dev/shm ]]; then base=/dev/shm; else base=$build; fi
fi
work=$(mktemp -d "$base/slv-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

files=(SLCFIG.DAT SLUSER.DAT SLSHIP.DAT SLSMF.DAT SLPLAN.DAT SLCORP.DAT SLSECT.DAT SLOPENG.DAT)
bulletins=(SLX1BULL SLX1BULL.ANS SLX1BULL.ASC SLX1JRNL SLX1JRNL.ANS SLX1JRNL.ASC)
full=(/DP:GAME /DAY:A /ASCII /ANSI /PCB /JOURNAL /MODE:BYCALC)

# make NAME USERS ACTIVE OBJECTS LOG: a game in work/NAME/GAME.
make_game() {
  mkdir -p "$work/$1"
  "$build/slgame" generate "$work/$1/GAME" --users "$2" --active "$3" --sectors "$4" --ships "$4" \
    --planets "$4" --log "$5" --seed 1
}

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# The kernel parts a process's CPU time into user and system time by the
# timer ticks each got, so one run's part is coarse: the mean of the runs
# is the truer figure.
mean() { printf '%s\n' "$@" | awk '{ s += $1 } END { printf "%.1f", s / NR }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# timed COMMAND...: sets t_real, t_user and t_system, in ms, of one
# command, its output dropped (the wall clock to the microsecond, the CPU
# times as bash reports them, to the millisecond).
timed() {
  local TIMEFORMAT='%3U %3S' s e u y
  s=$EPOCHREALTIME
  { time "$@" >/dev/null 2>&1 || true; } 2>"$work/times"
  e=$EPOCHREALTIME
  read -r u y <"$work/times"
  t_real=$(awk -v s="$s" -v e="$e" 'BEGIN { printf "%.3f", (e - s) * 1000 }')
  t_user=$(awk -v v="$u" 'BEGIN { printf "%.0f", v * 1000 }')
  t_system=$(awk -v v="$y" 'BEGIN { printf "%.0f", v * 1000 }')
}

cat_files() { cat "${files[@]/#/GAME/}"; }

# measure NAME ARGS...: "run user system floor cat" in work/NAME, the
# three taking turns: medians of the wall times, means of the CPU times.
measure() {
  local name=$1
  shift
  local real=() user=() system=() floor=() cats=()
  cd "$work/$name"
  # Warms the page cache and writes the values file and the bulletins of
  # these options, whose sizes the floor writes.
  rm -f "${bulletins[@]}"
  "$build/slvictor" "$@" >/dev/null 2>&1 || true
  local present=()
  for b in "${bulletins[@]}"; do [[ -f $b ]] && present+=("$b"); done
  "$build/slv_floor" GAME "${present[@]}"
  for ((k = 0; k < runs; ++k)); do
    timed "$build/slvictor" "$@"
    real+=("$t_real") user+=("$t_user") system+=("$t_system")
    timed "$build/slv_floor" GAME "${present[@]}"
    floor+=("$t_real")
    timed cat_files
    cats+=("$t_real")
  done
  # The bulletins are slvictor's again, for the figures below.
  "$build/slvictor" "$@" >/dev/null 2>&1 || true
  cd "$work"
  echo "$(median "${real[@]}") $(mean "${user[@]}") $(mean "${system[@]}") $(median "${floor[@]}") $(median "${cats[@]}")"
}

echo "Making the games in $work..."
make_game max $users $active $objects "$log_lines"
make_game half-objects $users $active $((objects / 2)) "$log_lines"
make_game half-log $users $active $objects $((log_lines / 2))
make_game half-users $((users / 2)) $active $objects "$log_lines"
make_game half-players $users 250 $objects "$log_lines"
data_bytes=$(du -cb "${files[@]/#/$work/max/GAME/}" | tail -1 | cut -f1)
echo "Largest game: $users users ($active active), $objects sectors, ships and planets," \
  "$log_lines log lines: $data_bytes bytes of data files"
echo

read -r run_ms user_ms sys_ms floor_ms cat_ms < <(measure max "${full[@]}")
# What every run pays before it reads a file: the start of the process and
# of the C++ runtime (the floor starts without the latter).
start_up=()
for ((k = 0; k < runs; ++k)); do
  timed "$build/slvictor" --version
  start_up+=("$t_real")
done
start_up_ms=$(median "${start_up[@]}")
peak_kb=$(cd "$work/max" && /usr/bin/time -v "$build/slvictor" "${full[@]}" 2>&1 >/dev/null |
  awk -F': ' '/Maximum resident set size/ { print $2 }')
bulletin_bytes=$(cd "$work/max" && du -cb "${bulletins[@]}" | tail -1 | cut -f1)
read -r calc_ms _ _ calc_floor_ms _ < <(measure max /DP:GAME /DAY:A /ASCII /MODE:BYCALC)
read -r half_objects_ms _ < <(measure half-objects "${full[@]}")
read -r half_log_ms _ < <(measure half-log "${full[@]}")
read -r half_users_ms _ _ half_users_floor_ms _ < <(measure half-users "${full[@]}")
read -r half_players_ms _ < <(measure half-players "${full[@]}")

row() { printf '  %-60s %10s\n' "$1" "$2"; }
printf '%-62s %10s\n' "Largest game, $bulletin_bytes bytes of bulletins" "median ms"
row "slvictor ${full[*]}" "$run_ms"
row "  its user time (mean)" "$user_ms"
row "  its system time (mean)" "$sys_ms"
row "the floor: slv_floor (read once, write and rename once)" "$floor_ms"
row "cat of the eight data files" "$cat_ms"
row "ratio run / floor (at most 1.3)" "$(ratio "$run_ms" "$floor_ms")"
row "ratio user time / run (at most 0.33)" "$(ratio "$user_ms" "$run_ms")"
row "ratio run / cat" "$(ratio "$run_ms" "$cat_ms")"
row "start-up alone (slvictor --version)" "$start_up_ms"
row "peak memory of the run (maximum resident set, KiB)" "$peak_kb"
row "calculation alone (/ASCII /MODE:BYCALC, no journal)" "$calc_ms"
row "  ratio to its floor" "$(ratio "$calc_ms" "$calc_floor_ms")"
echo
echo "Linearity (full runs; each ratio: the largest game to the smaller one)"
row "$((objects / 2)) sectors, ships and planets" "$half_objects_ms"
row "  ratio, objects doubled (at most 2)" "$(ratio "$run_ms" "$half_objects_ms")"
row "$((log_lines / 2)) log lines" "$half_log_ms"
row "  ratio, log doubled (at most 2)" "$(ratio "$run_ms" "$half_log_ms")"
row "$((users / 2)) users" "$half_users_ms"
row "  ratio, users doubled" "$(ratio "$run_ms" "$half_users_ms")"
row "  ratio of the floors, users doubled" "$(ratio "$floor_ms" "$half_users_floor_ms")"
row "250 ranked players" "$half_players_ms"
row "  ratio, ranked players doubled (about 1)" "$(ratio "$run_ms" "$half_players_ms")"

bash "$source_dir/bench/history.sh" "$build" "$work"
# A board keeps its game, bulletins and history on a disk: there the
# flushes wait for it. The largest game again, on the build folder's disk.
if [[ $(df -P "$work" | awk 'NR == 2 { print $1 }') != $(df -P "$build" | awk 'NR == 2 { print $1 }') ]]; then
  disk=$(mktemp -d "$build/slv-bench-disk.XXXXXX")
  trap 'rm -rf "$work" "$disk"' EXIT
  cp -r "$work/max" "$disk/max"
  sync
  bash "$source_dir/bench/history.sh" "$build" "$disk"
fi
