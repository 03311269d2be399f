# shellcheck shell=bash
# shellcheck disable=SC2034 # globals the scenarios read
# Assistive technology of the test's own: a private session bus with the accessibility bus
# on it, as a desktop has them for a screen reader, and a client that reads the game as
# a screen reader's does (lib/atspi_client.py, through libatspi).

# Debian's own Python, which has the bindings of libatspi (not one on PATH before it).
ATSPI_PYTHON=/usr/bin/python3
ATSPI_BUS_LAUNCHER=/usr/libexec/at-spi-bus-launcher

# atspi COMMAND...: runs it on the test's session bus; as a background job its pid is the
# command's, so that stopping the job stops the command.
atspi() {
    exec env DBUS_SESSION_BUS_ADDRESS="$ATSPI_SESSION_BUS" "$@"
}

accessibility_bus_ready() {
    (atspi dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
        org.a11y.Bus.GetAddress >/dev/null 2>&1)
}

# start_accessibility: the session bus and the accessibility bus; the game, started after
# it, finds them there and offers its windows to assistive technology (Qt does so on its
# own only once a screen reader says it runs).
start_accessibility() {
    step "start a session bus with the accessibility bus"
    for tool in dbus-daemon dbus-send "$ATSPI_BUS_LAUNCHER" "$ATSPI_PYTHON"; do
        command -v "$tool" >/dev/null || fail "$tool is not installed (./dev installs it)"
    done
    "$ATSPI_PYTHON" -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null ||
        fail "the Python bindings of libatspi are not installed (./dev installs them)"
    ATSPI_SESSION_BUS="unix:path=$E2E_WORK/session-bus"
    dbus-daemon --session --nofork --nopidfile --address="$ATSPI_SESSION_BUS" \
        >"$E2E_WORK/session-bus.log" 2>&1 &
    E2E_SERVER_PIDS+=($!)
    wait_for 10 "the session bus" test -S "$E2E_WORK/session-bus"
    # The bus starts the accessibility bus's launcher when first asked, as on a desktop; it
    # and what it starts end with the session bus.
    wait_for 10 "the accessibility bus" accessibility_bus_ready
    export DBUS_SESSION_BUS_ADDRESS=$ATSPI_SESSION_BUS QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}

# read_windows: sets WINDOWS_READ to what the client reads of the game's windows, a line each.
read_windows() {
    WINDOWS_READ=$(atspi timeout 10 "$ATSPI_PYTHON" "$E2E_LIB_DIR/atspi_client.py" windows 2>&1)
}

# windows_read_as LINE: one of the game's windows reads exactly so.
windows_read_as() {
    read_windows
    grep -qxF "$1" <<<"$WINDOWS_READ"
}

# expect_window_read_as SECONDS LINE: waits until one of the game's windows reads so.
expect_window_read_as() {
    local deadline=$(($(now_ms) + $1 * 1000))
    until windows_read_as "$2"; do
        [ "$(now_ms)" -lt "$deadline" ] ||
            fail "no window reads as \"$2\"; the client reads: ${WINDOWS_READ//$'\n'/; }"
        sleep 0.2
    done
    log "read: $2"
}

# listen_to_names SECONDS: the client listens for the windows' names it is told of, into
# $E2E_WORK/names.log, from the moment it says it listens.
listen_to_names() {
    (atspi timeout $(($1 + 10)) "$ATSPI_PYTHON" "$E2E_LIB_DIR/atspi_client.py" names "$1") \
        >"$E2E_WORK/names.log" 2>&1 &
    # Stopped before the session bus.
    E2E_SERVER_PIDS=($! "${E2E_SERVER_PIDS[@]}")
    wait_for 10 "the client to listen" grep -qx listening "$E2E_WORK/names.log"
}

name_told() {
    grep -qxF "$1" "$E2E_WORK/names.log"
}
