#!/usr/bin/env bash
# Watching a game end to end. A game played past its second second and lost by leaving is
# kept with its replay; the best-times window has "Watch" on its row, which opens the
# viewer: its caption starts at the game's start and runs, in real time, to the second the
# game was lost, and there it stays, with no message box; Escape closes it. Then the same
# replay file opened as `morvane FILE`, as a file manager does: the viewer is the program's
# only window, Right seeks to the end, Escape ends the program with code 0. `morvane
# --verify` plays it again exactly; a damaged file opens no viewer but a message box that
# names why, and ends with code 3.
# shellcheck source=lib/all.sh
source "$(dirname "$0")/lib/all.sh"
e2e_begin watch_replay 140

REST_X=$((PLAYGROUND_WIDTH - 16))
REST_Y=16
REPLAYS="$E2E_WORK/data/morvane/replays"
REPLAY_CAPTION_PATTERN='^Replay - Time: ([0-9]+)sec Objects: ([0-9]+)$'

viewer_windows() {
    xdotool search --onlyvisible --name '^Replay - ' 2>/dev/null
}

viewer_shown() {
    [ -n "$(viewer_windows)" ]
}

viewer_gone() {
    ! viewer_shown
}

# wait_viewer SECONDS: sets VIEWER to the one viewer window.
wait_viewer() {
    wait_for "$1" "the replay viewer" viewer_shown
    VIEWER=$(viewer_windows)
    [ "$(echo "$VIEWER" | wc -l)" -eq 1 ] || fail "more than one viewer: $VIEWER"
}

# viewer_seconds: sets VIEWER_SECONDS from the viewer's caption.
viewer_seconds() {
    local caption
    caption=$(window_name "$VIEWER")
    [[ $caption =~ $REPLAY_CAPTION_PATTERN ]] || fail "\"$caption\" is no caption of the viewer"
    VIEWER_SECONDS=${BASH_REMATCH[1]}
}

viewer_at_least() {
    viewer_seconds
    ((VIEWER_SECONDS >= $1))
}

past_two_seconds() {
    step "open a playground"
    open_playground
    step "play until the caption reads 2 seconds"
    start_game $REST_X $REST_Y
    # The balls joining at the start wipe the picture; the marker shows again at a move.
    xdotool mousemove_relative -- -1 0
    wait_unless_caught 8 "the caption to read 2 seconds or more" caption_at_least 2 || return 1
}

start_morvane
wait_menu
play_until_uncaught past_two_seconds
step "leaving the playground loses"
pointer_to $((PLAYGROUND_WIDTH + 150)) $REST_Y
expect_loss_message 3
RESULT=$SHOWN_SECONDS
RESULT_CAPTION=$LOST_CAPTION
dismiss_message

step "the replay is kept"
shopt -s nullglob
KEPT=("$REPLAYS"/*.morvane-replay)
shopt -u nullglob
[ ${#KEPT[@]} -ge 1 ] || fail "no replay kept in $REPLAYS"
log "kept: ${KEPT[*]##*/}"
VERIFIED=$("$MORVANE_BIN" --verify "$REPLAYS/last-game.morvane-replay" 2>&1) ||
    fail "--verify on the last game: $VERIFIED"

step "the best-times window shows \"Watch\" on the game's row"
click_in "$MENU" 246 216
wait_window 5 "Best times"
TABLE_WINDOW=$FOUND_WINDOW
move_in "$TABLE_WINDOW" 2 2
shot "$TABLE_WINDOW" best-times-with-replay
# The link is the only text that is neither black nor grey: find it by its colour, the most
# frequent non-grey colour in the replay column.
crop "$SHOT" 100 22 292 30 watch-cell
LINK=$(convert "$SHOT" -alpha off -depth 8 -format %c histogram:info:- |
    awk '{ print $1, $3 }' | tr -d ':' | sort -rn |
    awk '{ c=$2; r=substr(c,2,2); g=substr(c,4,2); b=substr(c,6,2); if (r != g || g != b) { print c; exit } }')
[ -n "$LINK" ] || fail "no link on the game's row"
read -r W H X Y <<<"$(colour_box "$SHOT" "$LINK")"
((W > 10)) || fail "the link is not on the row: $W x $H"
log "\"Watch\" in $LINK at ${W}x${H}+$((292 + X))+$((30 + Y))"

step "a click on \"Watch\" opens the viewer at the game's start"
click_in "$TABLE_WINDOW" $((292 + X + W / 2)) $((30 + Y + H / 2))
wait_viewer 5
viewer_seconds
((VIEWER_SECONDS <= 1)) || fail "the viewer starts at second $VIEWER_SECONDS"
expect_client_size "$VIEWER" $PLAYGROUND_WIDTH $((PLAYGROUND_HEIGHT + 22))
shot "$VIEWER" viewer-start

step "the caption runs to second $RESULT and stays there"
wait_for $((RESULT + 4)) "the viewer's caption to reach $RESULT seconds" viewer_at_least "$RESULT"
[ "$(window_name "$VIEWER")" = "Replay - $RESULT_CAPTION" ] ||
    fail "the viewer ends at \"$(window_name "$VIEWER")\", the game at \"$RESULT_CAPTION\""
sleep 1.5
[ "$(window_name "$VIEWER")" = "Replay - $RESULT_CAPTION" ] || fail "the caption moved past the end"
window_absent "$MESSAGE_TITLE" || fail "the viewer shows a message box"
shot "$VIEWER" viewer-end
[ "$(colour_count "$SHOT" "$RED")" -gt 0 ] || fail "the end shows no marker"

step "Escape closes the viewer, then the table"
activate "$VIEWER" || fail "the viewer does not take the focus"
xdotool key Escape
wait_for 3 "the viewer to close" viewer_gone
activate "$TABLE_WINDOW" || fail "the table window does not take the focus"
xdotool key Escape
wait_for 3 "the table window to close" window_absent "Best times"
click_in "$MENU" "${EXIT_LABEL_POINT[@]}"
wait_morvane_exit 5
[ "$MORVANE_EXIT_CODE" -eq 0 ] || fail "exit code $MORVANE_EXIT_CODE after \"Exit\""

# The replay of the game in the table (the last game's is the same game).
REPLAY=$(ls -t "$REPLAYS"/*.morvane-replay | head -n 1)
cp "$REPLAY" "$E2E_WORK/shared.morvane-replay"

step "morvane FILE opens the viewer alone"
start_morvane "$E2E_WORK/shared.morvane-replay"
wait_viewer 10
window_absent "$MENU_CAPTION" || fail "the menu opened too"
activate "$VIEWER" || fail "the viewer does not take the focus"
for ((i = 0; i <= RESULT / 5; i++)); do xdotool key Right; done
wait_for 3 "Right to seek to the end" window_name_is "$VIEWER" "Replay - $RESULT_CAPTION"
xdotool key Escape
wait_morvane_exit 5
[ "$MORVANE_EXIT_CODE" -eq 0 ] || fail "exit code $MORVANE_EXIT_CODE after Escape"
[ ! -s "$E2E_WORK/morvane.log" ] || fail "stderr: $(cat "$E2E_WORK/morvane.log")"

step "morvane --verify plays it again exactly"
VERIFIED=$("$MORVANE_BIN" --verify "$E2E_WORK/shared.morvane-replay" 2>&1)
CODE=$?
[ "$CODE" -eq 0 ] || fail "--verify exits $CODE: $VERIFIED"
[[ $VERIFIED =~ ^seconds=$RESULT\ objects=[0-9]+\ ticks=[0-9]+$ ]] || fail "--verify says \"$VERIFIED\""
log "$VERIFIED"

step "a damaged file: a message names why, no viewer, exit code 3"
head -c 100 "$E2E_WORK/shared.morvane-replay" >"$E2E_WORK/damaged.morvane-replay"
start_morvane "$E2E_WORK/damaged.morvane-replay"
wait_window 10 "$MESSAGE_TITLE"
MESSAGE=$FOUND_WINDOW
viewer_gone || fail "a viewer opened on a damaged file"
activate "$MESSAGE" || fail "the message box does not take the focus"
xdotool key Return
wait_morvane_exit 5
[ "$MORVANE_EXIT_CODE" -eq 3 ] || fail "exit code $MORVANE_EXIT_CODE for a damaged file"
