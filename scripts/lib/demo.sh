# Shared by the demos: a scratch folder cleaned up at exit, the local Corvex
# server with the demo account and a demo data folder under a temporary
# TESSARY_COMMON_APPDATA. Source it after setting bin (the programs' folder),
# then call start_scratch_folder before the rest.

# A scratch folder /tmp/$1.XXXXXX in work, removed at exit together with
# every process whose id is in pids.
start_scratch_folder() {
  work=$(mktemp -d "/tmp/$1.XXXXXX")
  pids=()
  trap 'for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$work"' EXIT
}

# Waits up to $1 seconds for the command that follows to succeed.
wait_for() {
  local seconds=$1; shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    [ $SECONDS -ge $deadline ] && return 1
    sleep 0.1
  done
}

# Starts the server; sets port.
start_demo_server() {
  echo "== Local Corvex server"
  "$bin/corvex-server" --accounts tools/corvex_server/demo-accounts.dat \
    --port-file "$work/port" >"$work/server.out" 2>&1 &
  pids+=($!)
  wait_for 10 test -s "$work/port" || { echo "the server did not start"; cat "$work/server.out"; exit 1; }
  port=$(cat "$work/port")
  head -n 1 "$work/server.out"
}

# Writes the data folder with the demo account (serial "none", so the first
# run fetches its hosts); sets data. Extra options.dat lines may follow as
# arguments ("Key<TAB>Value").
write_demo_data_folder() {
  echo "== Data folder"
  export TESSARY_COMMON_APPDATA=$work/appdata
  # The demo and the benchmarks talk to the local server only: no search of
  # this machine's network for a gateway (a test knob; see the README).
  export TESSARY_GATEWAY_WATCH=off
  data=$TESSARY_COMMON_APPDATA/Olvanse/Tessary
  install -d -m 0755 "$TESSARY_COMMON_APPDATA/Olvanse"
  install -d -m 2770 "$data"
  local digest
  digest=$(printf %s demo | md5sum | cut -d' ' -f1)
  printf 'Account ID\t0\r\nSerial\tnone\r\nUser name\tdemo\r\nPassword\t%s\r\nUpdate server\t127.0.0.1\r\nUpdate port\t%s\r\n' \
    "$digest" "$port" >"$data/accounts.dat"
  echo "$data/accounts.dat: user demo, update server 127.0.0.1:$port"
  local line
  for line in "$@"; do printf '%s\r\n' "$line" >>"$data/options.dat"; done
}
