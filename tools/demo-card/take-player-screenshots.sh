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
build=$(cd "${1:?build folder}" && pwd)
out=$(mkdir -p "${2:?output folder}" && cd "$2" && pwd)
work=$(mktemp -d)
display=:${ORVIX_SHOT_DISPLAY:-91}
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
"$build/bin/make_demo_card" "$work/card0" --device-type 0 --force >/dev/null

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

# $1 language, $2 device type: starts the program on that type's demo card at 900x600.
start() {
    home="$work/home-$1-$2"
    card="$work/card"
    [ "$2" = 0 ] && card="$work/card0"
    mkdir -p "$home/Config" "$home/backup"
    printf '[Setting]\nLanguage=%s\nDevType=%s\nSoftware=Orvix Call Manager\nDevice=Orvix Call Recorder\nDevice2=Tandro Call Recorder\nBackupPath=%s/backup/\n' \
        "$1" "$2" "$home" >"$home/Config/VeskSet.ini"
    ORVIX_HOME="$home" ORVIX_CARD_DIRS="$card" "$build/bin/orvix" >/dev/null 2>&1 &
    app=$!
    window=$(xdotool search --sync --onlyvisible --pid "$app" --class orvix | head -n 1)
    xdotool windowmove "$window" 0 0 windowsize "$window" 900 600
    sleep 3  # the card's call log loads
}

stop_app() {
    kill "$app"
    wait "$app" 2>/dev/null || true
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
    xdotool mousemove "$row_x" 96 click --repeat 2 --delay 80 1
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
    stop_app
}

shoot English main-900x600-en.png query-en.png phonebook-900x600-en.png
shoot Arabic main-900x600-ar.png query-ar.png phonebook-900x600-ar.png
start English 0
shoot_device_page English 100 330 device-900x600-en.png
stop_app
start Arabic 0
shoot_device_page Arabic 830 330 device-900x600-ar.png
stop_app
