#!/bin/sh
# Screenshots of the statistics page at 900x600 on the device type 0 demo card, in English and
# Arabic.
#
#   tools/demo-card/take-stats-screenshots.sh BUILD_DIR OUT_DIR
#
# Needs: Xvfb, xdotool, ImageMagick's import.
set -eu
build=$(cd "${1:?build folder}" && pwd)
out=$(mkdir -p "${2:?output folder}" && cd "$2" && pwd)
work=$(mktemp -d)
display=:${ORVIX_SHOT_DISPLAY:-92}
xvfb_pid=

stop() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap stop EXIT

"$build/bin/make_demo_card" "$work/card" --device-type 0 --force >/dev/null

export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
Xvfb "$display" -screen 0 900x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
sleep 1
export DISPLAY="$display"

# $1 language, $2 x of the tree's statistics node (its row is at y 306), $3 picture
shoot() {
    home="$work/home-$1"
    mkdir -p "$home/Config" "$home/backup"
    printf '[Setting]\nLanguage=%s\nDevType=0\nSoftware=Orvix Call Manager\nDevice=Orvix Call Recorder\nDevice2=Tandro Call Recorder\nBackupPath=%s/backup/\n' \
        "$1" "$home" >"$home/Config/VeskSet.ini"
    ORVIX_HOME="$home" ORVIX_CARD_DIRS="$work/card" "$build/bin/orvix" >/dev/null 2>&1 &
    app=$!
    window=$(xdotool search --sync --onlyvisible --pid "$app" --class orvix | head -n 1)
    xdotool windowmove "$window" 0 0 windowsize "$window" 900 600
    sleep 4  # the card's call log loads; a click meanwhile goes nowhere
    xdotool mousemove "$2" 306 click 1
    sleep 2
    import -window root "$out/$3"
    kill "$app"
    wait "$app" 2>/dev/null || true
}

shoot English 100 stats-900x600-en.png
shoot Arabic 830 stats-900x600-ar.png
