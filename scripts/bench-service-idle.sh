#!/usr/bin/env bash
# Idle cost of the background service, against inadyn as a baseline (run by
# hand, as root: it creates a network namespace). Measures resident memory
# after start and after ten passes, and CPU time per pass while the addresses
# stay the same. inadyn idles in a namespace that has only loopback and talks
# to a check-IP/update stub on 127.0.0.1 only.
# The service's loop is measured three times, each in a namespace of its own
# with only loopback (its gateway watch searches the network it runs in):
# with the gateway watch off (the loop as it was), with the watch on and no
# gateway, and with the watch on and the tests' fake gateway answering
# (tests/upnp/fake_gateway_main.cpp), asked for its external address once a
# pass.
# Each loop is measured side by side with inadyn, over the same stretch of
# time: both idle almost all of it, so neither disturbs the other, and what
# else the machine does at that moment weighs on both alike.
# BUILD_DIR chooses the build folder (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
# The loop's interval in the bench program: longer than a search (2 s of
# discovery), so that with the watch on a search comes every ten passes while
# no gateway is known, as at the real minute.
INTERVAL_MS=${INTERVAL_MS:-300}
INADYN_PERIOD=${INADYN_PERIOD:-1} # seconds between inadyn's checks
WINDOW=${WINDOW:-60}              # seconds over which CPU per idle pass is measured

[ "$(id -u)" -eq 0 ] || { echo "run as root (network namespace)"; exit 1; }
if ! command -v inadyn >/dev/null; then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq inadyn
fi
[ -f "$BUILD_DIR/CMakeCache.txt" ] || cmake -S . -B "$BUILD_DIR" -G Ninja >/dev/null
cmake --build "$BUILD_DIR" --target Tessarysvc service-idle-bench notify-listener fake-gateway >/dev/null
bin=$BUILD_DIR/bin

source scripts/lib/inadyn.sh
start_bench_scratch

rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
# CPU time of every thread of the process, in nanoseconds, and the time it
# was read at. service-idle-bench tells its own on SIGUSR1 (into
# $work/cpu.PID), threads that ended included.
cpu_ns() {
  local at
  at=$(date +%s%N)
  if [ -f "$work/cpu.$1" ]; then
    local lines
    lines=$(wc -l <"$work/cpu.$1")
    kill -USR1 "$1"
    wait_for 5 test "$(wc -l <"$work/cpu.$1")" -gt "$lines"
    tail -1 "$work/cpu.$1" | awk -v at="$at" '{ printf "%d %s", $2, at }'
  else
    cat /proc/"$1"/task/*/schedstat | awk -v at="$at" '{ sum += $1 } END { printf "%d %s", sum, at }'
  fi
}
wait_for() {
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do [ $SECONDS -ge $deadline ] && return 1; sleep 0.05; done
}
# Sleeps the given seconds (fractions allowed).
pause() { sleep "$1"; }
# CPU per idle pass over WINDOW seconds, also written to $work/cpu-per-pass.NAME.
measure_cpu() { # name pid period-seconds
  local name=$1 pid=$2 period=$3 cpu0 cpu1 t0 t1
  read -r cpu0 t0 <<<"$(cpu_ns "$pid")"
  pause "$WINDOW"
  read -r cpu1 t1 <<<"$(cpu_ns "$pid")"
  awk -v c=$((cpu1 - cpu0)) -v d=$((t1 - t0)) -v p="$period" \
    'BEGIN { printf "%.0f %.1f\n", c / (d / (p * 1e9)), d / (p * 1e9) }' >"$work/cpu-per-pass.$name"
}
# Resident memory after start and after ten passes; then CPU per idle pass,
# measured at the same time as inadyn's.
measure() { # name pid period-seconds
  local name=$1 pid=$2 period=$3
  local start_rss ten_rss cpu passes inadyn_cpu inadyn_passes
  start_rss=$(rss_kb "$pid")
  pause "$(awk -v p="$period" 'BEGIN { print 10 * p }')"
  ten_rss=$(rss_kb "$pid")
  measure_cpu inadyn "$inadyn" "$INADYN_PERIOD" &
  local beside=$!
  measure_cpu "$name" "$pid" "$period"
  wait "$beside"
  read -r cpu passes <"$work/cpu-per-pass.$name"
  read -r inadyn_cpu inadyn_passes <"$work/cpu-per-pass.inadyn"
  printf '%-12s RSS after start %6d KiB, after 10 passes %6d KiB, CPU %8.1f us per idle pass (%s passes)\n' \
    "$name" "$start_rss" "$ten_rss" "$(awk -v c="$cpu" 'BEGIN { print c / 1000 }')" "$passes"
  printf '%-12s beside it: CPU %8.1f us per idle pass (%s passes)\n' \
    inadyn "$(awk -v c="$inadyn_cpu" 'BEGIN { print c / 1000 }')" "$inadyn_passes"
  eval "${name//-/_}_rss=$ten_rss"
  eval "${name//-/_}_cpu=$cpu"
  eval "${name//-/_}_inadyn_cpu=$inadyn_cpu"
}

# A namespace for the service: loopback carrying multicast (SSDP stays on
# it), and a pair of virtual adapters joined only to each other, so that the
# first pass sees an address, as on a real machine. Nothing in it reaches
# another network.
make_service_netns() { # name
  ip netns add "$1"
  ip netns exec "$1" ip link set lo up multicast on
  ip netns exec "$1" ip route add 224.0.0.0/4 dev lo
  ip netns exec "$1" ip link add bench0 type veth peer name bench1
  ip netns exec "$1" ip addr add 10.99.0.2/24 dev bench0
  ip netns exec "$1" ip link set bench0 up
  ip netns exec "$1" ip link set bench1 up
  netnses+=("$1")
}
netnses=()
trap 'for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; wait 2>/dev/null || true; for n in "$netns" "${netnses[@]}"; do ip netns delete "$n" 2>/dev/null || true; done; rm -rf "/etc/netns/$netns" "$work"' EXIT
svc_netns=$netns-svc
make_service_netns "$svc_netns"

echo "== Tessarysvc as systemd starts it, the fake gateway answering"
export TESSARY_COMMON_APPDATA=$work/appdata
ip netns exec "$svc_netns" "$bin/fake-gateway" >"$work/fake-gateway.out" 2>&1 &
svc_gateway=$!; pids+=($svc_gateway)
wait_for 5 grep -q 'fake gateway at' "$work/fake-gateway.out"
"$bin/notify-listener" "$work/notify" >"$work/notify.out" 2>&1 &
pids+=($!)
wait_for 5 test -S "$work/notify"
# A one-second interval (a test knob), so that the pass that takes up the
# gateway's search comes soon.
NOTIFY_SOCKET=$work/notify TESSARY_CHECK_INTERVAL_MS=1000 ip netns exec "$svc_netns" "$bin/Tessarysvc" &
svc=$!; pids+=($svc)
log=$TESSARY_COMMON_APPDATA/Olvanse/Tessary/tessary.log
wait_for 10 grep -q 'Detected IP change' "$log" 2>/dev/null
wait_for 10 grep -q 'Found Internet gateway' "$log" 2>/dev/null
sleep 0.5
# ip netns exec runs the program in its own process: measure that one.
svc_pid=$(pgrep -P $svc -x Tessarysvc || echo $svc)
echo "Tessarysvc   RSS after start, its first pass and the gateway found: $(rss_kb $svc_pid) KiB"
svc_rss=$(rss_kb $svc_pid)
kill -TERM $svc_pid; wait $svc || true
kill -TERM $svc_gateway 2>/dev/null || true; wait $svc_gateway 2>/dev/null || true

echo "== inadyn in a namespace with loopback only, checking every ${INADYN_PERIOD} s (it runs beside each loop)"
write_inadyn_conf "$work/inadyn.conf" "$INADYN_PERIOD" bench.example
start_inadyn_stub
ip netns exec "$netns" inadyn -n -l err -f "$work/inadyn.conf" --no-pidfile \
  --cache-dir="$work/inadyn-cache" >"$work/inadyn.out" 2>&1 &
inadyn=$!; pids+=($inadyn)
sleep 1.5
inadyn_start_rss=$(rss_kb $inadyn)
pause "$(awk -v p="$INADYN_PERIOD" 'BEGIN { print 10 * p }')"
inadyn_rss=$(rss_kb $inadyn)
printf '%-12s RSS after start %6d KiB, after 10 passes %6d KiB\n' inadyn "$inadyn_start_rss" "$inadyn_rss"

# The loop of service-idle-bench in a fresh namespace: variant name, watch
# (on/off), gateway (yes/no), interval in ms.
measure_loop() {
  local name=$1 watch=$2 gateway=$3 interval=$4 ns=$netns-$1 gw=""
  make_service_netns "$ns"
  if [ "$gateway" = yes ]; then
    ip netns exec "$ns" "$bin/fake-gateway" >"$work/$name-gateway.out" 2>&1 &
    gw=$!; pids+=($gw)
    wait_for 5 grep -q 'fake gateway at' "$work/$name-gateway.out" 2>/dev/null
  fi
  echo "== The loop with a ${interval} ms interval (service-idle-bench): $name"
  TESSARY_GATEWAY_WATCH=$watch ip netns exec "$ns" "$bin/service-idle-bench" "$interval" \
    >"$work/cpu.out" &
  local runner=$!; pids+=($runner)
  sleep 0.3
  local bench
  bench=$(pgrep -P $runner -x service-idle-be || echo $runner)
  ln -sf "$work/cpu.out" "$work/cpu.$bench"
  sleep 4 # the first search (2 s of discovery) and its reading are over
  measure "$name" "$bench" "$(awk -v ms="$interval" 'BEGIN { print ms / 1000 }')"
  kill -TERM "$bench" 2>/dev/null || true; wait "$runner" 2>/dev/null || true
  rm -f "$work/cpu.$bench" "$work/cpu.out"
  [ -z "$gw" ] || { kill -TERM "$gw"; wait "$gw" 2>/dev/null || true; }
}
measure_loop watch-off off no "$INTERVAL_MS"
measure_loop no-gateway on no "$INTERVAL_MS"
measure_loop with-gateway on yes "$INTERVAL_MS"

echo "== Ratios (inadyn / Tessary), each loop against inadyn measured beside it"
for v in watch_off no_gateway with_gateway; do
  eval "rss=\$${v}_rss cpu=\$${v}_cpu inadyn_cpu=\$${v}_inadyn_cpu"
  awk -v v="$v" -v a="$inadyn_rss" -v b="$rss" -v ca="$inadyn_cpu" -v cb="$cpu" 'BEGIN {
    printf "%-13s resident memory after ten passes %.2f, CPU per idle pass %.2f (Tessary %.2f ms an hour at one pass a minute, inadyn %.2f ms)\n", v, a / b, ca / cb, cb * 60 / 1e6, ca * 60 / 1e6
  }'
done
awk -v a="$inadyn_rss" -v s="$svc_rss" 'BEGIN {
  printf "Tessarysvc itself, gateway found: %d KiB, inadyn / Tessarysvc %.2f\n", s, a / s
}'
