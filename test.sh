#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test; then builds the core and its
# tests with AddressSanitizer + UndefinedBehaviorSanitizer and runs them again.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh

jobs=$(nproc)
export CCACHE_BASEDIR="$PWD"  # cache hits across checkouts of the same tree
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVIX_WERROR=ON
cmake --build build -j "$jobs"
cmake --build build -j "$jobs" --target bench  # benchmarks must keep compiling; run them by hand
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVIX_CORE_ONLY=ON \
    -DORVIX_SANITIZE=ON -DORVIX_WERROR=ON
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 600
