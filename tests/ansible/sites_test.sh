#!/usr/bin/env bash
# Two sites from one control node over real SSH: the collection's example
# playbook and inventory, then quillmere-cli discover --via.
#
# This namespace (run-isolated's) is the control node. Each site is a
# namespace of its own with an SSH server on a throwaway key and, behind its
# eth1, a LAN to a third namespace where the simulator runs that site's
# devices. Both sites use the same subnet, as real sites do. A site's default
# route leads back to the control node, so only the inventory's adapter
# reaches its devices.
#
#   sites_test.sh QUILLMERE_CLI QUILLMERE_DEVSIM SOURCE_DIR
set -euo pipefail
cli=$(realpath "$1") devsim=$(realpath "$2") source=$(realpath "$3")
here=$(dirname "$(realpath "$0")")

fail() { echo "sites test: $*" >&2; exit 1; }
[ -n "${QUILLMERE_NETNS:-}" ] || fail "run this inside tests/netns/run-isolated"
for tool in ansible-playbook ansible-vault sshd ssh ssh-keygen; do
    command -v "$tool" >/dev/null || [ -x "/usr/sbin/$tool" ] || fail "$tool is missing (scripts/setup installs it)"
done

work=$(mktemp -d)
namespaces=()
processes=()
cleanup() {
    for pid in "${processes[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${processes[@]}"; do wait "$pid" 2>/dev/null || true; done
    for ns in "${namespaces[@]}"; do ip netns del "$ns" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
started=$SECONDS

ssh-keygen -q -t ed25519 -N '' -C control -f "$work/client_key"
cp "$work/client_key.pub" "$work/authorized_keys"

# quillmere-cli as a site has it installed, on the PATH of its SSH sessions;
# it notes every command line it is given, which must never hold a password.
mkdir "$work/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>%s\nexec %s "$@"\n' "$work/command-lines" "$cli" >"$work/bin/quillmere-cli"
chmod +x "$work/bin/quillmere-cli"

# One site: NAME, its uplink number, the simulator's devices.
start_site() {
    local name=$1 number=$2 devices=$3
    local site=qm-$name-$$-$RANDOM device=qm-$name-lan-$$-$RANDOM dir=$work/$name
    ip netns add "$site" && namespaces+=("$site")
    ip netns add "$device" && namespaces+=("$device")
    mkdir -p "$dir/config"
    echo "$devices" >"$dir/devices.json"

    # Uplink: this namespace is 10.9.N.1, the site 10.9.N.2 with its default route back here.
    ip link add "up-$name" type veth peer name eth0 netns "$site"
    ip addr add "10.9.$number.1/24" dev "up-$name"
    ip link set "up-$name" up
    ip netns exec "$site" sh -ec "
        ip link set lo up
        ip addr add 10.9.$number.2/24 dev eth0; ip link set eth0 up
        ip route add default via 10.9.$number.1
        ip link add eth1 type veth peer name eth1 netns $device
        ip addr add 10.20.1.1/24 dev eth1; ip link set eth1 up"
    # The devices' LAN: the planned addresses are the device namespace's own
    # (10.20.1.16-31), so the web page answers at a device's new address.
    ip netns exec "$device" sh -ec "
        ip link set lo up
        ip addr add 10.20.1.254/24 dev eth1; ip link set eth1 up
        ip route add local 10.20.1.16/28 dev lo
        ip route add 224.0.0.0/4 dev eth1"

    ip netns exec "$device" "$devsim" --config "$dir/devices.json" --interface eth1 --reboot-silence-ms 300 \
        >"$dir/devsim.log" 2>&1 &
    processes+=($!)

    ssh-keygen -q -t ed25519 -N '' -C "$name" -f "$dir/host_key"
    echo "10.9.$number.2 $(cut -d' ' -f1,2 "$dir/host_key.pub")" >>"$work/known_hosts"
    cat >"$dir/sshd_config" <<CONFIG
ListenAddress 10.9.$number.2
HostKey $dir/host_key
PidFile none
AuthorizedKeysFile $work/authorized_keys
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
PermitUserRC no
PrintMotd no
PrintLastLog no
SetEnv PATH=$work/bin:/usr/bin:/bin XDG_CONFIG_HOME=$dir/config
Subsystem sftp internal-sftp
CONFIG
    # sshd wants /run/sshd; the namespace's own /run keeps the host's untouched.
    ip netns exec "$site" sh -ec 'mount -t tmpfs -o mode=755 site-run /run; mkdir -m 755 /run/sshd
        exec /usr/sbin/sshd -D -e -f "$1"' sshd "$dir/sshd_config" >"$dir/sshd.log" 2>&1 &
    processes+=($!)
    cat >>"$work/ssh_config" <<CONFIG
Host $name.example.net
  HostName 10.9.$number.2
CONFIG
}

device() {  # MAC IP MASK GATEWAY NAME [PASSWORD]
    printf '{"mac": "%s", "ip": "%s", "mask": "%s", "gateway": "%s", "name": "%s"%s}' "$1" "$2" "$3" "$4" "$5" \
        "${6:+, \"password\": \"$6\"}"
}
start_site north 1 "[$(device 00:0A:1B:10:00:01 0.0.0.0 0.0.0.0 0.0.0.0 'New camera'),
    $(device 00:0A:1B:10:00:02 192.168.0.50 255.255.255.0 0.0.0.0 'Door controller'),
    $(device 00:0A:1B:10:00:03 10.20.1.23 255.255.255.0 10.20.1.1 'Lobby display'),
    $(device 00:0A:1B:10:00:09 10.20.1.29 255.255.255.0 10.20.1.1 'Not planned')]"
start_site south 2 "[$(device 00:0A:1B:20:00:01 0.0.0.0 0.0.0.0 0.0.0.0 'Entrance camera'),
    $(device 00:0A:1B:20:00:02 192.168.0.60 255.255.255.0 0.0.0.0 'Gate controller' gate-secret)]"
cat >>"$work/ssh_config" <<CONFIG
Host down.example.net
  HostName 10.9.1.1
  Port 9
Host *
  User root
  IdentityFile $work/client_key
  IdentitiesOnly yes
  IdentityAgent none
  UserKnownHostsFile $work/known_hosts
  GlobalKnownHostsFile /dev/null
  StrictHostKeyChecking yes
  BatchMode yes
  ConnectTimeout 10
CONFIG
# The control node's ssh, for Ansible and quillmere-cli alike.
mkdir "$work/control-bin"
printf '#!/bin/sh\nexec /usr/bin/ssh -F %s "$@"\n' "$work/ssh_config" >"$work/control-bin/ssh"
chmod +x "$work/control-bin/ssh"
export PATH=$work/control-bin:$PATH

for name in north south; do
    for _ in $(seq 100); do
        grep -q '^ready' "$work/$name/devsim.log" && ssh "$name.example.net" true 2>/dev/null && continue 2
        sleep 0.1
    done
    fail "site $name did not come up: $(cat "$work/$name/devsim.log" "$work/$name/sshd.log")"
done
echo "sites test: two sites up in $((SECONDS - started)) s"

# Ansible keeps everything of its own in the test's folder.
mkdir -p "$work/home" "$work/collections/ansible_collections/quillmere"
ln -s "$source/ansible" "$work/collections/ansible_collections/quillmere/sites"
cat >"$work/ansible.cfg" <<CONFIG
[defaults]
inventory = $source/ansible/examples/inventory
collections_path = $work/collections
remote_tmp = $work/remote-tmp
local_tmp = $work/local-tmp
interpreter_python = /usr/bin/python3
callbacks_enabled = run_report
callback_plugins = $here/callbacks
log_path = $work/ansible.log
forks = 4
retry_files_enabled = false
[ssh_connection]
pipelining = true
control_path_dir = $work/cp
CONFIG
export HOME=$work/home ANSIBLE_CONFIG=$work/ansible.cfg ANSIBLE_NOCOLOR=1

# The device password from Ansible Vault: a wrong one first, then the right one.
python3 -c 'import secrets; print(secrets.token_hex(16))' >"$work/vault-pass"
for secret in wrong:not-the-gate-secret right:gate-secret; do
    echo "quillmere_password: ${secret#*:}" >"$work/${secret%%:*}.yml"
    ansible-vault encrypt --vault-password-file "$work/vault-pass" "$work/${secret%%:*}.yml" >/dev/null
done

run=0
playbook() {  # ANSIBLE-PLAYBOOK ARGUMENTS; the JSON report lands in $work/run-N.json
    run=$((run + 1))
    local status=0 begun=$SECONDS
    QUILLMERE_RUN_REPORT=$work/run-$run.json ansible-playbook "$source/ansible/examples/site.yml" \
        -e quillmere_quiet_wait=300 "$@" >"$work/run-$run.out" 2>&1 || status=$?
    echo "sites test: run $run (${*:-real}) in $((SECONDS - begun)) s, status $status"
}
check() {  # RUN CHECKS...
    python3 "$here/check_playbook_run.py" "$work/run-$1.json" "${@:2}" ||
        fail "run $1: $(cat "$work/run-$1.out")"
}

north_devices=00:0A:1B:10:00:01,00:0A:1B:10:00:02,00:0A:1B:10:00:03,00:0A:1B:10:00:09
south_devices=00:0A:1B:20:00:01,00:0A:1B:20:00:02
north_first=00:0A:1B:10:00:01,00:0A:1B:10:00:02
# The dry run: facts as found, what would change, and nothing sent.
playbook --check --diff
check 1 --listed "north.example.net=$north_devices" --listed "south.example.net=$south_devices" \
    --changed "north.example.net=$north_first" --changed "south.example.net=00:0A:1B:20:00:01,00:0A:1B:20:00:02" \
    --failed north.example.net= --failed south.example.net= --diff 00:0A:1B:10:00:02=192.168.0.50:10.20.1.22
# The first run with a wrong password: the gate controller alone fails.
playbook -e @"$work/wrong.yml" --vault-password-file "$work/vault-pass"
check 2 --found "north.example.net=00:0A:1B:10:00:02=192.168.0.50" \
    --changed "north.example.net=$north_first" --changed south.example.net=00:0A:1B:20:00:01 \
    --failed north.example.net= --failed south.example.net=00:0A:1B:20:00:02:refused
# The right password: only the device that failed changes.
playbook -e @"$work/right.yml" --vault-password-file "$work/vault-pass"
check 3 --changed north.example.net= --changed south.example.net=00:0A:1B:20:00:02 \
    --failed north.example.net= --failed south.example.net=
# Everything as planned: a run changes nothing.
playbook -e @"$work/right.yml" --vault-password-file "$work/vault-pass"
check 4 --changed north.example.net= --changed south.example.net= \
    --failed north.example.net= --failed south.example.net=

# A restart by MAC, with the password from Vault, waits until the device answers again.
restarts=$(grep -c '^RebootRequest' "$work/south/devsim.log" || true)
ansible south.example.net -m quillmere.sites.device_reboot -e @"$work/right.yml" --vault-password-file "$work/vault-pass" \
    -a 'mac=00:0A:1B:20:00:02 adapter=eth1 quiet_wait=300 password={{ quillmere_password }}' >"$work/reboot.out" 2>&1 ||
    fail "device_reboot failed: $(cat "$work/reboot.out")"
grep -q '^south.example.net | CHANGED' "$work/reboot.out" || fail "device_reboot did not restart: $(cat "$work/reboot.out")"
[ "$(grep -c '^RebootRequest' "$work/south/devsim.log")" -gt "$restarts" ] ||
    fail "no RebootRequest reached the gate controller"

for secret in gate-secret not-the-gate-secret; do
    ! grep -rq -e "$secret" "$work"/run-* "$work/reboot.out" "$work/ansible.log" "$work"/*/sshd.log "$work/command-lines" ||
        fail "the password $secret shows in the playbook's output, a log or a command line"
done
grep -q -- '^apply .* --password-stdin' "$work/command-lines" ||
    fail "the sites' command lines are not noted: $(cat "$work/command-lines")"

# The same sites without Ansible, merged, with a host that cannot be reached.
# What reaches the remote shell is checked first, and nothing runs when it is refused.
refused() {  # WHAT-IT-SAYS ARGUMENTS...
    local status=0 says=$1
    shift
    "$cli" discover "$@" >/dev/null 2>"$work/refused.err" || status=$?
    [ "$status" -eq 2 ] && [ ! -e "$work/ran" ] && grep -q -e "$says" "$work/refused.err" ||
        fail "discover $* was not refused (status $status): $(cat "$work/refused.err")"
}
refused 'is no host' --via "-oProxyCommand=touch $work/ran"
refused 'nor an interface name' --via north.example.net --adapter "eth1;touch $work/ran"
# Every site's host is told its adapter.
status=0
"$cli" discover --via north.example.net --via down.example.net --via south.example.net --adapter eth1 \
    --quiet-wait 300 >"$work/via.out" 2>"$work/via.err" || status=$?
[ "$status" -eq 1 ] || fail "discover --via with a host down exited with $status, not 1: $(cat "$work/via.err")"
grep -q '^quillmere-cli: down.example.net: cannot reach it: .*refused' "$work/via.err" ||
    fail "discover --via did not name the host it could not reach: $(cat "$work/via.err")"
for row in "north.example.net +10.20.1.21 +00:0A:1B:10:00:01" "south.example.net +10.20.1.22 +00:0A:1B:20:00:02"; do
    grep -Eq "^$row " "$work/via.out" || fail "discover --via does not list \"$row\": $(cat "$work/via.out")"
done
[ "$(grep -c '^Site  *IP Address' "$work/via.out")" -eq 1 ] && [ "$(grep -c example.net "$work/via.out")" -eq 6 ] || fail "discover --via lists other rows: $(cat "$work/via.out")"
"$cli" discover --via south.example.net --json --adapter eth1 --quiet-wait 300 >"$work/via.json" ||
    fail "discover --via --json failed: $(cat "$work/via.json")"
python3 -c '
import json, sys
devices = json.load(open(sys.argv[1]))
assert [d["site"] for d in devices] == ["south.example.net"] * 2, devices
assert {d["mac"] for d in devices} == {"00:0A:1B:20:00:01", "00:0A:1B:20:00:02"}, devices
' "$work/via.json" || fail "discover --via --json lists: $(cat "$work/via.json")"


echo "sites test: passed in $((SECONDS - started)) s"
