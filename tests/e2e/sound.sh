#!/usr/bin/env bash
# Sound through a real sound server (PulseAudio with a null sink, the test's own): the game
# shows in the mixer as "Morvane"; a game lost by leaving is heard on the sink's monitor,
# its start click and then the loss, and nothing else; m in the menu switches sound off,
# and the next game is silent; the choice holds for the next run, which then opens no sound
# device at all until m switches sound on again. Standard error stays empty.
# shellcheck source=lib/all.sh
source "$(dirname "$0")/lib/all.sh"
e2e_begin sound 130

REST_X=$((PLAYGROUND_WIDTH - 16))
REST_Y=16
SETTINGS=$E2E_WORK/config/morvane/morvane.conf

# A game lost by leaving: started in a corner, god mode on while some time passes (so that no
# square catches the pointer), then off, and the pointer leaves. Sets CLICK_MS and LEAVE_MS.
lose_by_leaving_after() {
    open_playground
    start_game_in_god_mode $REST_X $REST_Y
    CLICK_MS=$GAME_STARTED_MS
    sleep "$1"
    god_mode_off_and_leave $REST_Y
    LEAVE_MS=$(now_ms)
    expect_loss_message 3
    dismiss_message
}

start_sound_server
start_recording played
start_morvane
wait_menu
step "the mixer lists the game as Morvane"
wait_for 5 "the sound server's mixer to list Morvane" mixer_lists Morvane

step "a game lost by leaving"
lose_by_leaving_after 0.8
played_apart=$((LEAVE_MS - CLICK_MS))
heard_after_one_game=$(heard_stretches | wc -l)

step "m in the menu switches sound off, and remembers it"
activate "$MENU" || fail "the menu does not take the focus"
xdotool key m
wait_for 3 "the settings file to say sound is off" grep -qx "muted=true" "$SETTINGS"
step "a game without sound"
lose_by_leaving_after 0.3
sleep 0.5
stop_recording

step "heard: the start click, then the loss by leaving, and nothing more"
mapfile -t heard < <(heard_stretches)
log "heard (start ms, length ms): ${heard[*]}"
[ "${#heard[@]}" -eq 2 ] || fail "heard ${#heard[@]} sounds, not the start and the loss"
[ "$heard_after_one_game" -eq 2 ] || fail "the first game made $heard_after_one_game sounds"
read -r click_at click_length <<<"${heard[0]}"
read -r loss_at loss_length <<<"${heard[1]}"
((click_length >= 15 && click_length <= 80)) || fail "the start click lasts ${click_length} ms"
((loss_length >= 380 && loss_length <= 560)) ||
    fail "the loss by leaving lasts ${loss_length} ms, not about half a second"
# As far apart as the click and the leaving were, up to the delays of the X server and xdotool.
apart=$((loss_at - click_at))
((apart > played_apart - 150 && apart < played_apart + 150)) ||
    fail "the sounds are ${apart} ms apart, the click and the leaving ${played_apart} ms"
[ ! -s "$E2E_WORK/morvane.log" ] || fail "the game wrote on standard error: $(cat "$E2E_WORK/morvane.log")"

step "\"Exit\", and a new run starts without sound and opens no device"
click_in "$MENU" "${EXIT_LABEL_POINT[@]}"
wait_morvane_exit 5
start_morvane
wait_menu
sleep 2
mixer_lists Morvane && fail "the game opened a sound device with sound off"
step "m switches sound on, and the game opens its device"
activate "$MENU" || fail "the menu does not take the focus"
xdotool key m
wait_for 5 "the mixer to list Morvane" mixer_lists Morvane
grep -qx "muted=false" "$SETTINGS" || fail "the settings file does not say sound is on"
[ ! -s "$E2E_WORK/morvane.log" ] || fail "the game wrote on standard error: $(cat "$E2E_WORK/morvane.log")"
