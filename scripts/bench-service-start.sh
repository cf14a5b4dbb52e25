#!/usr/bin/env bash
# Start-up cost of the background service, against inadyn's one-shot update
# as a baseline (run by hand, as root: it creates a network namespace).
# Measures wall time and CPU time (all threads) from the start of Tessarysvc
# to the end of its first update run (one account, four hosts, the local
# Corvex server; "Logged out." in status.log), and of `inadyn -1` updating
# four hosts against a check-IP/update stub in a network namespace that has
# only loopback. Tessarysvc starts twice a round: on a new data folder, whose
# serial makes the run fetch the host list and save hosts.dat and
# accounts.dat (each flushed to disk), then again on the folder that left,
# host list stored and current, as at any later start: the run updates the
# hosts and saves nothing, which is what inadyn does. Best of ROUNDS
# (default 7) of each, interleaved.
# BUILD_DIR chooses the build folder (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
ROUNDS=${ROUNDS:-7}

[ "$(id -u)" -eq 0 ] || { echo "run as root (network namespace)"; exit 1; }
command -v inadyn >/dev/null || { echo "needs inadyn (apt-get install inadyn)"; exit 1; }
[ -f "$BUILD_DIR/CMakeCache.txt" ] || cmake -S . -B "$BUILD_DIR" -G Ninja >/dev/null
cmake --build "$BUILD_DIR" --target Tessarysvc corvex-server start-bench >/dev/null
bin=$BUILD_DIR/bin

source scripts/lib/inadyn.sh
start_bench_scratch

source scripts/lib/demo.sh
start_demo_server >/dev/null

echo "== inadyn's stub in a namespace with loopback only"
write_inadyn_conf "$work/inadyn.conf" "" \
  home.corvex.example media.corvex.example office.corvex.example mail.corvex.example
start_inadyn_stub

# Each round: Tessarysvc from a fresh data folder (so its first run also
# fetches the host list, as after installing), then inadyn with an empty
# cache (so it updates every host).
printf '%-6s %11s %11s %11s %11s %11s %11s\n' round first-wall first-cpu stored-wall \
  stored-cpu inadyn-wall inadyn-cpu
best() { sort -g | head -n 1; }
run_service() {
  "$bin/start-bench" --notify "$work/notify" --until "$data/status.log" "Logged out." \
    -- "$bin/Tessarysvc"
}
for round in $(seq "$ROUNDS"); do
  rm -rf "$work/appdata"
  write_demo_data_folder >/dev/null
  first=$(run_service)
  rm "$data/status.log"
  stored=$(run_service)
  ina=$(ip netns exec "$netns" "$bin/start-bench" -- inadyn -1 -n -l err -f "$work/inadyn.conf" \
    --no-pidfile --cache-dir="$work/inadyn-cache-$round")
  printf '%-6s %11s %11s %11s %11s %11s %11s\n' "$round" $first $stored $ina
  echo "$first $stored $ina" >>"$work/rounds"
done
read -r first_wall first_cpu stored_wall stored_cpu ina_wall ina_cpu < <(
  for column in 1 2 3 4 5 6; do awk -v c=$column '{ print $c }' "$work/rounds" | best; done | xargs)
echo "== Best of $ROUNDS (Tessarysvc / inadyn -1)"
awk -v fw="$first_wall" -v fc="$first_cpu" -v sw="$stored_wall" -v sc="$stored_cpu" \
  -v iw="$ina_wall" -v ic="$ina_cpu" 'BEGIN {
  printf "host list stored:  wall %.2f ms against %.2f ms, ratio %.2f; CPU %.2f ms against %.2f ms, ratio %.2f\n", sw, iw, sw / iw, sc, ic, sc / ic
  printf "host list fetched: wall %.2f ms against %.2f ms, ratio %.2f; CPU %.2f ms against %.2f ms, ratio %.2f\n", fw, iw, fw / iw, fc, ic, fc / ic
}'
