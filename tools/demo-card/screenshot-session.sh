# Sourced by the take-*-screenshots.sh scripts: runs the program under Xvfb at 900x600 on a demo
# card, optionally with a private PulseAudio null sink (the player plays only with an output
# device), and cleans everything up on exit.
#
#   . "$(dirname "$0")/screenshot-session.sh"
#   shot_session BUILD_DIR OUT_DIR [audio]   # sets $build, $out, $work; starts Xvfb (and sound)
#   shot_card NAME DEVICE_TYPE               # a demo card in $work/NAME
#   shot_start LANGUAGE DEVICE_TYPE CARD     # the program on CARD, its window at 0,0, as $app
#   shot_stop                                # ends the program started last
#
# Needs: Xvfb, xdotool, ImageMagick's import; pulseaudio with "audio".

shot_xvfb_pid=
shot_pulse_started=
app=

shot_cleanup() {
    [ -n "$app" ] && kill "$app" 2>/dev/null || true
    [ -n "$shot_xvfb_pid" ] && kill "$shot_xvfb_pid" 2>/dev/null || true
    if [ -n "$shot_pulse_started" ]; then
        pulseaudio --kill 2>/dev/null || true
    fi
    rm -rf "$work"
}

shot_session() {
    build=$(cd "${1:?build folder}" && pwd)
    out=$(mkdir -p "${2:?output folder}" && cd "$2" && pwd)
    work=$(mktemp -d)
    trap shot_cleanup EXIT
    export XDG_RUNTIME_DIR="$work/run"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    if [ "${3:-}" = audio ]; then
        pulseaudio -n --daemonize=yes --exit-idle-time=-1 --disallow-exit \
            -L module-native-protocol-unix \
            -L "module-null-sink sink_name=shot rate=8000 channels=1 format=s16le" >/dev/null 2>&1
        shot_pulse_started=1
    fi
    display=:${ORVIX_SHOT_DISPLAY:-92}
    Xvfb "$display" -screen 0 900x600x24 -nolisten tcp >/dev/null 2>&1 &
    shot_xvfb_pid=$!
    sleep 1
    export DISPLAY="$display"
}

shot_card() {
    "$build/bin/make_demo_card" "$work/$1" --device-type "$2" --force >/dev/null
}

shot_start() {
    home="$work/home-$1-$2"
    mkdir -p "$home/Config" "$home/backup"
    printf '[Setting]\nLanguage=%s\nDevType=%s\nSoftware=Orvix Call Manager\nDevice=Orvix Call Recorder\nDevice2=Tandro Call Recorder\nBackupPath=%s/backup/\n' \
        "$1" "$2" "$home" >"$home/Config/VeskSet.ini"
    ORVIX_HOME="$home" ORVIX_CARD_DIRS="$work/$3" "$build/bin/orvix" >/dev/null 2>&1 &
    app=$!
    window=$(xdotool search --sync --onlyvisible --pid "$app" --class orvix | head -n 1)
    xdotool windowmove "$window" 0 0 windowsize "$window" 900 600
}

shot_stop() {
    kill "$app"
    wait "$app" 2>/dev/null || true
    app=
}
