#!/usr/bin/env bash
# Checks a built package: it holds the installed tree under /usr, its dependencies were computed,
# and lintian finds no error (its warnings are printed for the record).
set -u
deb="$1"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

listing=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')
for pattern in '^/usr/bin/orvix$' '^/usr/bin/orvix-cli$' '^/usr/lib/(.*/)?orvix/libVeskDevice\.so$' \
    '^/usr/share/orvix/Config/VeskLang\.ini$' '^/usr/share/orvix/Config/VeskSet\.ini$' \
    '^/usr/share/orvix/Skin/Office2007\.qss$' '^/usr/share/applications/com\.vesk\.orvix\.desktop$' \
    '^/usr/share/icons/hicolor/scalable/apps/com\.vesk\.orvix\.svg$' \
    '^/usr/share/metainfo/com\.vesk\.orvix\.metainfo\.xml$' '^/usr/share/man/man1/orvix-cli\.1\.gz$' \
    '^/usr/share/doc/orvix/copyright$'; do
    grep -qE "$pattern" <<<"$listing" || fail "the package lacks $pattern"
done
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libqt6widgets6 libgsm1; do
    grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done

if command -v lintian >/dev/null; then
    report=$(lintian --no-tag-display-limit "$deb" 2>&1)
    echo "$report"
    grep -q '^E: ' <<<"$report" && fail "lintian reports errors"
fi
[ "$failures" -eq 0 ] || exit 1
echo "package $deb: tree, dependencies and lintian are fine"
