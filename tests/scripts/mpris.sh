#!/usr/bin/env bash
# The player on the session bus, driven as a desktop's media controls drive it: dbus-send starts
# the first record, reads its title, length and id, goes to the next record, pauses, resumes,
# stops and sets the rate, all under a private session bus.
#   mpris.sh ORVIX MAKE_DEMO_CARD
set -u
[ -n "${ORVIX_MPRIS_TRACE:-}" ] && set -x
orvix="$1"
make_card="$2"
if ! command -v dbus-run-session >/dev/null || ! command -v dbus-send >/dev/null; then
    echo "dbus-run-session or dbus-send missing"
    exit 77
fi
if [ -z "${ORVIX_MPRIS_ON_BUS:-}" ]; then
    ORVIX_MPRIS_ON_BUS=1 exec dbus-run-session -- "$0" "$@"
fi

work=$(mktemp -d)
app=
cleanup() {
    if [ -n "$app" ]; then
        kill "$app" 2>/dev/null
        wait "$app" 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR="$work" ORVIX_HOME="$work" QT_QPA_PLATFORM=offscreen ORVIX_AUDIO=null
"$make_card" "$work/card" --device-type 1 --force >/dev/null || { echo "no demo card"; exit 1; }
mkdir -p "$work/Config" "$work/backup"
printf '[Setting]\nLanguage=English\nDevType=1\nBackupPath=%s/backup/\n' "$work" \
    >"$work/Config/VeskSet.ini"
ORVIX_CARD_DIRS="$work/card" "$orvix" >"$work/orvix.log" 2>&1 &
app=$!

dest=org.mpris.MediaPlayer2.orvix
call() {
    dbus-send --session --print-reply --reply-timeout=5000 --dest=$dest /org/mpris/MediaPlayer2 "$@"
}
player() { call "org.mpris.MediaPlayer2.Player.$1"; }
get() { call org.freedesktop.DBus.Properties.Get string:org.mpris.MediaPlayer2.Player "string:$1"; }
# A property's value without the reply's header, whose serial differs call by call.
meta() { get Metadata | tail -n +2; }
status() { get PlaybackStatus | sed -n 's/.*variant *string "\(.*\)"/\1/p'; }
fail() {
    echo "FAIL: $*"
    cat "$work/orvix.log"
    exit 1
}
# $1 wanted status; waits up to ten seconds.
wait_status() {
    for _ in $(seq 100); do
        [ "$(status)" = "$1" ] && return 0
        sleep 0.1
    done
    fail "status $(status), wanted $1"
}

for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
        org.freedesktop.DBus.NameHasOwner "string:$dest" 2>/dev/null | grep -q "boolean true" && break
    sleep 0.1
done
call org.freedesktop.DBus.Properties.Get string:org.mpris.MediaPlayer2 string:Identity |
    grep -q "Orvix" || fail "not on the bus as $dest"

# Play with nothing loaded starts the shown list; it is sent again until the call log is read
# and the record plays (Play leaves a playing record alone).
for _ in $(seq 60); do
    [ "$(status)" = Playing ] && break
    player Play >/dev/null
    sleep 0.5
done
wait_status Playing
first=$(meta)
echo "$first" | grep -A1 '"xesam:title"' | grep -Eq 'string ".*[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8}"' ||
    fail "no title with the record's time: $first"
echo "$first" | grep -A1 '"mpris:length"' | grep -Eq 'int64 [1-9][0-9]{6,}' ||
    fail "no length: $first"
echo "$first" | grep -A1 '"mpris:trackid"' | grep -q 'object path "/org/orvix/record/' ||
    fail "no track id: $first"

player Next >/dev/null
for _ in $(seq 100); do
    second=$(meta)
    [ "$second" != "$first" ] && echo "$second" | grep -q "xesam:title" && break
    sleep 0.1
done
[ "$second" != "$first" ] || fail "Next kept the record"
# The next call may have no recording to play; Previous goes back to the one that has.
player Previous >/dev/null
wait_status Playing
[ "$(meta)" = "$first" ] || fail "Previous did not come back: $(meta)"

player PlayPause >/dev/null
wait_status Paused
player PlayPause >/dev/null
wait_status Playing
player Stop >/dev/null
wait_status Stopped

call org.freedesktop.DBus.Properties.Set string:org.mpris.MediaPlayer2.Player string:Rate \
    variant:double:2 >/dev/null || fail "Rate not set"
get Rate | grep -q "double 2" || fail "rate $(get Rate)"
grep -q '^PlaybackSpeed=2' "$work/Config/VeskSet.ini" || fail "speed not kept in the settings"
echo "media controls drove the player"
