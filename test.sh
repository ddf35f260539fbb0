#!/usr/bin/env bash
# Installs what is missing, then runs every check in timed stages:
#   build      builds everything (and the benchmarks, which must keep compiling) and runs every test
#   style      clang-format on every source; no two sources of one compile batch define the same
#              file-local name; clang-tidy on the program's sources (src, bench,
#              fuzz) changed since the last landed commit (the branch's changes, or on main the
#              last commit's)
#   package    the Debian package, built from the build folder and checked (contents, dependencies,
#              lintian)
#   asan       the core, the command-line tool and the GUI with AddressSanitizer and
#              UndefinedBehaviorSanitizer; every test again (the GUI ones offscreen)
#   tsan       the same with ThreadSanitizer: every test again, above all those with threads (the
#              loader, the store bridge, file facts, the query, the player, the backup run)
# Sanitizer reports fail the run; tests/sanitizers/ holds the few suppressed ones, each with its
# reason. Two jobs: these machines have two cores.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh

# Cache hits across checkouts of the same tree: paths below the checkout are compared relative to
# it, and the folder a build runs in is left out of the comparison (debug info keeps the folder of
# the build that filled the cache).
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
jobs=2
sanitizers="$PWD/tests/sanitizers"
timings=()

stage() {
    local name=$1
    shift
    local start=$SECONDS
    echo "== $name"
    "$@"
    timings+=("$(printf '%-6s %4d s' "$name" $((SECONDS - start)))")
}

build_and_test() {
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVIX_WERROR=ON
    cmake --build build -j "$jobs"
    cmake --build build -j "$jobs" --target bench  # run them by hand
    ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300
}

# Sources changed since the last landed commit, for clang-tidy: what this branch adds to main, or
# on main itself what its last commit brought.
changed_sources() {
    local base
    base=$(git merge-base HEAD main 2>/dev/null || true)
    if [ -z "$base" ] || [ "$base" = "$(git rev-parse HEAD)" ]; then
        base=$(git rev-parse HEAD~1 2>/dev/null || true)
    fi
    [ -n "$base" ] || return 0
    local file
    for file in $(git diff --name-only --diff-filter=d "$base" -- src bench fuzz); do
        if [[ $file == *.cpp ]] && grep -q "\"file\": \"$PWD/$file\"" build-tidy/compile_commands.json; then
            echo "$file"
        fi
    done
}

style() {
    git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror
    scripts/check-unity-names.py build
    # clang-tidy reads each source on its own, not the batches the build compiles.
    scripts/expand-unity-commands.py build build-tidy
    local files
    files=$(changed_sources)
    if [ -n "$files" ]; then
        echo "clang-tidy: $(echo "$files" | wc -l) changed files"
        echo "$files" | xargs -P "$jobs" -n 1 clang-tidy -p build-tidy --quiet --warnings-as-errors='*' \
            2> >(grep -v -e 'warnings generated' -e 'Suppressed' -e 'header-filter' >&2)
    fi
}

package() {
    local deb
    deb=$(scripts/make-deb.sh build | tail -n 1)
    tests/install/check_deb.sh "$deb"
}

asan() {
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVIX_SANITIZE=ON \
        -DORVIX_WERROR=ON -DORVIX_BUILD_BENCH=OFF
    cmake --build build-asan -j "$jobs"
    ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1 \
        LSAN_OPTIONS="suppressions=$sanitizers/lsan.supp:print_suppressions=0" \
        UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 900
}

tsan() {
    cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVIX_TSAN=ON \
        -DORVIX_WERROR=ON -DORVIX_BUILD_BENCH=OFF
    cmake --build build-tsan -j "$jobs"
    TSAN_OPTIONS="suppressions=$sanitizers/tsan.supp:second_deadlock_stack=1:halt_on_error=1:die_after_fork=0" \
        ctest --test-dir build-tsan --output-on-failure -j "$jobs" --timeout 900
}

total=$SECONDS
stage build build_and_test
stage style style
stage package package
stage asan asan
stage tsan tsan
printf '%s\n' "${timings[@]}" "$(printf '%-6s %4d s' total $((SECONDS - total)))"
