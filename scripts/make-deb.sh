#!/usr/bin/env bash
# Builds the Debian package of the program: scripts/make-deb.sh [BUILD_FOLDER]
# The package lands in BUILD_FOLDER/package/orvix_<version>_<arch>.deb, with its run-time
# dependencies computed by dpkg-shlibdeps; install it with apt-get install ./orvix_*.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ -f "$build/CMakeCache.txt" ] ||
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=(orvix orvix-cli VeskDevice orvix_packaging_docs)
if grep -q '^orvix_webpage' <(cmake --build "$build" --target help 2>/dev/null | sed 's/: .*//'); then
    targets+=(orvix_webpage)
fi
cmake --build "$build" -j 2 --target "${targets[@]}"
rm -f "$build"/package/orvix_*.deb
(cd "$build" && cpack -G DEB -B "$PWD/package" >/dev/null)
ls "$build"/package/orvix_*.deb
