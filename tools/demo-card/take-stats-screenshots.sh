#!/bin/sh
# Screenshots of the statistics page at 900x600 on the device type 0 demo card, in English and
# Arabic.
#
#   tools/demo-card/take-stats-screenshots.sh BUILD_DIR OUT_DIR
#
# Needs: Xvfb, xdotool, ImageMagick's import.
set -eu
. "$(dirname "$0")/screenshot-session.sh"
shot_session "${1:-}" "${2:-}"
shot_card card 0

# $1 language, $2 x of the tree's statistics node (its row is at y 306), $3 picture
shoot() {
    shot_start "$1" 0 card
    sleep 4  # the card's call log loads; a click meanwhile goes nowhere
    xdotool mousemove "$2" 306 click 1
    sleep 2
    import -window root "$out/$3"
    shot_stop
}

shoot English 100 stats-900x600-en.png
shoot Arabic 830 stats-900x600-ar.png
