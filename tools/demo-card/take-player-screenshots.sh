#!/bin/sh
# Screenshots of the main window at 900x600 on the device type 1 demo card, with a recording
# playing and a stretch of it selected, of the query dialog and of the device page (the phone
# book; the recorder's settings on a device type 0 card), in English and Arabic.
# Runs the program under Xvfb with a private PulseAudio null sink (the player plays only with an
# output device) and drives it with xdotool.
#
#   tools/demo-card/take-player-screenshots.sh BUILD_DIR OUT_DIR
#
# Needs: Xvfb, xdotool, ImageMagick's import, pulseaudio.
set -eu
. "$(dirname "$0")/screenshot-session.sh"
shot_session "${1:-}" "${2:-}" audio
shot_card card 1
shot_card card0 0

# $1 language, $2 device type: starts the program on that type's demo card at 900x600.
start() {
    card=card
    [ "$2" = 0 ] && card=card0
    shot_start "$1" "$2" "$card"
    sleep 3  # the card's call log loads
}

# $1 language, $2 x of the tree's device node, $3 its y, $4 picture of the device page
shoot_device_page() {
    sleep 1  # a click while the call log still loads goes nowhere
    xdotool mousemove "$2" "$3" click 1
    sleep 2
    import -window root "$out/$4"
}

# $1 language, $2 picture of the main window, $3 picture of the query dialog, $4 of the phone book
shoot() {
    start "$1" 1
    # Places in the 900x600 window: the first row of the record list, right of the tree (left of
    # it in Arabic), the waveform below the list and the query button of the tool bar.
    if [ "$1" = Arabic ]; then
        row_x=400 wave_from=560 wave_to=360 query_x=427 device_x=830
    else
        row_x=500 wave_from=340 wave_to=540 query_x=483 device_x=100
    fi
    xdotool mousemove "$row_x" 126 click --repeat 2 --delay 80 1
    sleep 4  # the recording is read, drawn and starts playing
    xdotool mousemove "$wave_from" 450 mousedown 1 mousemove $(((wave_from + wave_to) / 2)) 450 \
        mousemove "$wave_to" 450 mouseup 1
    sleep 1
    import -window root "$out/$2"
    xdotool mousemove "$query_x" 41 click 1
    sleep 2
    import -window root "$out/$3"
    xdotool key Escape
    sleep 1
    shoot_device_page "$1" "$device_x" 330 "$4"
    shot_stop
}

shoot English main-900x600-en.png query-en.png phonebook-900x600-en.png
shoot Arabic main-900x600-ar.png query-ar.png phonebook-900x600-ar.png
start English 0
shoot_device_page English 100 330 device-900x600-en.png
shot_stop
start Arabic 0
shoot_device_page Arabic 830 330 device-900x600-ar.png
shot_stop
