#!/usr/bin/env bash
# The service and its unit under a real systemd (run by hand, as root; not
# in CI). Builds the Debian package (scripts/package.sh), boots a throw-away
# Debian 12 container whose PID 1 is systemd (scripts/lib/systemd_container.sh),
# installs the package there and shows, with states, times and exit codes:
#   - the package's unit, disabled at first, enabled and started with
#     systemctl: Tessarysvc reaches "active (running)" through its readiness notification; its
#     first update run against the local Corvex server (run inside the
#     container) ends in the status log; pause and continue through
#     `systemctl kill -s`; its lines in the journal with their priorities;
#     the data files keep their owner, group and mode; `systemctl stop` ends
#     it with exit 0 within a second; a killed service comes back by itself;
#   - the same with the unit stripped of its hardening gives the same
#     results, and which hardening directives this container lets us prove;
#   - the desktop client's service operations (install, start, stop,
#     restart, remove, run as root through service-control-driver) leave
#     systemd in the state each promises, restart included while an update
#     run waits on a server; install enables the package's unit; the helper
#     refuses programs in a folder a user owns;
#   - the README's section "A machine without a desktop", end to end on the
#     installed package: tessaryctl adds the demo account, fetches, lists
#     and changes its hosts, the packaged unit is enabled and started, the
#     journal shows the run, an update by hand succeeds, a change restarts
#     the running service;
#   - the maintainer scripts: an upgrade restarts a running service (and
#     replaces a unit an earlier version wrote into /etc), removal stops and
#     disables it, purge keeps the data folder unless TESSARY_PURGE_DATA=yes.
# Exits 1 when a check failed. CONTAINER_CACHE keeps the container tree
# (default /var/cache/tessary-test-systemd).
set -euo pipefail
cd "$(dirname "$0")/.."
[ "$(id -u)" -eq 0 ] || { echo "run as root (systemd-nspawn)"; exit 1; }
BUILD_DIR=${BUILD_DIR:-build-package}
export BUILD_DIR

source scripts/lib/systemd_container.sh

shared=$(mktemp -d /tmp/tessary-systemd.XXXXXX)
cleanup() {
  power_off_container
  rm -rf "$shared"
}
trap cleanup EXIT

failures=0
checks=0
check() { # description command...
  local what=$1; shift
  checks=$((checks + 1))
  if "$@"; then
    printf '  ok    %s\n' "$what"
  else
    printf '  FAIL  %s\n' "$what"
    failures=$((failures + 1))
  fi
}
now_ms() { echo $(($(date +%s%N) / 1000000)); }
wait_until() { # seconds command...
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    [ $SECONDS -ge "$deadline" ] && return 1
    sleep 0.05
  done
}
equals() { [ "$1" = "$2" ]; }

packaged=/usr/lib/systemd/system/Tessary.service
override=/etc/systemd/system/Tessary.service # the variants below, and units of old
wants=/etc/systemd/system/multi-user.target.wants/Tessary.service
programs=/usr/lib/tessary
data=/var/lib/Olvanse/Tessary

prop() { inside systemctl show Tessary -p "$1" --value; }
state() { echo "$(prop ActiveState) ($(prop SubState))"; }
is_state() { [ "$(state)" = "$1" ]; }
status_text_is() { [ "$(prop StatusText)" = "$1" ]; }
data_file() { inside cat "$data/$1" 2>/dev/null | tr -d '\r'; }
program_log_has() { data_file tessary.log | grep -qxF "$1"; }
status_log_ends_run() { [ "$(data_file status.log | tail -n 1 | cut -f2)" = "Logged out." ]; }
entering_count() { data_file tessary.log | grep -cxF "[Service] Entering service" || true; }
# Owner, group, mode and name of every file in the data folder and of the folder.
data_modes() {
  inside sh -c "stat -c '%U:%G %a %n' $data $data/*.dat $data/*.log" | sed "s|$data/||"
}

echo "== Package"
scripts/package.sh >"$shared/package.log" 2>&1 || { tail -n 30 "$shared/package.log"; exit 1; }
deb=$(ls "$BUILD_DIR"/tessary_*.deb)
cp "$deb" "$shared/tessary.deb"
cp "$BUILD_DIR/bin/corvex-server" "$BUILD_DIR/bin/service-control-driver" \
  tools/corvex_server/demo-accounts.dat "$shared/"
echo "$deb: $(dpkg-deb -f "$deb" Version), depends on $(dpkg-deb -f "$deb" Depends)"

echo "== Container"
install_container_tools
ensure_container_tree
# The package's libraries, and libcrypto for the local server.
satisfy_in_container_tree "$(dpkg-deb -f "$deb" Depends), libssl3"
t0=$(now_ms)
boot_container "$shared" "$shared/console.log"
echo "booted in $(($(now_ms) - t0)) ms: $(inside systemctl is-system-running), PID 1 is $(inside cat /proc/1/comm)"

echo "== Installing the package"
inside dpkg -i /mnt/tessary/tessary.deb >"$shared/dpkg.log" 2>&1 || { cat "$shared/dpkg.log"; exit 1; }
check "group tessary created: $(inside getent group tessary)" eval 'inside getent group tessary >/dev/null'
folders=$(inside stat -c '%U:%G %a %n' /var/lib/Olvanse "$data" | tr '\n' ' ')
check "data folders: $folders" equals "$folders" "root:root 755 /var/lib/Olvanse root:tessary 2770 $data "
check "the package's unit: $(inside stat -c '%U:%G %a %n' "$packaged"), $(inside systemctl is-enabled Tessary), $(state)" \
  eval '[ "$(inside systemctl is-enabled Tessary)" = disabled ] && is_state "inactive (dead)"'

echo "== Test set-up: an adapter, the local Corvex server, a desktop user"
# The service updates when it sees an adapter besides loopback: one veth
# pair, both ends inside the container.
in_container_network ip link add tessary0 type veth peer name tessary1
in_container_network ip addr add 192.0.2.10/24 dev tessary0
in_container_network ip link set tessary0 up
in_container_network ip link set tessary1 up
inside systemd-run --quiet --unit=corvex-server /mnt/tessary/corvex-server \
  --accounts /mnt/tessary/demo-accounts.dat --port-file /run/corvex.port
wait_until 10 inside test -s /run/corvex.port
port=$(inside cat /run/corvex.port)
# A server that accepts and never answers: an update run waits on it.
inside systemd-run --quiet --unit=silent-server systemd-socket-activate -l 127.0.0.1:5000 \
  sleep infinity
inside useradd --create-home --groups tessary alice
echo "corvex-server on 127.0.0.1:$port, a silent server on 127.0.0.1:5000, user alice in tessary"

digest=$(printf demo | md5sum | cut -d' ' -f1)
account() { # id user port
  printf 'Account ID\t%s\r\nSerial\tnone\r\nUser name\t%s\r\nPassword\t%s\r\nUpdate server\t127.0.0.1\r\nUpdate port\t%s\r\n' \
    "$1" "$2" "$digest" "$3"
}
# accounts.dat as the desktop user saved it (alice, group tessary, 0660):
# one account whose server refuses the connection (a failure in the
# journal), then the demo account; arguments add more accounts.
write_accounts() {
  { account 0 refused 9; account 1 demo "$port"; for extra in "$@"; do printf '%s' "$extra"; done; } |
    inside setpriv --reuid=alice --regid=alice --init-groups sh -c "umask 007; cat >$data/accounts.dat"
}
reset_data_folder() {
  inside rm -f "$data/status.log" "$data/tessary.log" "$data/hosts.dat"
  write_accounts
}

# The journal of the running service's invocation: "PRIORITY MESSAGE" lines.
service_journal() {
  inside journalctl -o export "_SYSTEMD_INVOCATION_ID=$(prop InvocationID)" |
    awk '/^PRIORITY=/ { p = substr($0, 10) } /^MESSAGE=/ { m = substr($0, 9) }
         /^$/ { if (m != "") print p " " m; p = ""; m = "" }'
}
# Every line of both logs, as the journal should hold it: "6 <line>", and
# "3 <line>" for the failure.
logs_as_journal() {
  { data_file tessary.log | grep -v '^$' | sed 's/^/6 /'
    data_file status.log | cut -f2 | sed -e 's/^Failed to connect/3 &/' -e '/^3 /!s/^/6 /'; } | sort
}
journal_mirrors_logs() { [ "$(logs_as_journal)" = "$(service_journal | sort)" ]; }

# Start, first run, pause and continue, journal, files, stop: the checks
# both units go through. Writes what the run showed to $shared/<label>.seen.
exercise_service() {
  local label=$1 t ms rc pid
  reset_data_folder
  t=$(now_ms); rc=0
  inside systemctl start Tessary || rc=$?
  ms=$(($(now_ms) - t)); pid=$(prop MainPID)
  check "systemctl start: exit $rc after $ms ms, $(state), status \"$(prop StatusText)\", main PID $pid" \
    is_state "active (running)"
  t=$(now_ms); rc=0
  wait_until 15 status_log_ends_run || rc=$?
  check "first update run ended in the status log $(($(now_ms) - t)) ms later" test $rc -eq 0
  data_file status.log | sed 's/^/    /'
  inside systemctl kill -s SIGUSR1 Tessary
  check "systemctl kill -s SIGUSR1: status \"Paused\", logged" \
    wait_until 5 eval 'status_text_is Paused && program_log_has "[Service] Received pause request"'
  check "  ... still $(state)" is_state "active (running)"
  inside systemctl kill -s SIGUSR2 Tessary
  check "systemctl kill -s SIGUSR2: status \"Running\", logged" \
    wait_until 5 eval 'status_text_is Running && program_log_has "[Service] Received continue request"'
  rc=0
  wait_until 5 journal_mirrors_logs || rc=$?
  check "journal of this invocation: every log line, the failure at priority 3" test $rc -eq 0
  [ $rc -eq 0 ] || diff <(logs_as_journal) <(service_journal | sort) | head
  service_journal | head -n 5 | sed 's/^/    PRIORITY=/'
  data_modes | sed 's/^/    /'
  check "accounts.dat saved with the demo account's new serial, still alice's" \
    eval '[ "$(data_file accounts.dat | grep -cP "^Serial\tnone$")" = 1 ] &&
          [ "$(inside stat -c "%U:%G %a" '"$data"'/accounts.dat)" = "alice:tessary 660" ]'
  check "files the service made: root:tessary 660" \
    eval '[ -z "$(data_modes | grep -v alice | grep -vE "^root:tessary (660|2770) ")" ]'
  t=$(now_ms); rc=0
  inside systemctl stop Tessary || rc=$?
  ms=$(($(now_ms) - t))
  check "systemctl stop: exit $rc after $ms ms, $(state), result $(prop Result), main process exited with $(prop ExecMainStatus)" \
    eval '[ $ms -lt 1000 ] && is_state "inactive (dead)" && [ "$(prop Result)" = success ] &&
          [ "$(prop ExecMainCode)" = 1 ] && [ "$(prop ExecMainStatus)" = 0 ]'
  # The stop request and the loop's leaving race: the log's lines, in any order.
  { data_file tessary.log | sort; data_file status.log | cut -f2; data_modes; } >"$shared/$label.seen"
}

echo "== The README's machine without a desktop: tessaryctl and the packaged unit"
# The section "A machine without a desktop" end to end, as alice (a member
# of tessary) where the README needs no sudo; each command and its output.
packaged_unit=/usr/lib/systemd/system/Tessary.service
check "the package carries $packaged_unit, $(inside systemctl is-enabled Tessary 2>&1)" \
  eval 'inside test -f '"$packaged_unit"' && [ "$(inside systemctl is-enabled Tessary 2>/dev/null)" = disabled ]'
readme_output=
readme_step() { # command line, run by alice's shell
  local rc=0
  readme_output=$(inside setpriv --reuid=alice --regid=alice --init-groups sh -c "$1" 2>&1) || rc=$?
  printf '  $ %s   (exit %s)\n' "$1" "$rc"
  printf '%s\n' "$readme_output" | sed 's/^/      /'
  return $rc
}
output_has() { printf '%s\n' "$readme_output" | grep -qF -- "$1"; }
check "accounts add, the password on standard input" \
  readme_step "printf '%s\n' demo | tessaryctl accounts add demo --server 127.0.0.1 --port $port --password-stdin"
check "  ... never on its command line: the account holds the digest" \
  eval '[ "$(data_file accounts.dat | grep -c "^Password	$digest$")" = 1 ]'
check "accounts list" readme_step "tessaryctl accounts list"
check "hosts fetch: the four demo hosts" \
  eval 'readme_step "tessaryctl hosts fetch" && [ "$(printf "%s\n" "$readme_output" | grep -c "^Retreived new host")" = 4 ]'
check "hosts list" eval 'readme_step "tessaryctl hosts list" && output_has home.corvex.example'
check "adapters: the veth pair's end" eval 'readme_step "tessaryctl adapters" && output_has 192.0.2.10'
check "hosts set: the group follows" \
  eval 'readme_step "tessaryctl hosts set home.corvex.example --no-updates yes" &&
        output_has "Set group home (home.corvex.example, media.corvex.example)"'
t=$(now_ms); rc=0
inside systemctl enable --now Tessary >/dev/null 2>&1 || rc=$?
check "sudo systemctl enable --now Tessary: exit $rc after $(($(now_ms) - t)) ms, $(inside systemctl is-enabled Tessary), $(state)" \
  eval '[ $rc = 0 ] && is_state "active (running)" && [ "$(inside systemctl is-enabled Tessary)" = enabled ]'
rc=0; wait_until 15 status_log_ends_run || rc=$?
check "the service's first update run ended in the status log" test $rc -eq 0
journal=$(inside journalctl -u Tessary --no-pager -o cat)
check "sudo journalctl -u Tessary: the run's lines" eval 'printf "%s\n" "$journal" | grep -qxF "Update successful. (office.corvex.example)"'
printf '%s\n' "$journal" | tail -n 6 | sed 's/^/      /'
check "  ... and alice, in neither adm nor systemd-journal, sees none of them" \
  eval '! inside setpriv --reuid=alice --regid=alice --init-groups journalctl -u Tessary --no-pager -o cat 2>/dev/null | grep -q "Update successful"'
check "tessaryctl update: exit 0, every host updated or up to date" \
  eval 'readme_step "tessaryctl update" && output_has "Update successful. (office.corvex.example)" &&
        output_has "Skipping update (home.corvex.example)"'
check "tessaryctl status: the same run" eval 'readme_step "tessaryctl status" && output_has "Logged out."'
check "tessaryctl check: the files read whole" readme_step "tessaryctl check"
# A change while the service runs restarts it. Members of tessary may
# through the polkit rule, when polkitd runs; root may anyway.
pid=$(prop MainPID)
if inside test -x /usr/lib/polkit-1/polkitd; then as=alice; else as=root; fi
if [ $as = alice ]; then
  check "options set auto-refresh on, as alice" readme_step "tessaryctl options set auto-refresh on"
else
  readme_output=$(inside tessaryctl options set auto-refresh on 2>&1) || true
  printf '  # tessaryctl options set auto-refresh on   (as root: no polkitd here)\n%s\n' "$readme_output" | sed '2,$s/^/      /'
fi
check "  ... restarted the running service, said so ($pid -> $(prop MainPID), $(state))" \
  eval 'output_has "Restarted the service" && [ "$(prop MainPID)" != '"$pid"' ] && is_state "active (running)"'
inside systemctl disable --now Tessary >/dev/null 2>&1
inside sh -c "rm -f $data/*.dat $data/*.log"

echo "== Exposure (systemd-analyze security --offline=true)"
inside cp "$packaged" /root/hardened.service
# The unit as the client wrote it before: its first lines only.
inside sh -c "grep -E '^(\[|Description=|Wants=|After=|Type=|ExecStart=|WantedBy=|\$)' /root/hardened.service >/root/before.service"
# The unit without its hardening: the lines that are not about the sandbox.
inside sh -c "grep -E '^(\[|Description=|Documentation=|Wants=|After=|StartLimitIntervalSec=|Type=|ExecStart=|Restart=|RestartSec=|UMask=|WantedBy=|\$)' /root/hardened.service >/root/plain.service"
for variant in before hardened; do
  inside cp /root/$variant.service /root/Tessary.service
  echo "  $variant: $(inside systemd-analyze security --offline=true /root/Tessary.service 2>/dev/null | tail -n 1)"
done

echo "== Tessarysvc as a service without the desktop: systemctl enable, start"
inside systemctl enable Tessary 2>/dev/null
check "unit enabled: $(inside systemctl is-enabled Tessary), $(state)" is_state "inactive (dead)"
exercise_service hardened

echo "== Restart=on-failure: the service killed"
inside systemctl start Tessary
pid=$(prop MainPID)
inside systemctl kill -s SIGKILL Tessary
sleep 0.2
echo "  after SIGKILL: $(state), result $(prop Result)"
t=$(now_ms); rc=0
wait_until 20 is_state "active (running)" || rc=$?
check "back by itself $(($(now_ms) - t)) ms later: $(state)" test $rc -eq 0
check "  ... with a new main PID ($pid -> $(prop MainPID)), restarts counted: $(prop NRestarts)" \
  eval '[ "$(prop MainPID)" != '"$pid"' ] && [ "$(prop NRestarts)" = 1 ]'
inside systemctl stop Tessary

echo "== The same without the hardening"
inside cp /root/plain.service "$override"
inside systemctl daemon-reload
exercise_service plain
check "the hardened unit changes none of this (logs, status log, owners and modes)" \
  diff "$shared/plain.seen" "$shared/hardened.seen"
# Without UMask the new logs come out 0640 and the group cannot write them.
inside cp /root/before.service "$override"
inside systemctl daemon-reload
reset_data_folder
inside systemctl start Tessary
wait_until 15 status_log_ends_run || true
inside systemctl stop Tessary
echo "  the unit as it was before (no UMask) leaves the logs: $(data_modes | grep '\.log' | tr '\n' ' ')"
inside rm "$override"
inside systemctl daemon-reload

echo "== Hardening directives this container lets us prove"
# Each probe runs as a transient service, once bare and once with the
# unit's [Service] hardening: proven when it works bare and is refused
# hardened; when the container refuses it already, it proves nothing here.
hardening=()
while IFS= read -r line; do hardening+=(-p "$line"); done < <(
  inside sed -n '/^\[Service\]/,/^\[/p' "$packaged" | grep -E '^[A-Za-z]+=' |
    grep -vE '^(Type|ExecStart|Restart|RestartSec)=')
probe() { # directive command
  local bare=0 hardened=0
  inside systemd-run --quiet --wait --pipe sh -c "$2" >/dev/null 2>&1 || bare=$?
  inside systemd-run --quiet --wait --pipe "${hardening[@]}" sh -c "$2" >/dev/null 2>&1 || hardened=$?
  if [ $bare -ne 0 ]; then
    printf '  -     %-42s not provable here: the container refuses it already\n' "$1"
  else
    check "$(printf '%-42s works bare, refused hardened' "$1")" test $hardened -ne 0
  fi
}
status_is() { echo "grep -qE '^$1:[[:space:]]+$2\$' /proc/self/status"; }
inside touch /tmp/tessary-probe
probe "ProtectSystem=strict" "touch $programs/probe && rm $programs/probe"
probe "ProtectHome=yes" "ls /home/alice"
probe "PrivateTmp=yes" "test -e /tmp/tessary-probe"
probe "PrivateDevices=yes" "test -e /dev/console"
probe "ProtectKernelTunables, ProcSubset" "cat /proc/sys/net/ipv4/ip_forward >/proc/sys/net/ipv4/ip_forward"
probe "ProtectControlGroups=yes" "mkdir /sys/fs/cgroup/probe && rmdir /sys/fs/cgroup/probe"
probe "ProtectHostname=yes" 'hostname "$(hostname)"'
probe "ProtectClock=yes" 'date -s "$(date)"'
probe "ProtectKernelLogs=yes" "dmesg"
probe "RestrictNamespaces=yes" "unshare -n true"
probe "RestrictRealtime=yes" "chrt -f 1 true"
probe "LockPersonality=yes" "setarch linux32 true"
probe "MemoryDenyWriteExecute=yes" 'perl -e "syscall(9, 0, 4096, 7, 0x22, -1, 0) == -1 and exit 1"'
probe "RestrictAddressFamilies (AF_PACKET)" 'perl -e "socket(my \$s, 17, 3, 0) or exit 1"'
probe "SystemCallFilter=~@privileged (chroot)" 'perl -e "my \$p = q(/); syscall(161, \$p) == -1 and exit 1"'
probe "NoNewPrivileges=yes" "$(status_is NoNewPrivs 0)"
probe "CapabilityBoundingSet (chown, DAC, fowner)" "! $(status_is CapBnd 000000000000000b)"
probe "UMask=0007" "! $(status_is Umask 0007)"
check "the data folder stays writable under the hardening" \
  inside systemd-run --quiet --wait --pipe "${hardening[@]}" sh -c "touch $data/.probe && rm $data/.probe"
echo "  -     ProtectKernelModules, SystemCallArchitectures=native, PrivateMounts, RemoveIPC: no probe"
echo "        (no kernel modules here, no foreign binaries; RemoveIPC does not apply to root)"

echo "== The desktop client's service operations (service-control-driver, as root)"
inside systemctl disable Tessary 2>/dev/null
inside cp /mnt/tessary/service-control-driver "$programs/"
reset_data_folder
# Runs one operation; sets ms (how long it took) and said (what it printed).
operation() {
  local t rc=0
  t=$(now_ms)
  said=$(inside "$programs/service-control-driver" "$1" 2>/dev/null) || rc=$?
  ms=$(($(now_ms) - t))
}
operation install
check "install: \"$said\" after $ms ms, the package's unit $(inside systemctl is-enabled Tessary), none written in /etc, $(state)" \
  eval '[ "$said" = "install: true" ] && [ "$(inside systemctl is-enabled Tessary)" = enabled ] &&
        ! inside test -e '"$override"' && is_state "inactive (dead)"'
operation start
check "start: \"$said\" after $ms ms (it waits for readiness), $(state), status \"$(prop StatusText)\"" \
  eval '[ "$said" = "start: true" ] && is_state "active (running)"'
wait_until 15 status_log_ends_run || true
restarted() { # former main PID, former count of service starts in the log
  [ "$said" = "restart: true" ] && is_state "active (running)" && [ "$(prop MainPID)" != "$1" ] &&
    [ "$(entering_count)" = $(($2 + 1)) ]
}
pid=$(prop MainPID); entered=$(entering_count)
operation restart
check "restart: \"$said\" after $ms ms, $(state), main PID $pid -> $(prop MainPID), \"[Service] Entering service\" $entered -> $(entering_count) times" \
  restarted "$pid" "$entered"
# A restart while an update run waits on a server that never answers.
write_accounts "$(account 2 silent 5000)"
operation restart
sleep 0.2
pid=$(prop MainPID); entered=$(entering_count)
operation restart
check "restart during an update run: \"$said\" after $ms ms, $(state), main PID $pid -> $(prop MainPID), \"[Service] Entering service\" $entered -> $(entering_count) times" \
  restarted "$pid" "$entered"
write_accounts
inside systemctl restart Tessary
wait_until 15 status_log_ends_run || true
operation stop
t=$(now_ms); rc=0
wait_until 5 is_state "inactive (dead)" || rc=$?
check "stop: \"$said\" after $ms ms (it does not wait), $(state) $(($(now_ms) - t)) ms later, result $(prop Result), exit status $(prop ExecMainStatus)" \
  eval '[ "$said" = "stop: true" ] && [ $rc = 0 ] && [ "$(prop Result)" = success ] &&
        [ "$(prop ExecMainStatus)" = 0 ]'
operation restart
check "restart of the stopped service: \"$said\" after $ms ms, $(state)" \
  eval '[ "$said" = "restart: true" ] && is_state "active (running)"'
operation stop
stopped=$said
operation remove
check "stop, remove: \"$stopped\", \"$said\"; the package's unit $(inside systemctl is-enabled Tessary), $(state)" \
  eval '[ "$stopped" = "stop: true" ] && [ "$said" = "remove: true" ] && ! inside test -e '"$wants"' &&
        [ "$(inside systemctl is-enabled Tessary)" = disabled ] && [ "$(prop ActiveState)" = inactive ]'
operation start
operation remove
check "remove of the running service stops it first: \"$said\", $(state)" \
  eval '[ "$said" = "remove: true" ] && [ "$(prop ActiveState)" = inactive ]'
inside rm "$programs/service-control-driver"

echo "== The helper refuses programs that a user could change"
inside install -d -o alice /home/alice/build
inside cp "$programs/Tessarysvc" "$programs/tessary-service-helper" /home/alice/build/
rc=0
said=$(inside /home/alice/build/tessary-service-helper install 2>&1) || rc=$?
check "a build in a folder alice owns: exit $rc, \"$said\"" \
  eval '[ $rc = 6 ] && ! inside test -e '"$override"' && [ "$(inside systemctl is-enabled Tessary)" = disabled ]'
rc=0
said=$(inside setpriv --reuid=alice --regid=alice --init-groups "$programs/tessary-service-helper" install 2>&1) || rc=$?
check "run by alice: exit $rc, \"$said\"" test $rc = 3

echo "== Maintainer scripts"
inside systemctl enable --now Tessary 2>/dev/null
pid=$(prop MainPID)
inside dpkg -i /mnt/tessary/tessary.deb >"$shared/dpkg.log" 2>&1
check "upgrade: service restarted ($pid -> $(prop MainPID)), $(inside systemctl is-enabled Tessary), $(state)" \
  eval '[ "$(prop MainPID)" != '"$pid"' ] && is_state "active (running)" &&
        [ "$(inside systemctl is-enabled Tessary)" = enabled ]'
# A unit an earlier version wrote into /etc, without UMask: the package's takes over.
inside systemctl disable --now Tessary 2>/dev/null
inside sh -c "sed '/^UMask=/d' $packaged >$override"
inside systemctl daemon-reload
inside systemctl enable --now Tessary 2>/dev/null
pid=$(prop MainPID)
inside dpkg -i /mnt/tessary/tessary.deb >"$shared/dpkg.log" 2>&1
check "upgrade from a unit in /etc: that one gone, the package's $(inside systemctl is-enabled Tessary), restarted ($pid -> $(prop MainPID)), $(state)" \
  eval '! inside test -e '"$override"' && [ "$(inside readlink -f "$(prop FragmentPath)")" = "$(inside readlink -f '"$packaged"')" ] &&
        [ "$(prop MainPID)" != '"$pid"' ] && is_state "active (running)"'
inside dpkg -r tessary >"$shared/dpkg.log" 2>&1
check "remove: service stopped and disabled ($(prop LoadState), $(state)), data folder kept" \
  eval '! inside test -e '"$wants"' && [ "$(prop ActiveState)" = inactive ] &&
        inside test -s '"$data"'/accounts.dat'
inside dpkg -P tessary >"$shared/dpkg.log" 2>&1
check "purge: data folder kept and said so: $(grep -o 'the data folder .* is kept' "$shared/dpkg.log")" \
  inside test -s "$data/accounts.dat"
inside dpkg -i /mnt/tessary/tessary.deb >"$shared/dpkg.log" 2>&1
inside env TESSARY_PURGE_DATA=yes dpkg -P tessary >"$shared/dpkg.log" 2>&1
check "purge with TESSARY_PURGE_DATA=yes: data folder gone" eval '! inside test -e '"$data"

t=$(now_ms)
power_off_container
echo "== Powered off in $(($(now_ms) - t)) ms"
echo "$((checks - failures)) of $checks checks passed"
[ $failures -eq 0 ]
