#!/usr/bin/env bash
# Idle cost of the background service, against inadyn as a baseline (run by
# hand, as root: it creates a network namespace). Measures resident memory
# after start and after ten passes, and CPU time per pass while the addresses
# stay the same. inadyn idles in a namespace that has only loopback and talks
# to a check-IP/update stub on 127.0.0.1 only.
# BUILD_DIR chooses the build folder (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
INTERVAL_MS=${INTERVAL_MS:-100} # the loop's interval in the bench program
INADYN_PERIOD=${INADYN_PERIOD:-1} # seconds between inadyn's checks
PASSES=${PASSES:-100}           # idle passes measured for CPU time

[ "$(id -u)" -eq 0 ] || { echo "run as root (network namespace)"; exit 1; }
if ! command -v inadyn >/dev/null; then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq inadyn
fi
[ -f "$BUILD_DIR/CMakeCache.txt" ] || cmake -S . -B "$BUILD_DIR" -G Ninja >/dev/null
cmake --build "$BUILD_DIR" --target Tessarysvc service-idle-bench notify-listener >/dev/null
bin=$BUILD_DIR/bin

source scripts/lib/inadyn.sh
start_bench_scratch

rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
# CPU time of every thread of the process, in nanoseconds.
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ sum += $1 } END { printf "%d", sum }'; }
wait_for() {
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do [ $SECONDS -ge $deadline ] && return 1; sleep 0.05; done
}
# Sleeps the given seconds (fractions allowed).
pause() { sleep "$1"; }
# Resident memory after start and after ten passes, CPU per idle pass.
measure() { # name pid period-seconds
  local name=$1 pid=$2 period=$3
  local start_rss ten_rss cpu0 cpu1 t0 t1 passes
  start_rss=$(rss_kb "$pid")
  pause "$(awk -v p="$period" 'BEGIN { print 10 * p }')"
  ten_rss=$(rss_kb "$pid")
  cpu0=$(cpu_ns "$pid"); t0=$(date +%s%N)
  pause "$(awk -v p="$period" -v n="$PASSES" 'BEGIN { print n * p }')"
  cpu1=$(cpu_ns "$pid"); t1=$(date +%s%N)
  passes=$(awk -v d=$((t1 - t0)) -v p="$period" 'BEGIN { printf "%.1f", d / (p * 1e9) }')
  printf '%-12s RSS after start %6d KiB, after 10 passes %6d KiB, CPU %8.1f us per idle pass (%s passes)\n' \
    "$name" "$start_rss" "$ten_rss" "$(awk -v c=$((cpu1 - cpu0)) -v n="$passes" 'BEGIN { print c / n / 1000 }')" "$passes"
  eval "${name//-/_}_rss=$ten_rss"
  eval "${name//-/_}_cpu=$(awk -v c=$((cpu1 - cpu0)) -v n="$passes" 'BEGIN { print c / n }')"
}

echo "== Tessarysvc as systemd starts it (one-minute loop)"
export TESSARY_COMMON_APPDATA=$work/appdata
"$bin/notify-listener" "$work/notify" >"$work/notify.out" 2>&1 &
pids+=($!)
wait_for 5 test -S "$work/notify"
NOTIFY_SOCKET=$work/notify "$bin/Tessarysvc" &
svc=$!; pids+=($svc)
log=$TESSARY_COMMON_APPDATA/Olvanse/Tessary/tessary.log
wait_for 10 grep -q 'Detected IP change' "$log" 2>/dev/null
sleep 0.5
echo "Tessarysvc   RSS after start and its first pass: $(rss_kb $svc) KiB"
svc_rss=$(rss_kb $svc)
kill -TERM $svc; wait $svc || true

echo "== The same loop with a ${INTERVAL_MS} ms interval (service-idle-bench)"
"$bin/service-idle-bench" "$INTERVAL_MS" &
bench=$!; pids+=($bench)
sleep 0.5
measure service-idle-bench $bench "$(awk -v ms="$INTERVAL_MS" 'BEGIN { print ms / 1000 }')"

echo "== inadyn in a namespace with loopback only, checking every ${INADYN_PERIOD} s"
write_inadyn_conf "$work/inadyn.conf" "$INADYN_PERIOD" bench.example
start_inadyn_stub
ip netns exec "$netns" inadyn -n -l err -f "$work/inadyn.conf" --no-pidfile \
  --cache-dir="$work/inadyn-cache" >"$work/inadyn.out" 2>&1 &
inadyn=$!; pids+=($inadyn)
sleep 1.5
measure inadyn $inadyn "$INADYN_PERIOD"

echo "== Ratios (inadyn / Tessary)"
awk -v a="$inadyn_rss" -v b="$service_idle_bench_rss" -v s="$svc_rss" \
    -v ca="$inadyn_cpu" -v cb="$service_idle_bench_cpu" 'BEGIN {
  printf "resident memory after ten passes: %.2f (Tessarysvc itself: %d KiB, %.2f)\n", a / b, s, a / s
  printf "CPU per idle pass:                %.2f\n", ca / cb
  printf "CPU per hour at one check a minute: Tessary %.2f ms, inadyn %.2f ms\n", cb * 60 / 1e6, ca * 60 / 1e6
}'
