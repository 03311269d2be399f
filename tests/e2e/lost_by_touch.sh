#!/usr/bin/env bash
# A game lost by a touch: the pointer rests in the playground without moving until a ball
# reaches it.
# shellcheck source=lib/all.sh
source "$(dirname "$0")/lib/all.sh"
e2e_begin lost_by_touch 130

# In the lower middle, where balls pass often and the message box does not cover it.
REST_X=191
REST_Y=380
# A ball counts as touching when its centre is less than its radius (at most 19) plus 15
# from the pointer on both axes, so its outline lies within 19 + 34 of the pointer.
TOUCH_REACH=53

# Watches the caption until the message shows; every caption is one of the playground's.
caption_until_message() {
    local caption
    caption=$(window_name "$PLAYGROUND")
    [ "$caption" = "$IDLE_CAPTION" ] || [[ $caption =~ $GAME_CAPTION_PATTERN ]] ||
        fail "unexpected caption \"$caption\""
    last_caption=$caption
    message_shown
}

# One game with the pointer resting until a ball reaches it.
play_until_touched() {
    step "open a playground"
    open_playground
    step "a click starts the game; the pointer rests"
    start_game $REST_X $REST_Y
    local rest_screen_x=$((PLAYGROUND_X + REST_X)) rest_screen_y=$((PLAYGROUND_Y + REST_Y))
    last_caption=$IDLE_CAPTION

    step "a ball reaches the resting pointer"
    wait_for 60 "a ball to reach the resting pointer" caption_until_message
    shot "$PLAYGROUND" playground-lost
    pointer_at $rest_screen_x $rest_screen_y || fail "the pointer moved during the game"
    crop "$SHOT" $((2 * TOUCH_REACH)) $((2 * TOUCH_REACH)) $((REST_X - TOUCH_REACH)) \
        $((REST_Y - TOUCH_REACH)) around-pointer
    [ "$(colour_count "$SHOT" "$BLACK")" -gt 0 ] ||
        fail "no ball near the pointer when the game was lost"

    step "the message names the seconds of the caption"
    expect_loss_message 3
    [ "$LOST_CAPTION" = "$last_caption" ] ||
        fail "caption \"$last_caption\" changed to \"$LOST_CAPTION\" as the message came"

    step "Enter dismisses the message and the menu is back"
    dismiss_message
}

start_morvane
wait_menu
# A touch before the first clock tick shows no seconds in the caption to compare with;
# such games are played again.
for game in 1 2 3 4 5 6 7 8 9 10; do
    play_until_touched
    [ "$LOST_CAPTION" = "$IDLE_CAPTION" ] || break
    [ "$game" -lt 10 ] || fail "every one of 10 games was lost before its first second"
    log "lost before the first clock tick; once more"
done
expect_label_hover start "$LIME" "${START_LABEL_POINT[@]}"
