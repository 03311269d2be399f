#!/usr/bin/env bash
# Installs the server's .deb into a bare Debian root of the given release (bookworm for
# Debian 12, trixie for Debian 13) with apt-get, as an operator would, and checks it there:
# no display server pulled in, the unit rated and parsed by that release's systemd, the
# package passing its lintian, the installed program's --version and backup. Then boots
# that release's systemd as PID 1 of new namespaces (its own network, loopback only) on the
# root and runs the package's life under it: started at boot, answering, a run verified by
# its sandboxed worker, stopped cleanly, data kept over restarts, then removed, installed,
# upgraded and purged by dpkg.
# Run as root; slow (it downloads a base system and Qt), so it is no part of ./dev test.
#   packaging/check-server-deb-in-chroot.sh RELEASE build/package/morvane-server_1.0.0_amd64.deb [root dir]
set -euo pipefail

usage="usage: packaging/check-server-deb-in-chroot.sh bookworm|trixie DEB [root dir]"
[ $# -ge 2 ] || { echo "$usage" >&2; exit 2; }
release=$1
deb=$(realpath "$2")
root=$(realpath -m "${3:-build/server-deb-check/$release}")
here=$(dirname "$(realpath "$0")")
sources=$(dirname "$here")
unit=morvane-server.service
# A lost game of the test corpus and its result, as morvane --verify gives it.
replay=$sources/tests/fuzz/corpus/replay/lost-by-touch.morvane-replay
replay_seconds=13 replay_objects=7

[ "$(id -u)" -eq 0 ] || { echo "check-server-deb-in-chroot: run as root" >&2; exit 2; }
[ -f "$deb" ] || { echo "check-server-deb-in-chroot: no package at $2" >&2; exit 2; }
status=0
fail() {
    echo "FAIL: $*" >&2
    status=1
}

# shellcheck source=packaging/debian-root.sh
. "$here/debian-root.sh"
debian_root_make "$release" "$root"
pid1='' cgroups=''
cleanup() {
    if [ -n "$pid1" ] && [ -e "/proc/$pid1" ]; then
        kill -s RTMIN+4 "$pid1" 2>/dev/null || true
        for _ in $(seq 100); do [ -e "/proc/$pid1" ] || break; sleep 0.1; done
        kill -s KILL "$pid1" 2>/dev/null || true
        for _ in $(seq 50); do [ -e "/proc/$pid1" ] || break; sleep 0.1; done
    fi
    if [ -n "$cgroups" ]; then
        # What systemd left of its cgroups, deepest first; then the hierarchy's mount.
        find "$cgroups/morvane-check-$$" -depth -type d -exec rmdir {} + 2>/dev/null || true
        umount "$cgroups" && rmdir "$cgroups"
    fi
    debian_root_unmount
}
trap cleanup EXIT
debian_root_mount "$root"

in_root() {
    chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive "$@"
}

mkdir -p "$root/root/check"
cp "$deb" "$root/root/check/morvane-server.deb"
cp "$here/signed-request.sh" "$sources/tests/packaging/check-server-unit.sh" "$replay" \
    "$root/root/check/"
in_root apt-get update -q
echo "== apt-get install $(basename "$deb") (no recommends: declared dependencies only)"
in_root apt-get install -y -q --no-install-recommends /root/check/morvane-server.deb </dev/null
in_root dpkg -L morvane-server
in_root morvane-server --version

echo "== display servers and graphics libraries apt chose"
installed=$(in_root dpkg-query -W -f='${Package}\n')
servers=$(grep -E '^(xserver-|xwayland$|weston$|xvfb$|x11-xserver|sway$|mutter$)' <<<"$installed" ||
    true)
[ -z "$servers" ] || fail "a display server was pulled in: $servers"
# Qt Gui, which the verifier's offscreen platform is part of, links the X and Wayland client
# libraries and Mesa in Debian: shown, and who pulled each, so a new one is seen.
for package in $(grep -E '^(libx11-6|libxcb1|libwayland-client0|libgl1-mesa-dri|libegl1)$' \
    <<<"$installed"); do
    echo "$package (for: $(in_root apt-cache rdepends --installed --no-recommends \
        --no-suggests "$package" | sed -n '3,$p' | tr -d ' |' | sort -u | tr '\n' ' '))"
done

echo "== the installed program on a scratch database"
in_root sh -e -c 'cd /root/check && rm -f scratch.sqlite* backup.sqlite
    morvane-server --database sqlite:/root/check/scratch.sqlite backup /root/check/backup.sqlite
    ls -l backup.sqlite' ||
    fail "morvane-server backup failed"
[ "$(head -c 15 "$root/root/check/backup.sqlite" 2>/dev/null)" = "SQLite format 3" ] ||
    fail "the backup is no SQLite database"

echo "== the unit, by $release's systemd"
# The release's systemd (its systemd-analyze), and what the checks below run inside.
in_root apt-get install -y -q --no-install-recommends systemd curl openssl procps \
    </dev/null >/dev/null
in_root dpkg-query -W -f='${Package} ${Version}\n' systemd
unit_file=$(in_root dpkg -L morvane-server | grep "/$unit\$")
in_root /root/check/check-server-unit.sh security "$unit_file" 2.0 || fail "security rating"
in_root /root/check/check-server-unit.sh verify "$unit_file" /usr/sbin/morvane-server ||
    fail "systemd-analyze verify"
[ -L "$root/etc/systemd/system/multi-user.target.wants/$unit" ] ||
    fail "postinst did not enable $unit"

echo "== $release's lintian"
in_root apt-get install -y -q --no-install-recommends lintian </dev/null >/dev/null
in_root lintian --version
in_root lintian --fail-on error,warning /root/check/morvane-server.deb || fail "lintian"
debian_root_unmount

echo "== booting $release's systemd as PID 1 of new namespaces"
# pivot_root, not chroot: the kernel refuses a chrooted process a user namespace, which the
# unit's PrivateUsers needs. Its own cgroup2 hierarchy (this machine may mount cgroup v1,
# which Debian 13's systemd refuses), /sys read-only, a /dev of a few nodes, no network but
# its loopback.
boot='set -e
    root=$1
    mount --make-rprivate /
    mount --bind "$root" "$root"
    mount -t proc proc "$root/proc"
    mount -t sysfs -o ro sysfs "$root/sys"
    mount -t cgroup2 cgroup2 "$root/sys/fs/cgroup"
    mount -t tmpfs -o mode=755 tmpfs "$root/run"
    mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
    mount -t tmpfs -o mode=755 tmpfs "$root/dev"
    for node in null zero full random urandom tty; do
        touch "$root/dev/$node"
        mount --bind "/dev/$node" "$root/dev/$node"
    done
    mkdir "$root/dev/pts" "$root/dev/shm"
    mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts"
    ln -s pts/ptmx "$root/dev/ptmx"
    mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
    cd "$root"
    mkdir -p .host
    pivot_root . .host
    umount -l /.host
    rmdir /.host
    exec env -i container=unshare /lib/systemd/systemd --system'
# Its cgroups go under one of this run's own, removed at the end.
cgroups=$(mktemp -d)
mount -t cgroup2 cgroup2 "$cgroups"
mkdir "$cgroups/morvane-check-$$"
(
    echo "$BASHPID" >"$cgroups/morvane-check-$$/cgroup.procs"
    exec unshare --pid --fork --mount --uts --ipc --net --cgroup sh -c "$boot" sh "$root"
) >"$root/root/check/boot.log" 2>&1 &
unshare_pid=$!
for _ in $(seq 100); do
    pid1=$(cat "/proc/$unshare_pid/task/$unshare_pid/children" 2>/dev/null || true)
    pid1=${pid1% }
    [ -n "$pid1" ] && break
    sleep 0.1
done
[ -n "$pid1" ] || { cat "$root/root/check/boot.log"; fail "systemd did not start"; exit 1; }
in_system() {
    nsenter -t "$pid1" -m -u -i -n -p -r -w env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin \
        HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
}
state=
for _ in $(seq 120); do
    state=$(in_system systemctl is-system-running 2>/dev/null || true)
    case $state in running | degraded) break ;; esac
    sleep 0.5
done
echo "system: $state"
in_system systemctl --failed --no-pager --plain --no-legend || true

# waits_for STATE: until the unit's ActiveState is STATE, for up to 20 s.
waits_for() {
    for _ in $(seq 200); do
        [ "$(in_system systemctl show -P ActiveState "$unit")" = "$1" ] && return 0
        sleep 0.1
    done
    return 1
}
healthz() {
    for _ in $(seq 100); do
        code=$(in_system curl -s -o /dev/null -w '%{http_code}' --max-time 2 \
            http://127.0.0.1:8470/healthz || true)
        [ "$code" = 200 ] && break
        sleep 0.2
    done
    echo "GET /healthz: $code"
    [ "$code" = 200 ]
}
player() { in_system sh /root/check/signed-request.sh /root/check/player.pem "$@"; }
main_pid() { in_system systemctl show -P MainPID "$unit"; }

echo "== started at boot"
echo "is-enabled: $(in_system systemctl is-enabled "$unit" || true)"
if ! waits_for active; then
    in_system systemctl status --no-pager "$unit" || true
    fail "$unit is not active after boot"
    exit 1
fi
echo "is-active: $(in_system systemctl is-active "$unit" || true)"
in_system grep -E '^(Uid|Gid):' "/proc/$(main_pid)/status"
uid=$(in_system sed -n 's/^Uid:\t\([0-9]*\).*/\1/p' "/proc/$(main_pid)/status")
# systemd's range of dynamic users: 61184 to 65519.
if [ "${uid:-0}" -lt 61184 ] || [ "$uid" -gt 65519 ]; then fail "not a dynamic user: uid $uid"; fi
healthz || fail "no answer from /healthz"

echo "== a run verified by the unit's verifier"
in_system sh -c 'echo "{\"name\": \"Operator\"}" >/root/check/name.json'
player POST /v1/players /root/check/name.json
hash=$(sha256sum <"$replay" | cut -d' ' -f1)
player POST "/v1/runs?seconds=$replay_seconds&objects=$replay_objects&sha256=$hash" \
    "/root/check/$(basename "$replay")"
runs=
for _ in $(seq 60); do
    runs=$(player GET /v1/players/me/runs)
    [[ $runs == *'"state":"queued"'* ]] || break
    sleep 0.5
done
echo "$runs"
# Verified, played without a ticket: kept in the history, off the boards.
[[ $runs == *'"state":"offline"'* ]] || fail "the run was not verified"
in_system curl -s http://127.0.0.1:8470/metrics | grep -E '^morvane_(runs_decided_total|verification_seconds_count)' ||
    true

echo "== systemctl stop, then start: the same data"
in_system systemctl stop "$unit"
echo "stop: $(in_system systemctl show -p Result -p ExecMainCode -p ExecMainStatus "$unit" | tr '\n' ' ')"
[ "$(in_system systemctl show -P ExecMainStatus "$unit")" = 0 ] || fail "an unclean stop"
in_system systemctl start "$unit"
healthz || fail "no answer after a restart"
player GET /v1/players/me/runs | grep -q '"state":"offline"' || fail "the run is gone after a restart"
in_system journalctl -u "$unit" -b --no-pager -o cat

echo "== dpkg: remove, install, upgrade, purge"
in_system dpkg -r morvane-server >/dev/null
echo "after remove: $(in_system systemctl is-active "$unit" || true)"
[ "$(in_system systemctl show -P ActiveState "$unit")" != active ] || fail "remove left it running"
in_system dpkg -i /root/check/morvane-server.deb >/dev/null
waits_for active || fail "postinst did not start it"
echo "after install: $(in_system systemctl is-active "$unit")"
before=$(main_pid)
in_system dpkg -i /root/check/morvane-server.deb >/dev/null
waits_for active || fail "not active after an upgrade"
echo "after upgrade: $(in_system systemctl is-active "$unit"), main PID $before -> $(main_pid)"
[ "$(main_pid)" != "$before" ] || fail "the upgrade did not restart it"
healthz || fail "no answer after the upgrade"
player GET /v1/players/me/runs | grep -q '"state":"offline"' || fail "the run is gone after the upgrade"
in_system systemctl disable --now "$unit" 2>/dev/null
in_system dpkg -i /root/check/morvane-server.deb >/dev/null
echo "disabled, then upgraded: $(in_system systemctl is-enabled "$unit" || true)," \
    "$(in_system systemctl is-active "$unit" || true)"
[ "$(in_system systemctl is-enabled "$unit" || true)" = disabled ] ||
    fail "an upgrade enabled it again"
in_system systemctl enable --now "$unit" 2>/dev/null
in_system dpkg --purge morvane-server
echo "after purge: $(in_system systemctl is-active "$unit" || true);" \
    "$(in_system ls -l /var/lib/private/morvane-server | tail -n +2 | wc -l) files kept"
in_system test -s /var/lib/private/morvane-server/morvane-server.sqlite || fail "purge lost the data"
[ ! -e "$root/etc/systemd/system/multi-user.target.wants/$unit" ] ||
    fail "purge left the unit enabled"

[ $status = 0 ] && echo "check-server-deb-in-chroot: $release: all checks passed"
exit $status
