#!/usr/bin/env bash
# The menu by keyboard, as the window system delivers keys: Ctrl+N opens a playground and
# Escape closes it before a game; Escape held down (the key repeating) dismisses the loss
# message and ends nothing else, the menu stays; Ctrl+H opens the best times; Ctrl+Q ends
# the program with code 0.
# shellcheck source=lib/all.sh
source "$(dirname "$0")/lib/all.sh"
e2e_begin keyboard 100

REST_X=$((PLAYGROUND_WIDTH - 16))
REST_Y=16

# ctrl_n_opens_playground: sets PLAYGROUND, PLAYGROUND_X, PLAYGROUND_Y.
ctrl_n_opens_playground() {
    activate "$MENU" || fail "the menu does not take the focus"
    xdotool key ctrl+n
    wait_window 5 "$IDLE_CAPTION"
    PLAYGROUND=$FOUND_WINDOW
    client_geometry "$PLAYGROUND"
    PLAYGROUND_X=$WIN_X
    PLAYGROUND_Y=$WIN_Y
}

start_morvane
wait_menu

step "Ctrl+N opens a playground; Escape before the game closes it"
ctrl_n_opens_playground
activate "$PLAYGROUND" || fail "the playground does not take the focus"
xdotool key Escape
wait_for 3 "the playground to close" window_unmapped "$PLAYGROUND"
wait_for 3 "the menu to be shown" window_mapped "$MENU"

step "a game lost, then Escape held down: the message goes, the menu stays"
for attempt in 1 2 3 4 5 6; do
    ctrl_n_opens_playground
    start_game $REST_X $REST_Y
    if wait_unless_caught 3 "balls on the playground" balls_on_screen; then
        pointer_to $((PLAYGROUND_WIDTH + 150)) $REST_Y
        break
    fi
    retry_after_catch
    [ "$attempt" -lt 6 ] || fail "a ball caught the resting pointer in every one of 6 games"
done
wait_message 3
activate "$MESSAGE" || fail "the message box does not take the focus"
# The X server repeats a held key after 660 ms, 25 times a second (Xvfb's defaults).
xdotool keydown Escape
sleep 1.5
xdotool keyup Escape
wait_for 3 "the message box to close" window_absent "$MESSAGE_TITLE"
wait_for 3 "the playground to close" window_unmapped "$PLAYGROUND"
sleep 0.5
process_ended "$MORVANE_PID" && fail "the program ended with Escape held down"
window_mapped "$MENU" || fail "the menu is gone after Escape was held down"

step "Ctrl+H opens the best times; Escape closes them"
activate "$MENU" || fail "the menu does not take the focus"
xdotool key ctrl+h
wait_window 5 "Best times"
TABLE=$FOUND_WINDOW
activate "$TABLE" || fail "the best times do not take the focus"
xdotool key Escape
wait_for 3 "the best times to close" window_absent "Best times"

step "Ctrl+Q ends the program with code 0"
activate "$MENU" || fail "the menu does not take the focus"
xdotool key ctrl+q
wait_morvane_exit 5
[ "$MORVANE_EXIT_CODE" -eq 0 ] || fail "exit code $MORVANE_EXIT_CODE after Ctrl+Q"
