#!/usr/bin/env bash
# The game on native Wayland, in weston nested on the test's X server: the menu, a game in a
# fresh playground (with the marker where the pointer rests when it opens under it), its clock in the caption, a loss by leaving the playground with the
# message box, a second game left with the mouse button held down (weston tells of the leave
# only at the release; the message must come before), and "Exit" with code 0. Wayland windows
# cannot place themselves; the game neither fails nor warns for it: its standard error stays
# empty. The game takes part in the world table of the real server on loopback: the first
# game lost reaches the server's board with its caption's seconds.
# shellcheck source=lib/all.sh
source "$(dirname "$0")/lib/all.sh"
e2e_begin wayland 100
start_weston

# Near the playground's upper right corner, where few balls reach it in the first second.
REST_X=$((PLAYGROUND_WIDTH - 16))
REST_Y=16

# wait_menu_shown: the menu's white client area is on weston's output; sets MENU_X, MENU_Y.
# Screenshots take long on a busy machine, hence the generous time.
wait_menu_shown() {
    park_pointer_off_weston
    wait_for 20 "the white menu, ${MENU_WIDTH}x${MENU_HEIGHT}, on weston's output" \
        find_on_weston "$WHITE" $MENU_WIDTH $MENU_HEIGHT menu
    MENU_X=$FOUND_X
    MENU_Y=$FOUND_Y
}

message_open() {
    wayland_window_titled "$MESSAGE_TITLE"
}

# The loss message, a window of the playground; sets MESSAGE_TOPLEVEL.
wait_loss_message() {
    wait_for 3 "the loss message" message_open
    MESSAGE_TOPLEVEL=$FOUND_TOPLEVEL
    [ "$(wayland_parent_of "$MESSAGE_TOPLEVEL")" = "$PLAYGROUND_TOPLEVEL" ] ||
        fail "the message does not belong to the playground"
}

# Return dismisses the message; the playground closes with it.
dismiss_loss_message() {
    xdotool key Return
    wait_for 3 "the message to close" wayland_window_gone "$MESSAGE_TOPLEVEL"
    wait_for 3 "the playground to close" wayland_window_gone "$PLAYGROUND_TOPLEVEL"
}

caught_or_clock_ticked() {
    message_open || ! wayland_title_is "$PLAYGROUND_TOPLEVEL" "$IDLE_CAPTION"
}

# "Start A New Game" opens a playground that belongs to the menu; sets PLAYGROUND_TOPLEVEL,
# and PLAYGROUND_X, PLAYGROUND_Y where it shows.
open_playground_on_weston() {
    step "\"Start A New Game\" opens a playground that belongs to the menu"
    local click_x=$((MENU_X + START_LABEL_POINT[0])) click_y=$((MENU_Y + START_LABEL_POINT[1]))
    xdotool mousemove $click_x $click_y
    xdotool click 1
    wait_for 10 "the playground window" wayland_window_titled "$IDLE_CAPTION"
    PLAYGROUND_TOPLEVEL=$FOUND_TOPLEVEL
    [ "$(wayland_parent_of "$PLAYGROUND_TOPLEVEL")" = "$MENU_TOPLEVEL" ] ||
        fail "the playground does not belong to the menu"
    park_pointer_off_weston
    wait_for 20 "the silver playground, ${PLAYGROUND_WIDTH}x${PLAYGROUND_HEIGHT}" \
        find_on_weston "$SILVER" $PLAYGROUND_WIDTH $PLAYGROUND_HEIGHT playground-idle
    PLAYGROUND_X=$FOUND_X
    PLAYGROUND_Y=$FOUND_Y
    log "playground at ${PLAYGROUND_X},${PLAYGROUND_Y}"
    # Weston places the playground; where it opened under the resting pointer, the window was
    # told only that the pointer came in, and where.
    local x=$((click_x - PLAYGROUND_X)) y=$((click_y - PLAYGROUND_Y))
    if ((x >= 15 && x < PLAYGROUND_WIDTH - 15 && y >= 15 && y < PLAYGROUND_HEIGHT - 15)); then
        step "the playground opened under the pointer: the marker shows where it rests"
        wait_for 3 "the red marker at $x,$y" marker_on_weston $x $y
        ((++MARKERS_UNDER_POINTER))
    fi
}
MARKERS_UNDER_POINTER=0

# marker_on_weston X Y: the playground shows the red marker, a disc 30 pixels across, at its
# client point X,Y (weston draws its own cursor over the middle of it, when it is there).
marker_on_weston() {
    shot "$WESTON_WINDOW" weston-marker
    crop "$SHOT" 30 30 $((PLAYGROUND_X - WESTON_X + $1 - 15)) \
        $((PLAYGROUND_Y - WESTON_Y + $2 - 15)) playground-marker
    [ "$(colour_count "$SHOT" "$RED")" -ge 300 ]
}

# One game up to its first clock tick; returns 1 when a ball caught the resting pointer
# first (then the message is dismissed).
first_second() {
    open_playground_on_weston

    wait_for 15 "a ticket for the game from the world table" world_ticket_waiting
    step "a click starts the game; the clock shows in the caption"
    start_game $REST_X $REST_Y
    wait_for 6 "the first clock tick" caught_or_clock_ticked
    if message_open; then
        log "a ball caught the pointer first"
        wait_loss_message
        dismiss_loss_message
        return 1
    fi
    # Weston's log keeps every caption and when it came, however late the test looks.
    local first ms caption released
    first=$(wayland_title_history "$PLAYGROUND_TOPLEVEL" | grep -v -x "[0-9]* $IDLE_CAPTION" | head -n 1)
    read -r ms caption <<<"$first"
    [ "$caption" = "Time: 1sec Objects: 5" ] ||
        fail "first caption of a game is \"$caption\", expected \"Time: 1sec Objects: 5\""
    released=$(wayland_last_release_before "$ms")
    [ -n "$released" ] || fail "weston logged no click before the first caption"
    ((ms - released >= 600 && ms - released <= 2500)) ||
        fail "the first caption came $((ms - released)) ms after the click, not about one second"
    log "\"$caption\" $((ms - released)) ms after the click"
}

# Out to the side with more of weston's output, so that the pointer stays on it.
leave_playground() {
    if ((PLAYGROUND_X - WESTON_X > WESTON_X + WESTON_WIDTH - PLAYGROUND_X - PLAYGROUND_WIDTH)); then
        pointer_to -100 $REST_Y
    else
        pointer_to $((PLAYGROUND_WIDTH + 100)) $REST_Y
    fi
}

# results: the number of results in the best-times file.
results() {
    grep -o '"seconds": [0-9]*' "$E2E_WORK/data/morvane/best-times.json" 2>/dev/null | wc -l
}

# A game with the button going down in the playground; returns 1 when a ball caught the
# resting pointer first (then the message is dismissed).
press_in_a_game() {
    open_playground_on_weston
    step "a click starts the game, and the button goes down in the playground"
    start_game $REST_X $REST_Y
    if wait_for_unless 3 "balls on the playground" message_open balls_drawn && ! message_open; then
        xdotool mousedown 1
        return 0
    fi
    log "a ball caught the pointer first"
    wait_loss_message
    dismiss_loss_message
    wait_menu_shown
    return 1
}

balls_drawn() {
    shot "$WESTON_WINDOW" weston-running
    crop "$SHOT" $PLAYGROUND_WIDTH $PLAYGROUND_HEIGHT $((PLAYGROUND_X - WESTON_X)) \
        $((PLAYGROUND_Y - WESTON_Y)) playground-running
    [ "$(square_outlines "$SHOT" | wc -l)" -gt 0 ]
}

PLAYER="Zoë O'Neil & Co"
start_world_server "$E2E_WORK/world.sqlite"
start_morvane --server "$WORLD_URL" --player "$PLAYER"
step "the menu is shown"
wait_for 10 "the menu window" wayland_window_titled "$MENU_CAPTION"
MENU_TOPLEVEL=$FOUND_TOPLEVEL
wait_menu_shown

for attempt in 1 2 3 4 5 6; do
    first_second && break
    [ "$attempt" -lt 6 ] || fail "a ball caught the resting pointer in every one of 6 games"
done
wait_for 3 "balls on the playground" balls_drawn

step "leaving the playground loses; the message shows and the clock stands still"
leave_playground
wait_loss_message
lost_caption=$(wayland_title "$PLAYGROUND_TOPLEVEL")
[[ $lost_caption =~ $GAME_CAPTION_PATTERN ]] || fail "caption \"$lost_caption\" after the loss"
sleep 1.5
[ "$(wayland_title "$PLAYGROUND_TOPLEVEL")" = "$lost_caption" ] ||
    fail "the caption went on from \"$lost_caption\" while the message was open"
log "message shown with the caption \"$lost_caption\""

step "Return dismisses the message; the playground closes and the menu is back"
dismiss_loss_message
wait_menu_shown
step "the game reaches the world table's board with the seconds of its caption"
[[ $lost_caption =~ $GAME_CAPTION_PATTERN ]]
expect_on_board "$PLAYER" "${BASH_REMATCH[1]}"

for attempt in 1 2 3 4 5 6; do
    press_in_a_game && break
    [ "$attempt" -lt 6 ] || fail "a ball caught the resting pointer in every one of 6 games"
done
expected=$(($(results) + 1))
step "with the button down the pointer leaves: the message shows before the button goes up"
leave_playground
wait_loss_message
[ "$(results)" -eq "$expected" ] || fail "$(results) results kept, expected $expected"
step "the button goes up outside: still one message, one result"
xdotool mouseup 1
sleep 1
wayland_window_titled "$MESSAGE_TITLE" || fail "the message closed as the button went up"
[ "$FOUND_TOPLEVEL" = "$MESSAGE_TOPLEVEL" ] || fail "another message after the button went up"
[ "$(results)" -eq "$expected" ] || fail "$(results) results kept, expected $expected"
dismiss_loss_message
wait_menu_shown

# Weston 10 opens the first playground under the pointer.
((MARKERS_UNDER_POINTER > 0)) || fail "no playground opened under the pointer: the marker went untested"

step "\"Exit\" ends the program with code 0, and it printed nothing"
xdotool mousemove $((MENU_X + EXIT_LABEL_POINT[0])) $((MENU_Y + EXIT_LABEL_POINT[1]))
xdotool click 1
wait_morvane_exit 5
[ "$MORVANE_EXIT_CODE" -eq 0 ] || fail "exit code $MORVANE_EXIT_CODE after \"Exit\""
[ ! -s "$E2E_WORK/morvane.log" ] || fail "the game wrote to its output: $(cat "$E2E_WORK/morvane.log")"
