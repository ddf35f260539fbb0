#!/usr/bin/env bash
# Installs what is missing, builds and starts Orvix Call Manager. Without a display the program
# runs under Xvfb for a few seconds and a screenshot is saved to build/screenshot.png.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=(orvix orvix-cli)
if [ -f tests/tools/make_demo_card.cpp ]; then
    targets+=(make_demo_card)
fi
cmake --build build -j "$(nproc)" --target "${targets[@]}"

# A demo card (a folder listed as a removable card) so a first start shows real calls.
if [ -x build/bin/make_demo_card ] && [ ! -f build/demo-card/CallLog.dat ]; then
    build/bin/make_demo_card build/demo-card --device-type 1 >/dev/null
fi
if [ -f build/demo-card/CallLog.dat ]; then
    export ORVIX_CARD_DIRS="$PWD/build/demo-card${ORVIX_CARD_DIRS:+:$ORVIX_CARD_DIRS}"
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec build/bin/orvix "$@"
fi

echo "No display found: starting the program under Xvfb for a few seconds."
export QTWEBENGINE_DISABLE_SANDBOX=1
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
    openbox >/dev/null 2>&1 &
    sleep 0.5
    build/bin/orvix "$@" &
    pid=$!
    sleep "${ORVIX_SCREENSHOT_DELAY:-6}"
    /usr/bin/import -window root build/screenshot.png
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
' bash "$@"
echo "Screenshot saved to build/screenshot.png"
