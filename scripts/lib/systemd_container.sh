# A throw-away Debian 12 container with a real systemd as its PID 1, for
# scripts/test-systemd.sh. Source it; needs root.
#
# The tree comes from debootstrap once and is kept in $CONTAINER_CACHE; the
# container boots it with a volatile overlay, so nothing done inside
# survives the power-off. It has no network but its own loopback.

CONTAINER_CACHE=${CONTAINER_CACHE:-/var/cache/tessary-test-systemd}
CONTAINER_MIRROR=${CONTAINER_MIRROR:-http://deb.debian.org/debian}
CONTAINER_ROOT=$CONTAINER_CACHE/root
container_nspawn= # the systemd-nspawn process
container_pid1=   # the container's systemd, as the host sees it

# The host programs: debootstrap and systemd-nspawn. Recommended packages
# would rewrite the host's name-service configuration.
install_container_tools() {
  local missing=()
  command -v debootstrap >/dev/null || missing+=(debootstrap)
  command -v systemd-nspawn >/dev/null || missing+=(systemd-container)
  [ ${#missing[@]} -eq 0 ] && return 0
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The minimal tree with systemd, built once.
ensure_container_tree() {
  [ -x "$CONTAINER_ROOT/lib/systemd/systemd" ] && return 0
  echo "== Building the container tree in $CONTAINER_ROOT (once)"
  mkdir -p "$CONTAINER_CACHE"
  rm -rf "$CONTAINER_ROOT.partial"
  debootstrap --variant=minbase --include=systemd,systemd-sysv,dbus bookworm \
    "$CONTAINER_ROOT.partial" "$CONTAINER_MIRROR" >"$CONTAINER_CACHE/debootstrap.log" 2>&1 ||
    { tail -n 20 "$CONTAINER_CACHE/debootstrap.log"; return 1; }
  mv "$CONTAINER_ROOT.partial" "$CONTAINER_ROOT"
}

# Installs into the cached tree what the dependency text names (Debian
# relation syntax), from the mirror, without booting it. Quick when all is
# there already.
satisfy_in_container_tree() {
  local relation=$1 log=$CONTAINER_CACHE/apt.log
  in_tree apt-get satisfy -y -qq --no-install-recommends "$relation" >"$log" 2>&1 && return 0
  in_tree apt-get update -qq >>"$log" 2>&1 &&
    in_tree apt-get satisfy -y -qq --no-install-recommends "$relation" >>"$log" 2>&1 ||
    { tail -n 20 "$log"; return 1; }
}

# Runs a command in the cached tree (not booted, with the host's network).
in_tree() {
  SYSTEMD_NSPAWN_UNIFIED_HIERARCHY=1 systemd-nspawn -q -D "$CONTAINER_ROOT" --register=no \
    --keep-unit --pipe env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive \
    "$@" </dev/null
}

# Boots the container with the folder bound read-only at /mnt/tessary, and
# waits until its systemd has finished starting up. The host's init is not
# systemd: --register=no and --keep-unit keep nspawn from asking it for a
# machine and a scope. The unified hierarchy and the bpf system call let the
# inner systemd apply its BPF-based controls.
boot_container() {
  local shared=$1 console=$2
  SYSTEMD_NSPAWN_UNIFIED_HIERARCHY=1 systemd-nspawn -q -D "$CONTAINER_ROOT" -b \
    --register=no --keep-unit --private-network --volatile=overlay \
    --system-call-filter=bpf --console=passive --bind-ro="$shared:/mnt/tessary" \
    >"$console" 2>&1 </dev/null &
  container_nspawn=$!
  local deadline=$((SECONDS + 10))
  until container_pid1=$(pgrep -P "$container_nspawn" -x systemd); do
    [ $SECONDS -ge $deadline ] && { echo "the container did not start"; cat "$console"; return 1; }
    sleep 0.05
  done
  # systemctl talks to systemd through its private socket.
  until inside test -S /run/systemd/private; do
    [ $SECONDS -ge $deadline ] && { echo "systemd did not come up"; cat "$console"; return 1; }
    sleep 0.05
  done
  inside systemctl is-system-running --wait >/dev/null || true
}

# Runs a command inside the booted container, in all its namespaces, with a
# clean environment.
inside() {
  nsenter -t "$container_pid1" -a env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"
}

# Runs a host program in the container's network namespace only.
in_container_network() {
  nsenter -t "$container_pid1" -n "$@"
}

# SIGRTMIN+4 asks the container's systemd to power off; waits for nspawn.
power_off_container() {
  [ -n "$container_nspawn" ] || return 0
  kill -s SIGRTMIN+4 "$container_pid1" 2>/dev/null || true
  local deadline=$((SECONDS + 20))
  while kill -0 "$container_nspawn" 2>/dev/null; do
    if [ $SECONDS -ge $deadline ]; then
      kill -KILL "$container_nspawn" 2>/dev/null || true
      break
    fi
    sleep 0.05
  done
  wait "$container_nspawn" 2>/dev/null || true
  container_nspawn=
}
