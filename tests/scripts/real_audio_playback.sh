#!/usr/bin/env bash
# Plays a recording through a real PulseAudio server (a private one with an 8 kHz null sink) and
# checks that its monitor hears exactly the decoded samples. Skipped (77) without pulseaudio.
set -u
tests="$1"
command -v pulseaudio >/dev/null && command -v parec >/dev/null || { echo "no pulseaudio"; exit 77; }

work=$(mktemp -d)
chmod 700 "$work"
export XDG_RUNTIME_DIR="$work" HOME="$work"
parec_pid=""
cleanup() {
    [ -n "$parec_pid" ] && kill "$parec_pid" 2>/dev/null
    pulse_pid=$(cat "$work/pulse/pid" 2>/dev/null)
    [ -n "$pulse_pid" ] && kill "$pulse_pid" 2>/dev/null
    sleep 0.2
    rm -rf "$work"
}
trap cleanup EXIT

pulseaudio -n --daemonize=yes --exit-idle-time=-1 --disallow-exit \
    -L module-native-protocol-unix \
    -L "module-null-sink sink_name=cap rate=8000 channels=1 format=s16le norewinds=1" \
    --log-target=file:"$work/pulse.log" || { echo "pulseaudio did not start"; exit 1; }
for _ in $(seq 50); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.1
done
pactl set-default-sink cap || { cat "$work/pulse.log"; exit 1; }

parec -d cap.monitor --format=s16le --rate=8000 --channels=1 --raw >"$work/captured.raw" &
parec_pid=$!
sleep 0.5
ORVIX_PULSE_CAPTURE="$work/captured.raw" QT_QPA_PLATFORM=offscreen \
    "$tests" --gtest_filter='PlayerOnScreen.PlaysThroughTheSystemOutput'
