#!/usr/bin/env bash
# Try the desktop client: starts the local Corvex server with the demo
# account, writes a demo data folder ("Show welcome" off, so the client
# updates the hosts at once) and starts Tessary against it.
#
# On a machine without a display the client runs under xvfb-run instead: the
# script waits for its first update run to end, saves a screenshot of the
# main window to the PNG file named by the first argument (default
# tessary-desktop.png) and ends the client.
# BUILD_DIR chooses the build folder (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
screenshot=$(realpath -m "${1:-tessary-desktop.png}")

scripts/install-deps.sh
cmake -S . -B "$BUILD_DIR" -G Ninja >/dev/null
cmake --build "$BUILD_DIR" --target Tessary corvex-server
bin=$BUILD_DIR/bin

source scripts/lib/demo.sh
start_scratch_folder tessary-desktop
start_demo_server
write_demo_data_folder $'Show welcome\t0'

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "== Tessary (close its window to end the demo)"
  "$bin/Tessary"
  exit 0
fi

# No display: a virtual one, a screenshot, and the client ended.
if ! command -v import >/dev/null; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends imagemagick
fi
echo "== Tessary under xvfb-run (no display here)"
export QT_QPA_PLATFORM=xcb
xvfb-run -a -s "-screen 0 300x460x24" bash -c '
  "$1" & client=$!
  for _ in $(seq 100); do
    grep -qs "Logged out" "$2/status.log" && break
    sleep 0.2
  done
  sleep 1 # the last status reaches the window
  import -window root "$3"
  kill -TERM $client; wait $client || true
' _ "$bin/Tessary" "$data" "$screenshot"
echo "== Status log ($data/status.log)"
tr -d '\r' <"$data/status.log" | sed 's/^/  /'
echo "Screenshot of the main window after the first update run: $screenshot"
