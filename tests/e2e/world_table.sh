#!/usr/bin/env bash
# The game taking part in the world table of the real morvane-server on loopback, played as a
# player would: a lost game reaches the server's board with the seconds of its caption; a
# game killed while its loss message is open, the server stopped at the loss, is sent at the
# next start from the outbox, without another game; and two copies of the game on the same
# player's data, each finishing a game, send each run once.
# shellcheck source=lib/all.sh
source "$(dirname "$0")/lib/all.sh"
e2e_begin world_table 130
command -v sqlite3 >/dev/null || fail "sqlite3 is not installed (./dev installs it)"
command -v jq >/dev/null || fail "jq is not installed (./dev installs it)"

PLAYER="Zoë O'Neil & Co"
REST_X=$((PLAYGROUND_WIDTH - 16))
REST_Y=16
# Every lost game is a run for the server; the board shows the player's best of them.
GAMES=0
BEST_SECONDS=0

# leave_right: the pointer out over the playground's right edge, which loses the game.
leave_right() {
    local x
    for x in $((PLAYGROUND_WIDTH - 1)) $((PLAYGROUND_WIDTH + 20)) $((PLAYGROUND_WIDTH + 150)); do
        pointer_to $x $REST_Y
    done
}

# start_resting_game: a playground from the menu, a game started with the pointer resting in
# its corner, up to the first clock tick; returns 1 when a ball caught the pointer first.
start_resting_game() {
    open_playground
    wait_for 15 "a ticket for the game from the server" world_ticket_waiting
    start_game $REST_X $REST_Y
    GAMES=$((GAMES + 1))
    wait_unless_caught 4 "the first clock tick" caption_left_idle
}

# lost_game_seen: the loss message is up; counts its seconds towards the best.
lost_game_seen() {
    expect_loss_message 3
    ((SHOWN_SECONDS > BEST_SECONDS)) && BEST_SECONDS=$SHOWN_SECONDS
}

# play_and_lose: one game lost by leaving (or caught first), its message dismissed.
play_and_lose() {
    start_resting_game && leave_right
    lost_game_seen
    dismiss_message
}

# expect_runs_once: every game lost is one run in the server's database, decided by its
# verifier and on the board (played with a ticket, from the start), each ticket used once;
# the outbox is empty.
expect_runs_once() {
    wait_for 40 "$GAMES runs decided by the server" world_runs_decided "$GAMES"
    local states tickets
    states=$(world_sql "SELECT state || ' ' || reason FROM runs WHERE state != 'board'")
    [ -z "$states" ] || fail "runs off the board: $states"
    tickets=$(world_sql "SELECT COUNT(DISTINCT ticket) FROM runs")
    [ "$tickets" -eq "$GAMES" ] || fail "$GAMES runs came with $tickets tickets"
    expect_on_board "$PLAYER" "$BEST_SECONDS"
    wait_for 10 "the outbox to be emptied" outbox_empty
    log "$GAMES runs, each once, $(grep -c 'POST /v1/runs' "$E2E_WORK/world-server.log") POST /v1/runs"
}

start_world_server "$E2E_WORK/world.sqlite"
start_morvane --server "$WORLD_URL" --player "$PLAYER"
wait_menu

step "a game lost by leaving reaches the board with its caption's seconds"
play_and_lose
expect_runs_once

step "a game lost with the server stopped at the loss"
until start_resting_game; do
    ((GAMES < 6)) || fail "a ball caught the resting pointer in every game"
    lost_game_seen
    dismiss_message
done
wait_for 5 "the game's start to reach the server" world_tickets_started "$GAMES"
stop_world_server
step "the game lost with the server away: its run in the outbox before the message"
leave_right
lost_game_seen
RUN_FILES=("$XDG_DATA_HOME"/morvane/outbox/*.run)
[ -f "${RUN_FILES[0]}" ] || fail "no run in the outbox while the loss message is open"
[ "${#RUN_FILES[@]}" -eq 1 ] || fail "the outbox holds ${#RUN_FILES[@]} runs, not one"
LOST_SHA=$(basename "${RUN_FILES[0]}" .run)

step "the game killed with its loss message open"
kill -KILL "$MORVANE_PID"
wait "$MORVANE_PID" 2>/dev/null
MORVANE_PID=""
[ -f "${RUN_FILES[0]}" ] || fail "the run left the outbox with the game killed"

start_world_server "$WORLD_DATABASE"
start_morvane --server "$WORLD_URL" --player "$PLAYER"
wait_menu
step "at the next start the outbox's run reaches the board without another game"
expect_runs_once
[ "$(world_sql "SELECT state FROM runs WHERE replay_sha256 = '$LOST_SHA'")" = board ] ||
    fail "the run of the killed game is not on the board"

step "two copies of the game on the same player's data"
stop_process "$MORVANE_PID"
MORVANE_PID=""
start_morvane --server "$WORLD_URL" --player "$PLAYER"
FIRST_PID=$MORVANE_PID
E2E_SERVER_PIDS=("$FIRST_PID" "${E2E_SERVER_PIDS[@]}")
wait_menu
FIRST_MENU=$MENU
start_morvane --server "$WORLD_URL" --player "$PLAYER"
SECOND_PID=$MORVANE_PID
second_menu_shown() {
    SECOND_MENU=$(xdotool search --all --onlyvisible --pid "$SECOND_PID" \
        --name "$(exact_name_pattern "$MENU_CAPTION")" 2>/dev/null | head -n 1)
    [ -n "$SECOND_MENU" ]
}
wait_for 10 "the second copy's menu" second_menu_shown
[ "$SECOND_MENU" != "$FIRST_MENU" ] || fail "both copies show the same menu $MENU"
for COPY in "$SECOND_PID $SECOND_MENU" "$FIRST_PID $FIRST_MENU"; do
    read -r COPY_PID MENU <<<"$COPY"
    step "a game in the copy $COPY_PID"
    process_ended "$COPY_PID" && fail "the copy $COPY_PID has ended"
    activate "$MENU" || fail "menu $MENU does not take the focus"
    start_resting_game && leave_right
    lost_game_seen
    [ "$(xdotool getwindowpid "$PLAYGROUND")" = "$COPY_PID" ] ||
        fail "the game was played in another copy than $COPY_PID"
    dismiss_message
done
step "both runs reach the server once each"
expect_runs_once
