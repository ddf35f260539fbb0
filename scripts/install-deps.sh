#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need. Checks with dpkg first,
# so a second run installs nothing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git
    qt6-base-dev qt6-multimedia-dev qt6-webengine-dev qt6-svg-dev
    libgsm1-dev libxlsxwriter-dev libicu-dev zlib1g-dev
    libphonenumber-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth x11-apps imagemagick xdg-utils openbox xdotool
    fonts-noto-cjk fonts-dejavu-core
    sox ffmpeg python3 python3-openpyxl pulseaudio pulseaudio-utils mtools
    clang libclang-rt-14-dev clang-format clang-tidy lld
    libcli11-dev nlohmann-json3-dev ccache
    desktop-file-utils appstream lintian dpkg-dev groff-base dbus
    qt6-charts-dev
    libsoundtouch-dev
    librapidcheck-dev
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg -s "$p" >/dev/null 2>&1 || ! dpkg -s "$p" 2>/dev/null | grep -q '^Status: install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
