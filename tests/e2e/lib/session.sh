# shellcheck shell=bash
# shellcheck disable=SC2034 # globals the scenarios read
# Session of one end-to-end test: a private X server with openbox, the game under test,
# polling with time-outs, and a cleanup that ends every process this test started, also
# when a step fails or the test is killed by its time-out.
#
# A test script sources lib/all.sh, calls e2e_begin, then the steps. Every failing check
# calls fail; the exit trap keeps a screenshot of the screen and the images the step
# looked at under $E2E_ARTIFACTS/<test>/.

set -uo pipefail

# Display numbers this suite may use; each test takes the first free one.
E2E_DISPLAY_FIRST=${E2E_DISPLAY_FIRST:-30}
E2E_DISPLAY_LAST=${E2E_DISPLAY_LAST:-49}

E2E_TEST=""
E2E_LIMIT=0
E2E_STEP="setup"
E2E_WORK=""
E2E_XVFB_PID=""
E2E_WM_PID=""
E2E_WATCHDOG_PID=""
# Servers a test starts besides X and the window manager (a Wayland compositor): stopped
# after the game, before the window manager.
E2E_SERVER_PIDS=()
E2E_START_MS=0
MORVANE_PID=""

now_ms() {
    local micro=${EPOCHREALTIME/./}
    echo $((micro / 1000))
}

elapsed_s() {
    local ms=$(($(now_ms) - E2E_START_MS))
    printf '%d.%02d' $((ms / 1000)) $((ms % 1000 / 10))
}

log() {
    echo "[$(elapsed_s)s] $*"
}

step() {
    E2E_STEP=$*
    log "step: $E2E_STEP"
}

fail() {
    echo "FAIL in step '$E2E_STEP': $*" >&2
    exit 1
}

# wait_for SECONDS WHAT COMMAND...: runs COMMAND until it succeeds; fails the step after
# SECONDS with WHAT in the message.
wait_for() {
    wait_for_unless "$1" "$2" false "${@:3}"
}

# wait_for_unless SECONDS WHAT GIVE_UP COMMAND...: like wait_for, but returns 1 as soon as
# the command GIVE_UP succeeds first.
wait_for_unless() {
    local seconds=$1 what=$2 give_up=$3
    shift 3
    local deadline=$(($(now_ms) + seconds * 1000))
    until "$@"; do
        "$give_up" && return 1
        [ "$(now_ms)" -lt "$deadline" ] || fail "timed out after ${seconds}s waiting for $what"
        sleep 0.05
    done
}

# e2e_begin NAME LIMIT_SECONDS [SCREEN_SIZE]: prepares the work and artefact folders, arms
# the cleanup and a watchdog that ends the test after LIMIT_SECONDS (shorter than ctest's
# TIMEOUT, so that the cleanup still runs), then starts X, its screen SCREEN_SIZE (WxH,
# 1024x768 unless given), and the window manager.
e2e_begin() {
    E2E_TEST=$1
    E2E_LIMIT=$2
    local screen_size=${3:-1024x768}
    E2E_START_MS=$(now_ms)
    : "${MORVANE_BIN:?MORVANE_BIN must name the game binary}"
    : "${E2E_ARTIFACTS:?E2E_ARTIFACTS must name the folder for failure screenshots}"
    [ -x "$MORVANE_BIN" ] || fail "no game binary at $MORVANE_BIN"
    for tool in Xvfb xauth mcookie openbox xdotool xwininfo xprop xdpyinfo import convert; do
        command -v "$tool" >/dev/null || fail "$tool is not installed (./dev installs it)"
    done
    E2E_FAILURES="$E2E_ARTIFACTS/$E2E_TEST"
    rm -rf "$E2E_FAILURES"
    E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/morvane-e2e-$E2E_TEST.XXXXXX")
    mkdir -p "$E2E_WORK/shots" "$E2E_WORK/runtime"
    chmod 700 "$E2E_WORK/runtime"
    trap e2e_end EXIT
    trap 'fail "stopped by a signal or the time limit of ${E2E_LIMIT}s"' TERM INT HUP
    start_watchdog "$E2E_LIMIT"
    start_x "$screen_size"
    start_window_manager
}

# The watchdog's own sleep is ended with it, so that nothing outlives the test.
start_watchdog() {
    local limit=$1 test_pid=$$
    (
        sleep "$limit" &
        local sleeper=$!
        trap 'kill $sleeper 2>/dev/null; exit 0' TERM
        wait "$sleeper" && kill -TERM "$test_pid"
    ) 2>/dev/null &
    E2E_WATCHDOG_PID=$!
}

# start_x SIZE: Xvfb with its own cookie on the first free display of the suite's range.
start_x() {
    step "start Xvfb"
    start_xvfb "$E2E_DISPLAY_FIRST" "$E2E_DISPLAY_LAST" "$1" "$E2E_WORK/Xauthority" \
        "$E2E_WORK/xvfb.log" ||
        fail "no free X display in :$E2E_DISPLAY_FIRST to :$E2E_DISPLAY_LAST"
    E2E_XVFB_PID=$XVFB_PID
    log "X server on $DISPLAY"
}

window_manager_ready() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

start_window_manager() {
    step "start openbox"
    openbox --sm-disable --config-file "$E2E_DIR/openbox-rc.xml" >"$E2E_WORK/openbox.log" 2>&1 &
    E2E_WM_PID=$!
    wait_for 10 "openbox to manage the screen" window_manager_ready
}

# For a scenario without a window manager: ends openbox before the game starts.
stop_window_manager() {
    step "stop openbox"
    stop_process "$E2E_WM_PID"
    E2E_WM_PID=""
}

# start_morvane [ARGUMENTS...]: starts the game; its output goes to a log that a failure
# prints.
start_morvane() {
    step "start morvane"
    # Its best times and settings go to the test's own folders (E2E_DATA_HOME and
    # E2E_CONFIG_HOME pick others), never the home's.
    export XDG_DATA_HOME=${E2E_DATA_HOME:-$E2E_WORK/data}
    export XDG_CONFIG_HOME=${E2E_CONFIG_HOME:-$E2E_WORK/config}
    # Sound goes to OpenAL Soft's null device, which plays nothing, unless the test names the
    # devices to use (E2E_SOUND_DRIVERS: its own sound server's); no test makes a noise.
    # Its texts are the English it is written in, whatever the machine's language, unless the
    # test names one (E2E_LANGUAGE, into LANGUAGE; E2E_LC_ALL).
    XDG_RUNTIME_DIR="$E2E_WORK/runtime" ALSOFT_DRIVERS=${E2E_SOUND_DRIVERS:-null} \
        LC_ALL=${E2E_LC_ALL:-C.UTF-8} LANGUAGE=${E2E_LANGUAGE:-} \
        "$MORVANE_BIN" "$@" >"$E2E_WORK/morvane.log" 2>&1 &
    MORVANE_PID=$!
}

# process_ended PID: the child has exited (it is gone or a zombie waiting to be reaped).
process_ended() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
    stat=${stat##*) }
    [[ $stat == Z* ]]
}

# wait_morvane_exit SECONDS: waits for the game to end and sets MORVANE_EXIT_CODE.
wait_morvane_exit() {
    wait_for "$1" "morvane to end" process_ended "$MORVANE_PID"
    wait "$MORVANE_PID"
    MORVANE_EXIT_CODE=$?
    MORVANE_PID=""
}

# stop_process PID: asks politely, then forces after two seconds.
stop_process() {
    local pid=$1 i
    kill -TERM "$pid" 2>/dev/null || return 0
    for ((i = 0; i < 40; i++)); do
        process_ended "$pid" && break
        sleep 0.05
    done
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}

# keep_evidence STATUS: keeps a screenshot of the whole screen, the images the test looked
# at and the logs; a failure also prints the game's output.
keep_evidence() {
    local status=$1
    mkdir -p "$E2E_FAILURES"
    local slug
    slug=$(echo "$E2E_STEP" | tr -cs 'A-Za-z0-9' '-' | sed 's/^-*//; s/-*$//')
    if [ -n "$E2E_XVFB_PID" ] && x_ready; then
        import -silent -window root "$E2E_FAILURES/screen-at-${slug:-end}.png" 2>/dev/null
    fi
    cp "$E2E_WORK"/shots/*.png "$E2E_FAILURES/" 2>/dev/null
    # A game that hangs says where: every thread's stack, when gdb is at hand.
    if [ -n "$MORVANE_PID" ] && ! process_ended "$MORVANE_PID" && command -v gdb >/dev/null; then
        timeout 20 gdb -p "$MORVANE_PID" -batch -ex "thread apply all bt" \
            >"$E2E_FAILURES/morvane-stacks.txt" 2>&1
    fi
    cp "$E2E_WORK"/*.log "$E2E_FAILURES/" 2>/dev/null
    echo "screenshots and logs kept in $E2E_FAILURES" >&2
    if [ "$status" -ne 0 ] && [ -s "$E2E_WORK/morvane.log" ]; then
        echo "--- morvane output ---" >&2
        cat "$E2E_WORK/morvane.log" >&2
    fi
}

e2e_end() {
    local status=$?
    trap - EXIT TERM INT HUP
    # E2E_KEEP_SHOTS=1 keeps the images of a passing run too, to look at them.
    if [ "$status" -ne 0 ] || [ "${E2E_KEEP_SHOTS:-0}" = 1 ]; then
        keep_evidence "$status"
    fi
    [ -n "$MORVANE_PID" ] && stop_process "$MORVANE_PID"
    local server
    for server in "${E2E_SERVER_PIDS[@]}"; do stop_process "$server"; done
    [ -n "$E2E_WM_PID" ] && stop_process "$E2E_WM_PID"
    [ -n "$E2E_XVFB_PID" ] && stop_process "$E2E_XVFB_PID"
    [ -n "$E2E_WATCHDOG_PID" ] && kill "$E2E_WATCHDOG_PID" 2>/dev/null
    [ -n "$E2E_WORK" ] && rm -rf "$E2E_WORK"
    if [ "$status" -eq 0 ]; then
        log "PASS $E2E_TEST"
    else
        log "FAILED $E2E_TEST"
    fi
    exit "$status"
}
