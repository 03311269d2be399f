# shellcheck shell=bash
# shellcheck disable=SC2034 # globals the scenarios read
# The world table's real server for a scenario: on a free loopback port, with a SQLite
# database of the test's own, started, stopped and started again on the same database; its
# board read over HTTP and its runs read from the database.

# The server of the build beside the game, unless the test names one.
WORLD_SERVER_BIN=${WORLD_SERVER_BIN:-$(dirname "${MORVANE_BIN:-.}")/morvane-server}
WORLD_SERVER_PID=""
WORLD_PORT=""

# A loopback port nothing listens on now.
free_loopback_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

world_server_answers() {
    curl -sf --max-time 1 "http://127.0.0.1:$WORLD_PORT/healthz" >/dev/null 2>&1
}

# start_world_server DATABASE: the server on WORLD_PORT (a free one the first time) with the
# SQLite database at DATABASE, its requests logged to world-server.log; waits until it answers.
start_world_server() {
    step "start morvane-server"
    [ -x "$WORLD_SERVER_BIN" ] || fail "no server binary at $WORLD_SERVER_BIN"
    [ -n "$WORLD_PORT" ] || WORLD_PORT=$(free_loopback_port)
    WORLD_DATABASE=$1
    "$WORLD_SERVER_BIN" --listen "127.0.0.1:$WORLD_PORT" --database "sqlite:$WORLD_DATABASE" \
        --verifiers 1 >>"$E2E_WORK/world-server.log" 2>&1 &
    WORLD_SERVER_PID=$!
    E2E_SERVER_PIDS+=("$WORLD_SERVER_PID")
    wait_for 20 "morvane-server to answer on 127.0.0.1:$WORLD_PORT" world_server_answers
    WORLD_URL="http://127.0.0.1:$WORLD_PORT"
    log "morvane-server on $WORLD_URL"
}

stop_world_server() {
    step "stop morvane-server"
    stop_process "$WORLD_SERVER_PID"
    WORLD_SERVER_PID=""
    world_server_answers && fail "the server still answers after it was stopped"
}

# world_sql QUERY: one value from the server's database, read beside the running server.
world_sql() {
    sqlite3 -batch -noheader -cmd ".timeout 3000" "$WORLD_DATABASE" "$1" 2>/dev/null
}

# A ticket is issued and waits for a game, or the last one issued has started.
world_ticket_waiting() {
    [ "$(world_sql "SELECT COUNT(*) FROM tickets WHERE started IS NULL AND run IS NULL")" -ge 1 ]
}

world_tickets_started() {
    [ "$(world_sql "SELECT COUNT(*) FROM tickets WHERE started IS NOT NULL")" -ge "$1" ]
}

# world_runs_decided COUNT: COUNT runs are in the database, none of them waiting for a verifier.
world_runs_decided() {
    [ "$(world_sql "SELECT COUNT(*) FROM runs")" -eq "$1" ] &&
        [ "$(world_sql "SELECT COUNT(*) FROM runs WHERE state IN ('awaiting-replay', 'queued')")" -eq 0 ]
}

# board_has NAME SECONDS: GET /v1/boards/all lists NAME with SECONDS (a fresh board, so
# first and only).
board_has() {
    local board
    board=$(curl -sf --max-time 2 "$WORLD_URL/v1/boards/all") || return 1
    BOARD=$board
    jq -e --arg name "$1" --argjson seconds "$2" \
        '.entries | length == 1 and .[0].name == $name and .[0].seconds == $seconds' \
        <<<"$board" >/dev/null
}

# expect_on_board NAME SECONDS: waits for the run on the board.
expect_on_board() {
    wait_for 30 "\"$1\" with ${2}s on the server's board" board_has "$1" "$2"
    log "on the board: $(jq -c '.entries[0] | {rank, name, seconds, objects}' <<<"$BOARD")"
}

# The outbox of the game's data folder is empty.
outbox_empty() {
    [ -z "$(ls -A "$XDG_DATA_HOME/morvane/outbox" 2>/dev/null)" ]
}
