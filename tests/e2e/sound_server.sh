#!/usr/bin/env bash
# The game's sound when the sound server is not there, or goes away: with no server at all a
# whole game is played and one line on standard error says that there is no sound; with a
# server that stops in the middle of a game, the game goes on, one line says so, and once
# the server is back the next sound is heard on it again.
# shellcheck source=lib/all.sh
source "$(dirname "$0")/lib/all.sh"
e2e_begin sound_server 130

REST_X=$((PLAYGROUND_WIDTH - 16))
REST_Y=16

log_lines() {
    grep -c . "$E2E_WORK/morvane.log"
}

caption_seconds_now() {
    caption_seconds "$(window_name "$PLAYGROUND")"
    echo "$SHOWN_SECONDS"
}

clock_beyond() {
    (($(caption_seconds_now) > $1))
}

step "no sound server at all"
# shellcheck disable=SC2034 # start_morvane reads it
E2E_SOUND_DRIVERS=pulse
start_morvane
wait_menu
open_playground
start_game_in_god_mode $REST_X $REST_Y
wait_for 4 "the clock to count" clock_beyond 1
god_mode_off_and_leave $REST_Y
expect_loss_message 3
dismiss_message
click_in "$MENU" "${EXIT_LABEL_POINT[@]}"
wait_morvane_exit 5
[ "$MORVANE_EXIT_CODE" -eq 0 ] || fail "exit code $MORVANE_EXIT_CODE"
[ "$(log_lines)" -eq 1 ] || fail "standard error: $(cat "$E2E_WORK/morvane.log")"
grep -qx "morvane: no sound device could be opened; the game plays without sound (ALSOFT_LOGLEVEL=3 tells why)" \
    "$E2E_WORK/morvane.log" || fail "standard error: $(cat "$E2E_WORK/morvane.log")"

start_sound_server
start_morvane
wait_menu
wait_for 5 "the mixer to list Morvane" mixer_lists Morvane
step "a game in god mode, and the server goes away"
open_playground
start_game_in_god_mode $REST_X $REST_Y
wait_for 4 "the clock to count" clock_beyond 0
stop_sound_server
wait_for 5 "one line about the sound device" grep -q "went away" "$E2E_WORK/morvane.log"
[ "$(log_lines)" -eq 1 ] || fail "standard error: $(cat "$E2E_WORK/morvane.log")"
grep -qx "morvane: the sound device went away; the game plays without sound until it is back" \
    "$E2E_WORK/morvane.log" || fail "standard error: $(cat "$E2E_WORK/morvane.log")"
seconds=$(caption_seconds_now)
wait_for 4 "the clock to go on counting" clock_beyond "$seconds"

step "the server is back, and so is the game's sound"
start_sound_server
start_recording after-restart
wait_for 15 "the game to be back in the mixer" mixer_lists Morvane
god_mode_off_and_leave $REST_Y
expect_loss_message 3
sleep 0.8
stop_recording
mapfile -t heard < <(heard_stretches)
log "heard (start ms, length ms): ${heard[*]}"
[ "${#heard[@]}" -eq 1 ] || fail "heard ${#heard[@]} sounds, not the loss alone"
read -r _ loss_length <<<"${heard[0]}"
((loss_length >= 380 && loss_length <= 560)) ||
    fail "the loss by leaving lasts ${loss_length} ms, not about half a second"
dismiss_message
[ "$(log_lines)" -eq 1 ] || fail "standard error: $(cat "$E2E_WORK/morvane.log")"
