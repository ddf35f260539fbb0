#!/usr/bin/env bash
# A second start of the program ends at once while the first keeps running.
set -u
orvix="$1"
work=$(mktemp -d)
trap 'kill "$first" 2>/dev/null; wait "$first" 2>/dev/null; rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work" ORVIX_HOME="$work" QT_QPA_PLATFORM=offscreen ORVIX_AUDIO=null
mkdir -p "$work/Config"
"$orvix" & first=$!
for _ in $(seq 50); do
    [ -e "$work/Palvero Mutex.lock" ] && break
    sleep 0.1
done
[ -e "$work/Palvero Mutex.lock" ] || { echo "first instance made no lock"; exit 1; }
start=$(date +%s%N)
timeout 10 "$orvix"; rc=$?
elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
[ "$rc" -eq 0 ] || { echo "second instance exited with $rc"; exit 1; }
kill -0 "$first" || { echo "first instance died"; exit 1; }
echo "second instance ended after ${elapsed} ms; first still running"
