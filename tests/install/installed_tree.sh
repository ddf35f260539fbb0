#!/usr/bin/env bash
# Installs the build into a fresh prefix and runs the installed programs from there, away from
# the build folder: the tree is complete, nothing points back into the build, the desktop entry
# and the AppStream file validate, the manual pages render without warnings, and the programs
# start with the texts, defaults and libraries of the installed tree.
set -u
build="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; echo "FAIL: cmake --install"; exit 1; }

# Private libraries go below lib/ (lib/<multiarch>/orvix on a /usr prefix).
libdir=$(cd "$prefix" && find . -name libVeskDevice.so -printf '%h\n' | head -n 1)
expected=(
    bin/orvix bin/orvix-cli
    "$libdir/libVeskDevice.so"
    share/orvix/Config/VeskLang.ini share/orvix/Config/VeskSet.ini share/orvix/Skin/Office2007.qss
    share/applications/com.vesk.orvix.desktop
    share/icons/hicolor/scalable/apps/com.vesk.orvix.svg
    share/metainfo/com.vesk.orvix.metainfo.xml
    share/man/man1/orvix-cli.1.gz share/man/man1/orvix.1.gz
    share/doc/orvix/copyright share/doc/orvix/changelog.gz
)
[ -n "$libdir" ] || fail "no libVeskDevice.so installed"
[[ $libdir == ./lib* && $libdir == */orvix ]] || fail "private libraries in $libdir, not lib/…/orvix"
for f in "${expected[@]}"; do
    [ -f "$prefix/$f" ] || fail "missing $f"
done
if [ -f "$build/bin/liborvix_webpage.so" ] && [ ! -f "$prefix/$libdir/liborvix_webpage.so" ]; then
    fail "missing $libdir/liborvix_webpage.so"
fi
# The recorder emulator and the test tools stay in the build tree.
for f in orvix-recorder-emulator orvix-cli-crashpoints make_demo_card; do
    [ -e "$prefix/bin/$f" ] && fail "installed $f"
done
for f in "$prefix/bin/orvix" "$prefix/bin/orvix-cli" "$prefix/$libdir"/*.so; do
    if readelf -d "$f" | grep -qE 'R(UN)?PATH'; then
        fail "$f carries a run path: $(readelf -d "$f" | grep -E 'R(UN)?PATH')"
    fi
done

# Run from an empty folder with a user's environment: no ORVIX_HOME, settings in XDG_CONFIG_HOME.
mkdir -p "$work/cwd" "$work/config" "$work/run"
chmod 700 "$work/run"
run() {
    (cd "$work/cwd" && env -u ORVIX_HOME -u ORVIX_CARD_DIRS -u ORVIX_DEVICE_LIBRARY \
        XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" HOME="$work" \
        QT_QPA_PLATFORM=offscreen ORVIX_AUDIO=null "$@")
}

out=$(run "$prefix/bin/orvix-cli" --help 2>&1)
rc=$?
[ "$rc" -eq 0 ] || fail "orvix-cli --help exited $rc"
grep -q '^Commands:' <<<"$out" || fail "orvix-cli --help printed: $out"
out=$(run "$prefix/bin/orvix-cli" --version 2>&1) || fail "orvix-cli --version: $out"

# The program loads the device library as it starts; the loader's trace shows from where.
out=$(run env LD_DEBUG=files ORVIX_EXIT_AFTER_FIRST_FRAME=1 timeout 60 "$prefix/bin/orvix" 2>&1)
rc=$?
[ "$rc" -eq 0 ] || fail "orvix exited $rc: $(grep -v '^ *[0-9]*:' <<<"$out" | tail -n 20)"
grep -q '^first-frame' <<<"$out" || fail "orvix showed no window"
grep -q "file=$prefix/${libdir#./}/libVeskDevice.so" <<<"$out" ||
    fail "orvix did not load the installed device library"
[ -f "$work/config/Orvix/VeskSet.ini" ] || fail "no per-user settings seeded in XDG_CONFIG_HOME/Orvix"
# The program adds its window's state to the copy; the shipped defaults stay in it.
for line in "$(grep -m 1 '^Software=' "$prefix/share/orvix/Config/VeskSet.ini")" \
    "$(grep -m 1 '^Company=' "$prefix/share/orvix/Config/VeskSet.ini")"; do
    grep -qxF "$line" "$work/config/Orvix/VeskSet.ini" ||
        fail "the per-user settings lack the shipped $line"
done

if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$prefix/share/applications/com.vesk.orvix.desktop" ||
        fail "desktop-file-validate"
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$prefix/share/metainfo/com.vesk.orvix.metainfo.xml" ||
        fail "appstreamcli validate"
fi
for page in orvix orvix-cli; do
    warnings=$(zcat "$prefix/share/man/man1/$page.1.gz" | LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z 2>&1)
    [ -z "$warnings" ] || fail "$page.1: $warnings"
done

[ "$failures" -eq 0 ] || exit 1
echo "installed tree in $prefix is complete; orvix and orvix-cli run from it"
