# shellcheck shell=bash
# shellcheck disable=SC2034 # the scenarios use the globals set here
# The game on native Wayland: weston nested in the test's X server through its X11 back-end,
# the game as its Wayland client, driven with xdotool on the X server.
#
# A Wayland client is not told where its windows are, and their captions are no X window
# names. So the tests find the windows on a screenshot of weston's output by their colours
# and sizes, and read the captions from weston's own log of the protocol
# (WAYLAND_DEBUG=server): the titles the game gives its windows (xdg_toplevel.set_title),
# and when it destroys them.

WESTON_SOCKET=morvane-e2e
WESTON_WIDTH=${WESTON_WIDTH:-1000}
WESTON_HEIGHT=${WESTON_HEIGHT:-720}
# The colour of weston's background (weston.ini).
WESTON_BACKGROUND='#204080'

weston_ready() {
    [ -S "$E2E_WORK/runtime/$WESTON_SOCKET" ] &&
        WESTON_WINDOW=$(xdotool search --onlyvisible --class '^Weston Compositor$' 2>/dev/null | head -n 1) &&
        [ -n "$WESTON_WINDOW" ]
}

# Starts weston on the test's X server and points the game at it (QT_QPA_PLATFORM,
# WAYLAND_DISPLAY); sets WESTON_WINDOW, weston's X window, and WESTON_X, WESTON_Y, where its
# output starts on the screen.
start_weston() {
    step "start weston on the X server"
    command -v weston >/dev/null || fail "weston is not installed (./dev installs it)"
    # Weston 10 (Debian 12) names its back-ends by module and has --use-pixman; weston 14
    # (Debian 13) takes plain names and --renderer.
    local help backend=x11 renderer=--renderer=pixman
    help=$(weston --help 2>&1)
    [[ $help == *x11-backend.so* ]] && backend=x11-backend.so
    [[ $help == *--renderer=* ]] || renderer=--use-pixman
    WESTON_LOG="$E2E_WORK/weston.log"
    XDG_RUNTIME_DIR="$E2E_WORK/runtime" WAYLAND_DEBUG=server \
        weston --backend="$backend" "$renderer" --width=$WESTON_WIDTH --height=$WESTON_HEIGHT \
        --socket=$WESTON_SOCKET --config="$E2E_DIR/weston.ini" >"$WESTON_LOG" 2>&1 &
    E2E_SERVER_PIDS+=($!)
    wait_for 15 "weston's socket and window" weston_ready
    client_geometry "$WESTON_WINDOW"
    WESTON_X=$WIN_X
    WESTON_Y=$WIN_Y
    log "weston window $WESTON_WINDOW at ${WESTON_X},${WESTON_Y}, ${WIN_W}x${WIN_H}"
    export QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=$WESTON_SOCKET
}

# The game's windows still open, one a line as "ID TITLE", from weston's protocol log.
wayland_windows() {
    grep -aoE 'xdg_toplevel[@#][0-9]+\.(set_title\(".*"\)|destroy\(\))$' "$WESTON_LOG" |
        awk '{
                 id = $0; sub(/^xdg_toplevel[@#]/, "", id); sub(/\..*/, "", id)
                 if ($0 ~ /\.destroy\(\)$/) { delete title[id]; next }
                 text = $0; sub(/^[^"]*"/, "", text); sub(/"\)$/, "", text)
                 title[id] = text
             }
             END { for (id in title) print id, title[id] }'
}

# wayland_window_titled TITLE: sets FOUND_TOPLEVEL to the one open window of that title.
wayland_window_titled() {
    local ids
    ids=$(wayland_windows | awk -v t="$1" '{ id = $1; sub(/^[0-9]+ /, "") } $0 == t { print id }')
    [ -n "$ids" ] || return 1
    [ "$(wc -l <<<"$ids")" -eq 1 ] || fail "more than one window titled \"$1\": $ids"
    FOUND_TOPLEVEL=$ids
}

wayland_window_gone() {
    ! wayland_windows | awk '{ print $1 }' | grep -qx "$1"
}

# wayland_title ID: the caption the game last gave that window.
wayland_title() {
    wayland_windows | awk -v id="$1" '$1 == id { sub(/^[0-9]+ /, ""); print; exit }'
}

# wayland_title_is ID TITLE
wayland_title_is() {
    [ "$(wayland_title "$1")" = "$2" ]
}

# wayland_title_history ID: the captions the game gave the window since it made it, one a
# line as "MS TITLE", MS the time weston logged it (milliseconds on weston's clock).
wayland_title_history() {
    awk -v id="$1" '
        index($0, "get_toplevel(new id xdg_toplevel@" id ")") ||
            index($0, "get_toplevel(new id xdg_toplevel#" id ")") { n = 0; delete seen; next }
        index($0, "xdg_toplevel@" id ".set_title(") || index($0, "xdg_toplevel#" id ".set_title(") {
            ms = $0; sub(/^\[ */, "", ms); sub(/\..*/, "", ms)
            text = $0; sub(/^[^"]*"/, "", text); sub(/"\)$/, "", text)
            seen[++n] = ms " " text
        }
        END { for (i = 1; i <= n; i++) print seen[i] }' "$WESTON_LOG"
}

# wayland_last_release_before MS: when weston last told the game that a pointer button was
# released, before MS (milliseconds on weston's clock).
wayland_last_release_before() {
    awk -v before="$1" '/-> wl_pointer[@#][0-9]+\.button\(.*, 0\)$/ {
            ms = $0; sub(/^\[ */, "", ms); sub(/\..*/, "", ms)
            if (ms + 0 <= before + 0) last = ms
        }
        END { print last }' "$WESTON_LOG"
}

# park_pointer_off_weston: the pointer out of weston's output, so that no cursor shows on
# screenshots of it.
park_pointer_off_weston() {
    xdotool mousemove $((WESTON_X + WESTON_WIDTH + 4)) $((WESTON_Y + WESTON_HEIGHT + 4))
}

# wayland_parent_of ID: the window the game made it a child of, if any.
wayland_parent_of() {
    grep -aoE "xdg_toplevel[@#]$1\.set_parent\(xdg_toplevel[@#][0-9]+\)" "$WESTON_LOG" |
        tail -n 1 | sed -E 's/.*\(xdg_toplevel[@#]([0-9]+)\)/\1/'
}

# find_on_weston COLOUR W H NAME: a window's client area of size W x H, all of COLOUR, on
# weston's output; sets FOUND_X FOUND_Y to its top-left corner on the screen. Qt draws the
# windows' frames itself on Wayland, and Qt 6.8 draws their sides and bottom edge in white:
# a white client area then shows a few pixels wider and taller, below the title bar and
# centred between the sides.
find_on_weston() {
    shot "$WESTON_WINDOW" "$4"
    local region
    region=$(colour_regions "$SHOT" "$1" | awk -v w="$2" -v h="$3" \
        '$1 >= w && $1 <= w + 8 && $2 >= h && $2 <= h + 8 { print; exit }')
    [ -n "$region" ] || return 1
    local width x y
    read -r width _ x y _ <<<"$region"
    FOUND_X=$((WESTON_X + x + (width - $2) / 2))
    FOUND_Y=$((WESTON_Y + y))
}
