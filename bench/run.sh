#!/usr/bin/env bash
# The whole-run benchmark: slvictor in mode BYCALC with every form and the
# journals on the largest game, against reading the same data files once.
#
#   bench/run.sh [BUILD_DIR]
#
# BUILD_DIR holds slvictor and slgame (default: build-bench beside the
# sources, configured as a Release build and built when missing). The games
# are made in a temporary folder under $BENCH_DIR (default /dev/shm when it
# exists, else the build folder) and removed afterwards. Every figure is the
# median of $RUNS (default 11) runs with a warm page cache; the run and the
# floor take turns, so both see the same machine.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$source_dir/build-bench}
runs=${RUNS:-11}
log_lines=${LOG_LINES:-32767}

if [[ ! -x $build/slvictor || ! -x $build/slgame ]]; then
  cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target slvictor slgame >/dev/null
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
full=(/DP:GAME /DAY:A /ASCII /ANSI /PCB /JOURNAL /MODE:BYCALC)

# make NAME ACTIVE OBJECTS: a game of 2000 users in work/NAME/GAME.
make_game() {
  mkdir -p "$work/$1"
  "$build/slgame" generate "$work/$1/GAME" --users 2000 --active "$2" --sectors "$3" --ships "$3" \
    --planets "$3" --log "$log_lines" --seed 1
}

ms() { awk -v s="$1" -v e="$2" 'BEGIN { printf "%.3f", (e - s) * 1000 }'; }
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# time_run NAME ARGS...: one slvictor run in work/NAME, output to /dev/null.
time_run() {
  local dir=$work/$1
  shift
  local s e
  cd "$dir"
  s=$EPOCHREALTIME
  "$build/slvictor" "$@" >/dev/null 2>&1 || true
  e=$EPOCHREALTIME
  cd "$work"
  ms "$s" "$e"
}

time_cat() {
  local s e
  cd "$work/$1/GAME"
  s=$EPOCHREALTIME
  cat "${files[@]}" >/dev/null
  e=$EPOCHREALTIME
  cd "$work"
  ms "$s" "$e"
}

# measure NAME ARGS...: medians of the run and of the floor, taking turns.
measure() {
  local name=$1
  shift
  local runs_ms=() cats_ms=()
  time_run "$name" "$@" >/dev/null  # warms the page cache and writes the values file
  time_cat "$name" >/dev/null
  for ((k = 0; k < runs; ++k)); do
    runs_ms+=("$(time_run "$name" "$@")")
    cats_ms+=("$(time_cat "$name")")
  done
  echo "$(median "${runs_ms[@]}") $(median "${cats_ms[@]}")"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "Making the games (2000 users, $log_lines log lines) in $work..."
make_game max 700 65535      # 500 ranked players, 200 more active users above 500
make_game half-objects 700 32767
make_game half-players 250 65535
echo "Data files of the largest game: $(du -cb "${files[@]/#/$work/max/GAME/}" | tail -1 | cut -f1) bytes"
echo

read -r run_ms cat_ms < <(measure max "${full[@]}")
peak_kb=$(cd "$work/max" && /usr/bin/time -v "$build/slvictor" "${full[@]}" 2>&1 >/dev/null |
  awk -F': ' '/Maximum resident set size/ { print $2 }')
bulletin_bytes=$(cd "$work/max" && du -cb SLX1BULL SLX1BULL.ANS SLX1BULL.ASC SLX1JRNL SLX1JRNL.ANS SLX1JRNL.ASC |
  tail -1 | cut -f1)

# The floor of a run that must also write its bulletins: the files read
# once and bytes as many as the bulletins written once.
io_floor() {
  local ms_list=() s e
  cd "$work/max"
  for ((k = 0; k < runs; ++k)); do
    s=$EPOCHREALTIME
    cat "${files[@]/#/GAME/}" >/dev/null
    cat SLX1BULL SLX1BULL.ANS SLX1BULL.ASC SLX1JRNL SLX1JRNL.ANS SLX1JRNL.ASC >"$work/io-floor.out"
    e=$EPOCHREALTIME
    ms_list+=("$(ms "$s" "$e")")
  done
  cd "$work"
  median "${ms_list[@]}"
}
io_ms=$(io_floor)

read -r calc_ms calc_cat_ms < <(measure max /DP:GAME /DAY:A /ASCII /MODE:BYCALC)
read -r half_objects_ms _ < <(measure half-objects "${full[@]}")
read -r half_objects_calc_ms _ < <(measure half-objects /DP:GAME /DAY:A /ASCII /MODE:BYCALC)
read -r half_players_ms _ < <(measure half-players "${full[@]}")

printf '%-58s %10s\n' "Largest game: 65535 sectors, ships, planets; 500 ranked" "median ms"
printf '  %-56s %10s\n' "slvictor ${full[*]}" "$run_ms"
printf '  %-56s %10s\n' "cat of the eight data files (the floor)" "$cat_ms"
printf '  %-56s %10s\n' "ratio run / floor" "$(ratio "$run_ms" "$cat_ms")"
printf '  %-56s %10s\n' "peak memory of the run (maximum resident set, KiB)" "$peak_kb"
printf '  %-56s %10s\n' "floor plus writing the $bulletin_bytes bulletin bytes" "$io_ms"
printf '  %-56s %10s\n' "ratio run / (read + write floor)" "$(ratio "$run_ms" "$io_ms")"
printf '  %-56s %10s\n' "calculation alone (/ASCII /MODE:BYCALC, no journal)" "$calc_ms"
printf '  %-56s %10s\n' "ratio calculation alone / floor" "$(ratio "$calc_ms" "$calc_cat_ms")"
echo
echo "Linearity"
printf '  %-56s %10s\n' "full run, 32767 sectors, ships, planets" "$half_objects_ms"
printf '  %-56s %10s\n' "full run, 65535 of each: ratio to 32767 (at most 2)" "$(ratio "$run_ms" "$half_objects_ms")"
printf '  %-56s %10s\n' "calculation alone, 32767 of each" "$half_objects_calc_ms"
printf '  %-56s %10s\n' "calculation alone, 65535 of each: ratio (at most 2)" "$(ratio "$calc_ms" "$half_objects_calc_ms")"
printf '  %-56s %10s\n' "full run, 250 ranked players" "$half_players_ms"
printf '  %-56s %10s\n' "full run, 500 ranked players: ratio to 250 (about 1)" "$(ratio "$run_ms" "$half_players_ms")"
