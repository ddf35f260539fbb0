#!/bin/sh
# Screenshots of the main window at 900x600 on the device type 1 demo card with the record list
# filtered (Ctrl+F, then a few words typed), in English and Arabic.
#
#   tools/demo-card/take-filter-screenshots.sh BUILD_DIR OUT_DIR [WORDS]
#
# Needs: Xvfb, xdotool, ImageMagick's import.
set -eu
build=$(cd "${1:?build folder}" && pwd)
out=$(mkdir -p "${2:?output folder}" && cd "$2" && pwd)
words=${3:-138}
work=$(mktemp -d)
display=:${ORVIX_SHOT_DISPLAY:-92}
xvfb_pid=
app=

stop() {
    [ -n "$app" ] && kill "$app" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap stop EXIT

"$build/bin/make_demo_card" "$work/card" --device-type 1 --force >/dev/null
export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"

Xvfb "$display" -screen 0 900x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
sleep 1
export DISPLAY="$display"

# $1 language, $2 picture
shoot() {
    home="$work/home-$1"
    mkdir -p "$home/Config" "$home/backup"
    printf '[Setting]\nLanguage=%s\nDevType=1\nSoftware=Orvix Call Manager\nDevice=Orvix Call Recorder\nDevice2=Tandro Call Recorder\nBackupPath=%s/backup/\n' \
        "$1" "$home" >"$home/Config/VeskSet.ini"
    ORVIX_HOME="$home" ORVIX_CARD_DIRS="$work/card" "$build/bin/orvix" >/dev/null 2>&1 &
    app=$!
    window=$(xdotool search --sync --onlyvisible --pid "$app" --class orvix | head -n 1)
    xdotool windowmove "$window" 0 0 windowsize "$window" 900 600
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
    kill "$app"
    wait "$app" 2>/dev/null || true
    app=
}

shoot English filter-900x600-en.png
shoot Arabic filter-900x600-ar.png
