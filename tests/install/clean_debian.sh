#!/usr/bin/env bash
# Installs a built package into a fresh minimal Debian 12 tree and starts the installed programs
# there: tests/install/clean_debian.sh PACKAGE.deb [ROOT]. Needs root, debootstrap and the
# network; too slow for every test run, so run by hand before a release.
set -euo pipefail
deb=$(realpath "$1")
root=${2:-$(mktemp -d /var/tmp/orvix-debian.XXXXXX)}
[ -x "$root/bin/sh" ] || debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian
mountpoint -q "$root/proc" || mount -t proc proc "$root/proc"
trap 'umount "$root/proc"' EXIT
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/"
chroot "$root" apt-get update -qq
chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "/tmp/$(basename "$deb")"
chroot "$root" sh -ec '
    orvix-cli --version
    export HOME=/root XDG_RUNTIME_DIR=/tmp/orvix-runtime
    mkdir -p -m 700 "$XDG_RUNTIME_DIR"
    QT_QPA_PLATFORM=offscreen ORVIX_EXIT_AFTER_FIRST_FRAME=1 timeout 60 orvix
    test -f "$HOME/.config/Orvix/VeskSet.ini"
'
echo "installed and started in $root"
