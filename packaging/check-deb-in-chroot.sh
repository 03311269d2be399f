#!/usr/bin/env bash
# Installs the .deb into a bare Debian root of the given release (bookworm for Debian 12,
# trixie for Debian 13) with apt-get, as a player's machine would, then starts morvane there
# under Xvfb, waits for its menu window with its icon and clicks "Exit". Run as root; slow
# (it downloads a base system and Qt), so it is no part of ./dev test.
#   packaging/check-deb-in-chroot.sh RELEASE build/package/morvane_1.0.0_amd64.deb [root dir] [display]
set -euo pipefail

usage="usage: packaging/check-deb-in-chroot.sh bookworm|trixie DEB [root dir] [display]"
[ $# -ge 2 ] || { echo "$usage" >&2; exit 2; }
release=$1
deb=$(realpath "$2")
root=$(realpath -m "${3:-build/deb-check/$release}")
display=${4:-:27}
menu_caption="Morvane, a little mouse-ability-game"

[ "$(id -u)" -eq 0 ] || { echo "check-deb-in-chroot: run as root" >&2; exit 2; }
[ -f "$deb" ] || { echo "check-deb-in-chroot: no package at $2" >&2; exit 2; }
# shellcheck source=packaging/debian-root.sh
. "$(dirname "$(realpath "$0")")/debian-root.sh"
debian_root_make "$release" "$root"
cleanup() {
    if [ -n "${xvfb_pid:-}" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        for _ in $(seq 50); do [ -e "/proc/$xvfb_pid" ] || break; sleep 0.1; done
    fi
    debian_root_unmount
}
trap cleanup EXIT
debian_root_mount "$root"

# As in a player's session: Debian keeps games in /usr/games, on every user's PATH; a UTF-8
# locale and a private runtime folder.
in_root() {
    chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin:/usr/games HOME=/root \
        LANG=C.UTF-8 XDG_RUNTIME_DIR=/tmp/runtime "$@"
}

cp "$deb" "$root/tmp/"
mkdir -p "$root/tmp/runtime"
chmod 700 "$root/tmp/runtime"
in_root apt-get update -q
echo "== apt-get install ./$(basename "$deb") (no recommends: declared dependencies only)"
in_root sh -c "cd /tmp && DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q --no-install-recommends ./$(basename "$deb")" </dev/null
in_root dpkg -L morvane
echo "== what apt chose for the SVG plugins and the fonts"
in_root dpkg-query -W -f='${Package} ${Version} ${Status}\n' qt6-svg-plugins libqt6svg6 \
    fonts-dejavu-core fonts-comic-neue 2>/dev/null | grep 'ok installed' || true
in_root morvane --version
in_root fc-match "Segoe Print" || true
in_root fc-match "Comic Neue"
in_root fc-match "DejaVu Sans"

echo "== starting morvane under Xvfb $display"
in_root env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q --no-install-recommends xvfb xdotool x11-utils </dev/null >/dev/null
in_root sh -c "Xvfb $display -screen 0 1280x800x24 -nolisten tcp >/tmp/xvfb.log 2>&1 & echo \$!" \
    >"$root/tmp/xvfb.pid"
xvfb_pid=$(cat "$root/tmp/xvfb.pid")
for _ in $(seq 50); do
    in_root env DISPLAY="$display" xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
done
in_root sh -c "DISPLAY=$display timeout 20 morvane >/tmp/morvane.log 2>&1; echo \$? >/tmp/morvane.rc" &
runner=$!
window=
for _ in $(seq 100); do
    window=$(in_root env DISPLAY="$display" xdotool search --name "^$menu_caption\$" 2>/dev/null |
        head -n 1) && [ -n "$window" ] && break
    sleep 0.1
done
status=0
if [ -n "$window" ]; then
    echo "menu window $window:"
    in_root env DISPLAY="$display" xwininfo -id "$window" |
        grep -E 'xwininfo|Absolute|Width|Height|Map State'
    # Qt puts the window icon it drew from the SVG into _NET_WM_ICON: width, height, pixels.
    icon=$(in_root env DISPLAY="$display" xprop -id "$window" _NET_WM_ICON)
    icon=${icon:0:120}
    echo "icon: $icon"
    [[ $icon == *"CARDINAL) = "* ]] || { echo "check-deb-in-chroot: no window icon" >&2; status=1; }
    # A player's click on "Exit" ends the program.
    in_root env DISPLAY="$display" xdotool mousemove --window "$window" 244 160 click 1
else
    echo "check-deb-in-chroot: the menu window never appeared" >&2
    status=1
fi
wait "$runner" || true
echo "morvane exit code: $(cat "$root/tmp/morvane.rc"); its output:"
cat "$root/tmp/morvane.log"
[ "$(cat "$root/tmp/morvane.rc")" = 0 ] || status=1
exit $status
