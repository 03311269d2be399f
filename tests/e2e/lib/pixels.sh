# shellcheck shell=bash
# Screenshots of a window's client area and the few measurements the tests make on them.
# Colours are given as #RRGGBB.

# shot ID NAME: grabs what the screen shows of window ID's client area into the work
# folder (overwriting the previous image of that NAME, which a failure keeps); sets SHOT.
shot() {
    SHOT="$E2E_WORK/shots/$2.png"
    import -silent -window "$1" "$SHOT" || fail "screenshot of window $1 failed"
}

# crop IMAGE W H X Y NAME: cuts a part of an image into a new one and sets SHOT.
crop() {
    local image=$1
    SHOT="$E2E_WORK/shots/$6.png"
    convert "$image" -crop "${2}x${3}+${4}+${5}" +repage "$SHOT"
}

# mask IMAGE COLOUR OPERATIONS...: runs convert on IMAGE with the pixels of exactly COLOUR
# painted white and all others black (through a third colour, so that black and white
# work too), followed by OPERATIONS.
mask() {
    local image=$1 colour=$2
    shift 2
    convert "$image" -alpha off -fill '#010101' +opaque "$colour" \
        -fill white -opaque "$colour" -fill black -opaque '#010101' "$@"
}

# colour_count IMAGE COLOUR: the number of pixels of exactly that colour.
colour_count() {
    mask "$1" "$2" -format '%[fx:int(mean*w*h+0.5)]\n' info:
}

# colour_box IMAGE COLOUR: prints "W H X Y", the bounding box of the pixels of exactly
# that colour, or "0 0 0 0" when there are none.
colour_box() {
    local box
    box=$(mask "$1" "$2" -format '%@' info: 2>/dev/null | sed 's/[x+]/ /g')
    [[ $box == "0 0 "* ]] && box="0 0 0 0"
    echo "$box"
}

# colour_regions IMAGE COLOUR: the 8-connected regions of exactly that colour, one a line
# as "W H X Y AREA" (bounding box and pixel count).
colour_regions() {
    mask "$1" "$2" -define connected-components:verbose=true -connected-components 8 null: |
        awk '$NF == "srgb(255,255,255)" || $NF == "gray(255)" || $NF == "white" {
                 split($2, box, /[x+]/)
                 print box[1], box[2], box[3], box[4], $(NF - 1)
             }'
}

# square_outlines IMAGE: the balls as the game draws them, a square with a one-pixel
# black outline 20 to 38 pixels across; prints "SIZE X Y" for each whole outline seen.
# Two squares that overlap merge into one region and are not counted.
square_outlines() {
    colour_regions "$1" '#000000' |
        awk '$1 == $2 && $1 >= 20 && $1 <= 38 && $5 == 4 * ($1 - 1) { print $1, $3, $4 }'
}

# colours_of IMAGE: the distinct colours of an image as #RRGGBB, one a line, sorted.
colours_of() {
    convert "$1" -alpha off -depth 8 -format %c histogram:info:- |
        grep -o '#[0-9A-F]\{6\}' | sort -u
}

# thin_marks_in_all IMAGE...: the marks on the silver ground thinner than three pixels that
# stand at the same place in every image, as "W H X Y AREA" a group, like colour_regions.
# A square partly wiped by another ball's move is thin only until its own next move; what
# stays thin from one image to the next is a trail.
thin_marks_in_all() {
    local thin=() image n=0
    for image in "$@"; do
        n=$((n + 1))
        mask "$image" "$SILVER" -negate \( +clone -morphology Open Square:1 -negate \) \
            -compose Multiply -composite "$E2E_WORK/shots/thin-$n.png"
        thin+=("$E2E_WORK/shots/thin-$n.png")
    done
    convert "${thin[@]}" -evaluate-sequence Min "$E2E_WORK/shots/thin-in-all.png"
    colour_regions "$E2E_WORK/shots/thin-in-all.png" '#FFFFFF'
}
