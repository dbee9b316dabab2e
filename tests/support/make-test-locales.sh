#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds locales for the tests into a private folder, for use through LOCPATH.
#
#   make-test-locales.sh DIR NAME...     NAME: language_TERRITORY.CHARMAP or C.CHARMAP
#
# Each NAME is compiled with localedef from the sources of Debian's locales
# package (/usr/share/i18n) into DIR/NAME; the machine's own locales and its
# configuration are never touched. A locale that exists already is kept.
# localedef exits 1 on mere warnings, so a locale counts as made when its
# LC_CTYPE was written. Each one is built in a folder of its own and renamed
# into place, so runs that overlap never see a half-written locale.
#
# Names that could not be made are listed on stderr; the exit status is 0
# all the same, since a test skips the locales it does not find.
set -u

[ $# -ge 1 ] || { echo "usage: ${0##*/} DIR NAME..." >&2; exit 2; }
dir=$1
shift
mkdir -p "$dir" || exit 1

if ! command -v localedef >/dev/null 2>&1; then
    echo "${0##*/}: localedef not found (Debian: libc-bin and locales); not made: $*" >&2
    exit 0
fi

for name in "$@"; do
    [ -f "$dir/$name/LC_CTYPE" ] && continue
    source=${name%%.*}
    charmap=${name#*.}
    work=$dir/.making.$name.$$
    rm -rf "$work"
    localedef --no-archive -i "$source" -f "$charmap" "$work" >"$work.log" 2>&1
    if [ -f "$work/LC_CTYPE" ]; then
        # Another run may have put the same locale in place meanwhile.
        mv -T "$work" "$dir/$name" 2>/dev/null || rm -rf "$work"
        rm -f "$work.log"
    else
        echo "${0##*/}: could not make $name:" >&2
        sed 's/^/    /' "$work.log" >&2
        rm -rf "$work" "$work.log"
    fi
done
exit 0
