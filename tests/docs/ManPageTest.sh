#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks chtypes(1), as the build makes it from the tool's tables, against
# the tool itself: `man -l` renders the page with no warning, and the page
# names every command and option that `chtypes --help` and each
# `chtypes COMMAND --help` list, every environment variable the help
# mentions, every exit status it gives, every report code that
# `chtypes explain` lists, and the tool's version.
#
#   ManPageTest.sh CHTYPES MANPAGE
set -euo pipefail

tool=${1:?chtypes executable}
page=${2:?man page source}
command -v man >/dev/null || { echo "man is missing (scripts/install-deps.sh base)"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# --- Rendering -------------------------------------------------------------

if ! MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l "$page" >"$work/page.txt" 2>"$work/warnings.txt"; then
    fail "man -l $page failed"
fi
if [ -s "$work/warnings.txt" ]; then
    fail "man -l $page warns:"
    cat "$work/warnings.txt"
fi
[ -s "$work/page.txt" ] || { fail "man -l $page rendered nothing"; exit 1; }
# Hyphens and minus signs of the rendering as ASCII, for matching options.
sed -e 's/\xe2\x80\x90/-/g; s/\xe2\x88\x92/-/g' "$work/page.txt" >"$work/page-ascii.txt"
page_text="$work/page-ascii.txt"

# The text of one section (heading at column 0, body indented).
section() {
    awk -v want="$1" '/^[^ ]/ { inside = ($0 == want); next } inside' "$page_text"
}

for heading in NAME SYNOPSIS DESCRIPTION COMMANDS OPTIONS "DATA FILE" "EXIT STATUS" "REPORT CODES" ENVIRONMENT FILES EXAMPLES; do
    grep -qx "$heading" "$page_text" || fail "no section $heading"
done

# --- What the tool's help lists ----------------------------------------------

"$tool" --help >"$work/help.txt"
# Options: the first column of the lines under "Options:", e.g. "-h,--help".
options_of() {
    awk '/^[^ ]/ { inside = ($0 == "Options:"); next }
         inside && $1 ~ /^-/ { n = split($1, names, ","); for (i = 1; i <= n; i++) print names[i] }' "$1"
}
subcommands=$(awk '/^[^ ]/ { inside = ($0 == "Commands:"); next } inside && /^  [a-z]/ { print $1 }' "$work/help.txt")
[ -n "$subcommands" ] || fail "chtypes --help lists no subcommands"

options_of "$work/help.txt" >"$work/options.txt"
for sub in $subcommands; do
    "$tool" "$sub" --help >"$work/help-$sub.txt" || fail "chtypes $sub --help failed"
    options_of "$work/help-$sub.txt" >>"$work/options.txt"
    # Each subcommand has its own entry under COMMANDS.
    section COMMANDS | grep -E "^ {7}$sub( |\$)" >/dev/null || fail "subcommand '$sub' has no entry under COMMANDS"
done
sort -u -o "$work/options.txt" "$work/options.txt"
[ -s "$work/options.txt" ] || fail "the help lists no options"

section OPTIONS >"$work/options-section.txt"
while read -r option; do
    # As a word of its own: --file must not be satisfied by --files.
    grep -qE -- "(^|[^-[:alnum:]])$option([^-[:alnum:]]|\$)" "$work/options-section.txt" \
        || fail "option '$option' is not described under OPTIONS"
done <"$work/options.txt"

for variable in $(grep -ohE '\$[A-Z][A-Z0-9_]+' "$work"/help*.txt | sort -u); do
    section ENVIRONMENT | grep -E "^ {7}${variable#\$}\$" >/dev/null || fail "environment variable ${variable#\$} is not under ENVIRONMENT"
done

# The statuses under "Exit status:", one a line: "  0  success".
statuses=$(awk '/^[^ ]/ { inside = ($0 == "Exit status:"); next } inside && $1 ~ /^[0-9]+$/ { print $1 }' \
    "$work"/help*.txt | sort -u)
[ -n "$statuses" ] || fail "chtypes --help gives no exit statuses"
for status in $statuses; do
    section "EXIT STATUS" | grep -E "^ {7}$status( |\$)" >/dev/null || fail "exit status $status is not under EXIT STATUS"
done

# Every report code, with its name.
"$tool" explain >"$work/codes.txt" || fail "chtypes explain failed"
codes=$(awk '$1 ~ /^CT[0-9]+$/ { print $1 " " $3 }' "$work/codes.txt")
[ -n "$codes" ] || fail "chtypes explain lists no codes"
# (From a file: grep -q that stops reading would fail the pipe under pipefail.)
section "REPORT CODES" >"$work/codes-section.txt"
while read -r code name; do
    grep -qE "^ {7}$code $name " "$work/codes-section.txt" || fail "code $code ($name) is not under REPORT CODES"
done <<<"$codes"

# The page's version is the tool's.
version=$("$tool" --version | awk '{ print $NF }')
grep -qE "^\.TH CHTYPES 1 [^ ]+ \"channeltype $version\"" "$page" || fail "the page's .TH line does not name version $version"

echo "checked $(wc -l <"$work/options.txt") options, $(wc -w <<<"$subcommands") commands and $(wc -l <<<"$codes") codes"
if [ "$failures" -ne 0 ]; then
    echo "$failures failures"
    exit 1
fi
