#!/bin/sh
# Screenshots of the main window at 900x600 on the device type 1 demo card with the record list
# filtered (Ctrl+F, then a few words typed), in English and Arabic.
#
#   tools/demo-card/take-filter-screenshots.sh BUILD_DIR OUT_DIR [WORDS]
#
# Needs: Xvfb, xdotool, ImageMagick's import.
set -eu
. "$(dirname "$0")/screenshot-session.sh"
words=${3:-138}
shot_session "${1:-}" "${2:-}"
shot_card card 1

# $1 language, $2 picture
shoot() {
    shot_start "$1" 1 card
    sleep 4  # the card's call log loads
    # No window manager: a click on a row of the list gives the window the keyboard.
    row_x=500
    [ "$1" = Arabic ] && row_x=400
    xdotool mousemove "$row_x" 200 click 1
    sleep 0.5
    xdotool key ctrl+f
    sleep 0.5
    xdotool type --delay 120 "$words"
    sleep 1
    import -window root "$out/$2"
    shot_stop
}

shoot English filter-900x600-en.png
shoot Arabic filter-900x600-ar.png
