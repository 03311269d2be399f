# Finding top-level windows by their exact name and reading their names and geometry.

# Turns a window name into an anchored regular expression that matches only that name.
exact_name_pattern() {
    local escaped
    escaped=$(printf '%s' "$1" | sed 's/[][\.*^$+?(){}|/]/\\&/g')
    printf '^%s$' "$escaped"
}

# visible_windows NAME: ids of the mapped windows named exactly NAME, one a line.
visible_windows() {
    xdotool search --onlyvisible --name "$(exact_name_pattern "$1")" 2>/dev/null
}

window_visible() {
    [ -n "$(visible_windows "$1")" ]
}

window_absent() {
    ! window_visible "$1"
}

# wait_window SECONDS NAME: waits until exactly one window of that name is shown and
# sets FOUND_WINDOW to its id.
wait_window() {
    local seconds=$1 name=$2
    wait_for "$seconds" "a window named \"$name\"" window_visible "$name"
    local ids
    ids=$(visible_windows "$name")
    [ "$(echo "$ids" | wc -l)" -eq 1 ] || fail "more than one window named \"$name\": $ids"
    FOUND_WINDOW=$ids
}

window_name() {
    xdotool getwindowname "$1" 2>/dev/null
}

window_name_is() {
    [ "$(window_name "$1")" = "$2" ]
}

window_mapped() {
    xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'
}

window_unmapped() {
    ! window_mapped "$1"
}

# client_geometry ID: sets WIN_X WIN_Y (screen position of the client area) and
# WIN_W WIN_H (its size).
client_geometry() {
    local info
    info=$(xwininfo -id "$1" 2>/dev/null) || fail "window $1 no longer exists"
    WIN_X=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
    WIN_Y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
    WIN_W=$(sed -n 's/^ *Width: *//p' <<<"$info")
    WIN_H=$(sed -n 's/^ *Height: *//p' <<<"$info")
}

screen_size() {
    local dims
    dims=$(xdpyinfo | sed -n 's/^ *dimensions: *\([0-9]*\)x\([0-9]*\) pixels.*/\1 \2/p')
    read -r SCREEN_W SCREEN_H <<<"$dims"
}

# expect_client_size ID WIDTH HEIGHT
expect_client_size() {
    client_geometry "$1"
    if [ "$WIN_W" -ne "$2" ] || [ "$WIN_H" -ne "$3" ]; then
        fail "client area of $(window_name "$1") is ${WIN_W}x${WIN_H}, expected ${2}x${3}"
    fi
}

# The monitor new windows are expected to open on, as "X Y W H"; empty for the whole screen.
CENTRE_AREA=()

# expect_centred ID: the client area's centre lies at the centre of CENTRE_AREA (the screen
# unless set), allowing for the window manager's frame (a title bar above, thin borders at
# the sides).
expect_centred() {
    client_geometry "$1"
    local x=0 y=0 w h
    if [ ${#CENTRE_AREA[@]} -eq 4 ]; then
        read -r x y w h <<<"${CENTRE_AREA[*]}"
    else
        screen_size
        w=$SCREEN_W
        h=$SCREEN_H
    fi
    local dx=$((2 * (WIN_X - x) + WIN_W - w)) dy=$((2 * (WIN_Y - y) + WIN_H - h))
    ((dx >= -20 && dx <= 20 && dy >= -60 && dy <= 60)) ||
        fail "$(window_name "$1") at ${WIN_X},${WIN_Y} size ${WIN_W}x${WIN_H} is not centred on ${w}x${h}+${x}+${y}"
}

# has_state ID ATOM: the window manager lists ATOM in the window's _NET_WM_STATE.
has_state() {
    xprop -id "$1" _NET_WM_STATE 2>/dev/null | grep -q "$2"
}

transient_for() {
    xprop -id "$1" WM_TRANSIENT_FOR 2>/dev/null | sed -n 's/.*window id # //p'
}

# activate ID: gives the window the keyboard focus through the window manager; gives up
# after 3 seconds, since a modal window elsewhere may keep the focus for itself.
activate() {
    timeout 3 xdotool windowactivate --sync "$1" >/dev/null 2>&1
}

# pointer_at X Y: the pointer is at that screen position.
pointer_at() {
    local location
    location=$(xdotool getmouselocation --shell)
    grep -qx "X=$1" <<<"$location" && grep -qx "Y=$2" <<<"$location"
}
