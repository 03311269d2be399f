# shellcheck shell=bash
# A private X server (Xvfb) on a free display, for the end-to-end tests and for ./dev bench,
# which sources this file alone.

# x_display_taken N: display :N has a lock or a socket, so it belongs to someone else.
x_display_taken() {
    [ -e "/tmp/.X$1-lock" ] || [ -e "/tmp/.X11-unix/X$1" ]
}

# x_ready: the X server of DISPLAY answers.
x_ready() {
    xdpyinfo >/dev/null 2>&1
}

# start_xvfb FIRST LAST SIZE AUTHORITY LOG: starts Xvfb on the first free display from :FIRST
# to :LAST, its screen SIZE (WxH) at 24 bits, with a cookie of its own in the file AUTHORITY,
# its output in LOG. A display grabbed by someone else between the check and the start makes
# Xvfb exit, and the next number is tried. Exports DISPLAY and XAUTHORITY and sets XVFB_PID
# once the server answers; returns 1 when no display could be had.
start_xvfb() {
    local first=$1 last=$2 size=$3 log=$5 n tries
    export XAUTHORITY=$4
    for ((n = first; n <= last; n++)); do
        x_display_taken "$n" && continue
        : >"$XAUTHORITY"
        xauth -q -f "$XAUTHORITY" add ":$n" . "$(mcookie)"
        Xvfb ":$n" -screen 0 "${size}x24" -auth "$XAUTHORITY" -nolisten tcp -noreset \
            >"$log" 2>&1 &
        XVFB_PID=$!
        export DISPLAY=":$n"
        # Ten seconds at most, while the server lives.
        for ((tries = 0; tries < 200; tries++)); do
            kill -0 "$XVFB_PID" 2>/dev/null || break
            x_ready && return 0
            sleep 0.05
        done
        kill "$XVFB_PID" 2>/dev/null
        wait "$XVFB_PID" 2>/dev/null
    done
    XVFB_PID=""
    return 1
}
