#!/usr/bin/env bash
# Start-up time and idle memory of the desktop client, against qt-floor (a
# Qt Widgets program with only a window, a tree and a tray icon) as the
# toolkit's floor (run by hand). Both run in turn on one virtual X display,
# started and timed by tools/window_timer: the time is from the start of the
# program to its main window mapped, as the display reports it (the client
# fills its tree before it shows the window), the memory is the
# resident size once it has been idle for IDLE seconds (default 3; the
# client's first update run against the local Corvex server is over by then).
# The client's data folder holds the demo account and its four hosts (a
# first round, not counted, fetches them). Best of ROUNDS (default 9).
# BUILD_DIR chooses the build folder (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
ROUNDS=${ROUNDS:-9}
IDLE=${IDLE:-3}

[ -f "$BUILD_DIR/CMakeCache.txt" ] || cmake -S . -B "$BUILD_DIR" -G Ninja >/dev/null
cmake --build "$BUILD_DIR" --target Tessary qt-floor window-timer corvex-server >/dev/null
bin=$(realpath "$BUILD_DIR/bin")

source scripts/lib/demo.sh
start_scratch_folder tessary-bench
start_demo_server >/dev/null
write_demo_data_folder $'Show welcome\t0' >/dev/null

cat >"$work/all.sh" <<'ALL'
set -u
# One round of one program: "start-ms rss-kib".
time_window() { "$bin/window-timer" --idle "$IDLE" "$@" 2>/dev/null; }
time_window "Tessary for Corvex" -- "$bin/Tessary" >/dev/null # fetches the hosts
for r in $(seq "$ROUNDS"); do
  client=$(time_window "Tessary for Corvex" -- "$bin/Tessary") &&
    floor=$(time_window "Qt floor" -- "$bin/qt-floor") && echo "$client $floor"
done
ALL
export work bin ROUNDS IDLE QT_QPA_PLATFORM=xcb
printf '%-6s %14s %14s %14s %14s\n' round client-start-ms client-rss-KiB floor-start-ms floor-rss-KiB
round=0
xvfb-run -a -s "-screen 0 640x480x24" bash "$work/all.sh" | while read -r cs cr fs fr; do
  round=$((round + 1))
  awk -v r=$round -v cs="$cs" -v cr="$cr" -v fs="$fs" -v fr="$fr" \
    'BEGIN { printf "%-6d %14.1f %14d %14.1f %14d\n", r, cs, cr, fs, fr }'
  echo "$cs $cr $fs $fr" >>"$work/rounds"
done || true # a round whose program failed is left out
[ -s "$work/rounds" ] || { echo "no round completed"; exit 1; }
best() { awk -v c="$1" '{ print $c }' "$work/rounds" | sort -g | head -n 1; }
awk -v cs="$(best 1)" -v cr="$(best 2)" -v fs="$(best 3)" -v fr="$(best 4)" 'BEGIN {
  printf "== Best of the rounds (Tessary / qt-floor)\n"
  printf "start to window shown: %.1f ms / %.1f ms, ratio %.2f\n", cs, fs, cs / fs
  printf "resident memory idle:  %d KiB / %d KiB, ratio %.2f\n", cr, fr, cr / fr
}'
