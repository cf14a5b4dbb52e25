# Shared by the benchmarks that compare with inadyn: a network namespace with
# only loopback, in which an HTTP stub on 127.0.0.1:8080 answers inadyn's
# address checks and updates (the address never changes). Source it, then
# call start_bench_scratch before the rest.

# Sets work (a scratch folder), netns (the namespace's name) and pids (what
# the script starts); at exit all of them go.
start_bench_scratch() {
  work=$(mktemp -d /tmp/tessary-bench.XXXXXX)
  netns=tessary-bench-$$
  pids=()
  trap 'for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; wait 2>/dev/null || true; ip netns delete "$netns" 2>/dev/null || true; rm -rf "/etc/netns/$netns" "$work"' EXIT
}

# Writes inadyn's configuration for the stub to $1: the period in seconds
# ($2, or nothing for inadyn's default), then the host names.
write_inadyn_conf() {
  local file=$1 period=$2; shift 2
  local names
  names=$(printf '"%s", ' "$@")
  {
    [ -n "$period" ] && echo "period = $period"
    cat <<CONF
custom bench {
    ssl = false
    checkip-server = 127.0.0.1:8080
    checkip-ssl = false
    ddns-server = 127.0.0.1:8080
    ddns-path = "/update?hostname=%h&myip=%i"
    username = bench
    password = bench
    hostname = { ${names%, } }
}
CONF
  } >"$file"
}

# Creates the namespace and starts the stub in it.
start_inadyn_stub() {
  ip netns add "$netns"
  ip netns exec "$netns" ip link set lo up
  mkdir -p "/etc/netns/$netns"
  echo "nameserver 127.0.0.1" >"/etc/netns/$netns/resolv.conf" # no name look-up leaves loopback
  if ! command -v python3 >/dev/null; then
    echo "(no python3: inadyn's checks meet a refused connection instead of a stub)"
    return 0
  fi
  ip netns exec "$netns" python3 -c '
import http.server
class H(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        body = b"good 203.0.113.7\n" if self.path.startswith("/update") else b"203.0.113.7\n"
        self.send_response(200); self.send_header("Content-Length", str(len(body)))
        self.end_headers(); self.wfile.write(body)
    def log_message(self, *a): pass
http.server.HTTPServer(("127.0.0.1", 8080), H).serve_forever()' &
  pids+=($!)
  sleep 0.5
}
