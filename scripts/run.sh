#!/usr/bin/env bash
# The demo: installs what is needed, builds, starts the local Corvex server
# with the demo account, and runs the background service against it the way
# systemd would (with a notification socket of our own). Shows the status log
# of the service's first update run, then stops everything.
# BUILD_DIR chooses the build folder (default build, built by scripts/build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
RUN_TIMEOUT=${RUN_TIMEOUT:-30}

scripts/install-deps.sh
if [ "$BUILD_DIR" = build ]; then
  scripts/build.sh plain
else
  cmake -S . -B "$BUILD_DIR" -G Ninja >/dev/null
  cmake --build "$BUILD_DIR" --target Tessarysvc corvex-server notify-listener
fi
bin=$BUILD_DIR/bin

source scripts/lib/demo.sh
start_scratch_folder tessary-demo
start_demo_server
write_demo_data_folder

echo "== Service"
"$bin/notify-listener" "$work/notify" >"$work/notify.out" 2>&1 &
pids+=($!)
wait_for 5 test -S "$work/notify" || { echo "no notification socket"; exit 1; }
NOTIFY_SOCKET=$work/notify "$bin/Tessarysvc" &
service=$!
wait_for 10 grep -q READY=1 "$work/notify.out" || { echo "the service never reported running"; exit 1; }
echo "Tessarysvc (pid $service) reported: $(head -n 1 "$work/notify.out")"

echo "== Status log as it fills ($data/status.log)"
printed=0
finished=no
deadline=$((SECONDS + RUN_TIMEOUT))
while [ $SECONDS -lt $deadline ]; do
  if [ -f "$data/status.log" ]; then
    mapfile -t lines < <(tr -d '\r' <"$data/status.log")
    # A run starts by deleting the log: begin again when it shrank.
    [ ${#lines[@]} -lt $printed ] && printed=0
    for ((i = printed; i < ${#lines[@]}; i++)); do echo "  ${lines[i]}"; done
    printed=${#lines[@]}
    if grep -q 'Logged out\.' "$data/status.log"; then finished=yes; break; fi
  fi
  sleep 0.2
done

echo "== Stopping the service (SIGTERM)"
kill -TERM "$service"
rc=0
wait "$service" || rc=$?
echo "Tessarysvc exited with $rc; notifications it sent:"
sed 's/^/  /' "$work/notify.out"
echo "== Program log ($data/tessary.log)"
tr -d '\r' <"$data/tessary.log" | sed 's/^/  /'

if [ $finished != yes ]; then
  echo "The update run did not finish within $RUN_TIMEOUT s (no \"Logged out.\" in the status log)."
  exit 1
fi
echo "== Final status log"
tr -d '\r' <"$data/status.log" | sed 's/^/  /'
[ $rc -eq 0 ] || { echo "the service did not exit cleanly"; exit 1; }
echo "Demo finished: the service updated the demo hosts and stopped cleanly."
