# shellcheck shell=bash
# shellcheck disable=SC2034 # globals the scenarios read
# The game as the tests see it: its windows, labels and colours, and the steps a player
# takes (open a playground, start a game, dismiss the loss message).

MENU_CAPTION="Morvane, a little mouse-ability-game"
IDLE_CAPTION="Click on Playground to start !"
MESSAGE_TITLE="Mor-Vane"
MENU_WIDTH=493
MENU_HEIGHT=292
PLAYGROUND_WIDTH=382
PLAYGROUND_HEIGHT=489

LIME='#00FF00'
RED='#FF0000'
SILVER='#C0C0C0'
BLACK='#000000'
WHITE='#FFFFFF'

# Points in the menu's client area: on each label's text, and on white space below both.
START_LABEL_POINT=(252 95)
EXIT_LABEL_POINT=(244 150)
MENU_EMPTY_POINT=(246 260)

# Caption of a running game: "Time: <seconds>sec Objects: <balls>".
GAME_CAPTION_PATTERN='^Time: ([0-9]+)sec Objects: ([0-9]+)$'

# move_in ID X Y: moves the pointer to client point X,Y of window ID.
move_in() {
    client_geometry "$1"
    xdotool mousemove $((WIN_X + $2)) $((WIN_Y + $3))
}

# click_in ID X Y: moves there and clicks the left button.
click_in() {
    move_in "$@"
    xdotool click 1
}

# Waits for the menu, checks that it is the only one, and sets MENU.
# A window just shown can still be black on the screen: it waits for the menu's white ground.
wait_menu() {
    wait_window 10 "$MENU_CAPTION"
    MENU=$FOUND_WINDOW
    wait_for 5 "the menu to be drawn" menu_drawn
}

menu_drawn() {
    shot "$MENU" menu-drawn
    [ "$(colour_count "$SHOT" "$WHITE")" -gt 0 ]
}

# text_box_in_menu COLOUR NAME: "W H X Y" of the label text drawn in COLOUR.
text_box_in_menu() {
    shot "$MENU" "$2"
    colour_box "$SHOT" "$1"
}

# Waits until two screenshots in a row agree, then sets TEXT_BOX.
settled_text_box() {
    local colour=$1 name=$2 previous="" current
    local deadline=$(($(now_ms) + 3000))
    while :; do
        current=$(text_box_in_menu "$colour" "$name")
        [ "$current" = "$previous" ] && break
        [ "$(now_ms)" -lt "$deadline" ] || fail "the $name text does not settle: $previous then $current"
        previous=$current
        sleep 0.05
    done
    TEXT_BOX=$current
}

# text_box_is COLOUR NAME larger|smaller W H: the text is there, and its box is wider and
# taller, or narrower and lower, than W x H.
text_box_is() {
    local w h sign
    read -r w h _ <<<"$(text_box_in_menu "$1" "$2")"
    [ "$3" = larger ] && sign=1 || sign=-1
    ((w > 0 && sign * (w - $4) > 0 && sign * (h - $5) > 0))
}

# expect_label_hover NAME COLOUR X Y: with the pointer on white space, then on the label
# at X,Y, then away again, the text's bounding box grows and then shrinks.
expect_label_hover() {
    local name=$1 colour=$2 x=$3 y=$4 rest_w rest_h hover_w hover_h
    move_in "$MENU" "${MENU_EMPTY_POINT[@]}"
    settled_text_box "$colour" "$name-resting"
    read -r rest_w rest_h _ <<<"$TEXT_BOX"
    ((rest_w > 0)) || fail "no $name text in colour $colour in the menu"
    move_in "$MENU" "$x" "$y"
    wait_for 3 "the $name text to grow under the pointer (from ${rest_w}x${rest_h})" \
        text_box_is "$colour" "$name-hovered" larger "$rest_w" "$rest_h"
    settled_text_box "$colour" "$name-hovered"
    read -r hover_w hover_h _ <<<"$TEXT_BOX"
    move_in "$MENU" "${MENU_EMPTY_POINT[@]}"
    wait_for 3 "the $name text to shrink when the pointer leaves (from ${hover_w}x${hover_h})" \
        text_box_is "$colour" "$name-left" smaller "$hover_w" "$hover_h"
    log "$name text: resting ${rest_w}x${rest_h}, hovered ${hover_w}x${hover_h}"
}

# open_playground: clicks "Start A New Game" and waits for a fresh, idle playground of
# the right size in the screen's centre; sets PLAYGROUND.
open_playground() {
    click_in "$MENU" "${START_LABEL_POINT[@]}"
    wait_window 5 "$IDLE_CAPTION"
    PLAYGROUND=$FOUND_WINDOW
    expect_client_size "$PLAYGROUND" $PLAYGROUND_WIDTH $PLAYGROUND_HEIGHT
    expect_centred "$PLAYGROUND"
    PLAYGROUND_X=$WIN_X
    PLAYGROUND_Y=$WIN_Y
}

# pointer_to X Y: moves the pointer to X,Y in the playground's client coordinates, which
# may lie outside it; the playground never moves, and this works also once it has closed.
pointer_to() {
    xdotool mousemove $((PLAYGROUND_X + $1)) $((PLAYGROUND_Y + $2))
}

# god_mode_off_and_leave Y: god mode off and the pointer out over the right edge at client
# height Y, in one xdotool call, so that no square can catch the pointer between the
# two; the game is then lost by leaving.
god_mode_off_and_leave() {
    xdotool key --delay 0 g mousemove $((PLAYGROUND_X + PLAYGROUND_WIDTH + 150)) \
        $((PLAYGROUND_Y + $1))
}

# start_game X Y: moves the pointer to client point X,Y of the playground and clicks.
start_game() {
    pointer_to "$1" "$2"
    xdotool click 1
    GAME_STARTED_MS=$(now_ms)
}

# start_game_in_god_mode X Y: as start_game, with god mode switched on before the click, so
# that no square catches the resting pointer in the first moments.
start_game_in_god_mode() {
    pointer_to "$1" "$2"
    xdotool key g click 1
    GAME_STARTED_MS=$(now_ms)
}

message_shown() {
    window_visible "$MESSAGE_TITLE"
}

# count_balls: sets BALLS to the number of whole ball outlines on the playground.
count_balls() {
    shot "$PLAYGROUND" "${1:-playground}"
    BALLS=$(square_outlines "$SHOT" | wc -l)
}

balls_on_screen() {
    count_balls playground-running
    ((BALLS > 0))
}

# wait_message SECONDS: waits for the loss message, a modal box titled "Mor-Vane" that
# belongs to the playground; sets MESSAGE.
wait_message() {
    wait_window "$1" "$MESSAGE_TITLE"
    MESSAGE=$FOUND_WINDOW
    has_state "$MESSAGE" _NET_WM_STATE_MODAL || fail "the message box is not modal"
    [ "$(transient_for "$MESSAGE")" = "$(printf '0x%x' "$PLAYGROUND")" ] ||
        fail "the message box does not belong to the playground"
}

# expect_caption_holds MILLISECONDS CAPTION: the playground's caption stays CAPTION for
# that long; with the message open the game clock must stand still.
expect_caption_holds() {
    local until=$(($(now_ms) + $1)) now_caption
    while [ "$(now_ms)" -lt "$until" ]; do
        now_caption=$(window_name "$PLAYGROUND")
        [ "$now_caption" = "$2" ] || fail "caption changed to \"$now_caption\" after \"$2\""
        sleep 0.1
    done
}

# dismiss_message: Enter closes the message; then the playground closes and the menu is
# shown again.
dismiss_message() {
    activate "$MESSAGE" || fail "the message box does not take the focus"
    xdotool key Return
    wait_for 3 "the message box to close" window_absent "$MESSAGE_TITLE"
    wait_for 3 "the playground to close" window_unmapped "$PLAYGROUND"
    wait_for 3 "the menu to be shown" window_mapped "$MENU"
}

# lose_at_once: opens a playground, starts a game and moves the pointer straight out, which
# loses it; the loss message is up. Sets PLAYGROUND and MESSAGE.
lose_at_once() {
    open_playground
    start_game $((PLAYGROUND_WIDTH - 16)) 16
    pointer_to $((PLAYGROUND_WIDTH + 150)) 16
    wait_message 3
}

# end_message WAY: ends the loss message, which must have the keyboard focus, by typing WAY
# (Return, space, Escape, alt+F4) or by clicking its OK button (WAY "OK"), which Qt lays out
# in the box's lower right corner, its middle 52 pixels from the right and 24 from the
# bottom. Then the playground closes.
end_message() {
    if [ "$1" = OK ]; then
        client_geometry "$MESSAGE"
        xdotool mousemove $((WIN_X + WIN_W - 52)) $((WIN_Y + WIN_H - 24)) click 1
    else
        xdotool key "$1"
    fi
    wait_for 3 "the message box to close after $1" window_absent "$MESSAGE_TITLE"
    wait_for 3 "the playground to close" window_unmapped "$PLAYGROUND"
}

# wait_unless_caught SECONDS WHAT COMMAND...: waits for COMMAND like wait_for, but
# returns 1 as soon as the loss message shows: a ball has caught the resting pointer.
wait_unless_caught() {
    wait_for_unless "$1" "$2" message_shown "${@:3}" && return 0
    log "a ball caught the pointer first"
    return 1
}

# Ends a game that a ball ended before the test was done with it, back to the menu.
retry_after_catch() {
    wait_message 3
    dismiss_message
}

# play_until_uncaught STEP: runs STEP (a function that opens a game and plays it up to the
# point under test) again until no ball catches the resting pointer first; 6 games at most.
play_until_uncaught() {
    local attempt
    for attempt in 1 2 3 4 5 6; do
        "$1" && return 0
        [ "$attempt" -lt 6 ] || fail "a ball caught the resting pointer in every one of 6 games"
        retry_after_catch
    done
}

# pointer_in_client: sets PTR_X PTR_Y to the pointer's position in the client area of
# the window last measured (WIN_X, WIN_Y).
pointer_in_client() {
    local location x y
    location=$(xdotool getmouselocation --shell)
    x=$(sed -n 's/^X=//p' <<<"$location")
    y=$(sed -n 's/^Y=//p' <<<"$location")
    PTR_X=$((x - WIN_X))
    PTR_Y=$((y - WIN_Y))
}

# marker_at_pointer IMAGE: the image shows the red marker, a disc 30 pixels across,
# centred on the pointer (PTR_X, PTR_Y).
marker_at_pointer() {
    colour_regions "$1" "$RED" | grep -qx "30 30 $((PTR_X - 15)) $((PTR_Y - 15)) [0-9]*"
}

# playground_shows BALLS: one screenshot shows that many whole ball outlines and the
# marker at the pointer.
playground_shows() {
    count_balls playground-balls
    client_geometry "$PLAYGROUND"
    pointer_in_client
    [ "$BALLS" -eq "$1" ] && marker_at_pointer "$SHOT"
}

caption_left_idle() {
    ! window_name_is "$PLAYGROUND" "$IDLE_CAPTION"
}

# caption_seconds CAPTION: sets SHOWN_SECONDS to the seconds the playground's caption
# shows: 0 before the first clock tick, then those of "Time: <s>sec Objects: <n>".
caption_seconds() {
    if [ "$1" = "$IDLE_CAPTION" ]; then
        SHOWN_SECONDS=0
        return
    fi
    [[ $1 =~ $GAME_CAPTION_PATTERN ]] || fail "\"$1\" is no caption of the playground"
    SHOWN_SECONDS=${BASH_REMATCH[1]}
}

# caption_at_least SECONDS: the game's caption shows that many seconds or more.
caption_at_least() {
    local caption
    caption=$(window_name "$PLAYGROUND")
    [ "$caption" != "$IDLE_CAPTION" ] || return 1
    caption_seconds "$caption"
    ((SHOWN_SECONDS >= $1))
}

# expect_loss_message: the message box is up; the clock stands still while it is open,
# so the caption keeps the seconds the message reports. Sets LOST_CAPTION.
expect_loss_message() {
    wait_message "${1:-3}"
    LOST_CAPTION=$(window_name "$PLAYGROUND")
    caption_seconds "$LOST_CAPTION"
    log "message \"$MESSAGE_TITLE\" shown at ${SHOWN_SECONDS}s of play (caption \"$LOST_CAPTION\")"
    expect_caption_holds 1500 "$LOST_CAPTION"
}
