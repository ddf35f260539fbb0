#!/bin/sh
# Screenshots of the player at 900x600 on the demo card with the speed raised to 1.5x by the ]
# key, the speed box's list open and, after it, its tooltip, in English and Arabic. Runs the
# program under Xvfb with a private PulseAudio null sink and drives it with xdotool.
#
#   tools/demo-card/take-speed-screenshots.sh BUILD_DIR OUT_DIR
#
# Needs: Xvfb, xdotool, ImageMagick's import, pulseaudio.
set -eu
. "$(dirname "$0")/screenshot-session.sh"
shot_session "${1:-}" "${2:-}" audio
shot_card card 1

# $1 language, $2 picture with the list open, $3 with the tooltip
shoot() {
    shot_start "$1" 1 card
    sleep 3  # the card's call log loads
    # The first row of the record list, and the speed box at the far end of the player's buttons.
    if [ "$1" = Arabic ]; then
        row_x=400 speed_x=${ORVIX_SHOT_SPEED_X_AR:-40}
    else
        row_x=500 speed_x=${ORVIX_SHOT_SPEED_X:-870}
    fi
    speed_y=${ORVIX_SHOT_SPEED_Y:-563}
    xdotool mousemove "$row_x" 126 click --repeat 2 --delay 80 1
    sleep 4  # the recording is read, drawn and starts playing
    xdotool key bracketright key bracketright
    sleep 1
    xdotool mousemove "$speed_x" "$speed_y" click 1
    sleep 1
    import -window root "$out/$2"
    xdotool key Escape
    sleep 1
    xdotool mousemove "$row_x" 200
    sleep 1
    xdotool mousemove $((speed_x + 3)) "$speed_y"
    sleep 0.5
    xdotool mousemove "$speed_x" "$speed_y"
    sleep 3  # the tooltip shows
    import -window root "$out/$3"
    shot_stop
}

shoot English speed-900x600-en.png speed-tooltip-900x600-en.png
shoot Arabic speed-900x600-ar.png speed-tooltip-900x600-ar.png
