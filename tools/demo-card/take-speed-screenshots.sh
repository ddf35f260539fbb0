#!/bin/sh
# Screenshots of the player at 900x600 on the demo card with the speed raised to 1.5x by the ]
# key, the speed box's list open and, after it, its tooltip, in English and Arabic. Runs the
# program under Xvfb with a private PulseAudio null sink and drives it with xdotool.
#
#   tools/demo-card/take-speed-screenshots.sh BUILD_DIR OUT_DIR
#
# Needs: Xvfb, xdotool, ImageMagick's import, pulseaudio.
set -eu
build=$(cd "${1:?build folder}" && pwd)
out=$(mkdir -p "${2:?output folder}" && cd "$2" && pwd)
work=$(mktemp -d)
display=:${ORVIX_SHOT_DISPLAY:-92}
xvfb_pid=
pulse_started=

stop() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    if [ -n "$pulse_started" ]; then
        pulseaudio --kill 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap stop EXIT

"$build/bin/make_demo_card" "$work/card" --device-type 1 --force >/dev/null

export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
pulseaudio -n --daemonize=yes --exit-idle-time=-1 --disallow-exit \
    -L module-native-protocol-unix \
    -L "module-null-sink sink_name=shot rate=8000 channels=1 format=s16le" >/dev/null 2>&1
pulse_started=1

Xvfb "$display" -screen 0 900x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
sleep 1
export DISPLAY="$display"

# $1 language, $2 picture with the list open, $3 with the tooltip
shoot() {
    home="$work/home-$1"
    mkdir -p "$home/Config" "$home/backup"
    printf '[Setting]\nLanguage=%s\nDevType=1\nSoftware=Orvix Call Manager\nDevice=Orvix Call Recorder\nDevice2=Tandro Call Recorder\nBackupPath=%s/backup/\n' \
        "$1" "$home" >"$home/Config/VeskSet.ini"
    ORVIX_HOME="$home" ORVIX_CARD_DIRS="$work/card" "$build/bin/orvix" >/dev/null 2>&1 &
    app=$!
    window=$(xdotool search --sync --onlyvisible --pid "$app" --class orvix | head -n 1)
    xdotool windowmove "$window" 0 0 windowsize "$window" 900 600
    sleep 3  # the card's call log loads
    # The first row of the record list, and the speed box at the far end of the player's buttons.
    if [ "$1" = Arabic ]; then
        row_x=400 speed_x=${ORVIX_SHOT_SPEED_X_AR:-40}
    else
        row_x=500 speed_x=${ORVIX_SHOT_SPEED_X:-870}
    fi
    speed_y=${ORVIX_SHOT_SPEED_Y:-563}
    xdotool mousemove "$row_x" 96 click --repeat 2 --delay 80 1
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
    kill "$app"
    wait "$app" 2>/dev/null || true
}

shoot English speed-900x600-en.png speed-tooltip-900x600-en.png
shoot Arabic speed-900x600-ar.png speed-tooltip-900x600-ar.png
