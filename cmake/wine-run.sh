#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a Windows program under Wine for CTest and test discovery.
#
#   wine-run.sh PREFIX_DIR PROGRAM.exe [ARGS...]
#   wine-run.sh PREFIX_DIR --init        create the prefix and return
#   WINE_RUN_DIRECT=1 wine-run.sh ...     run without capturing the streams
#
# PREFIX_DIR is a private WINEPREFIX (kept in the build tree), created on
# first use. Console programs only: no display is used and Wine's own
# diagnostics are silenced, so a test's output is the program's own.
# $WINE overrides the Wine loader.
set -euo pipefail

[ $# -ge 2 ] || { echo "usage: ${0##*/} PREFIX_DIR PROGRAM [ARGS...]" >&2; exit 2; }
prefix=$1
shift
case $prefix in /*) ;; *) prefix=$PWD/$prefix ;; esac

export WINEPREFIX=$prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export DISPLAY=
# Wine converts the command line, the environment and file names between
# Unix and Windows with the locale's character set: UTF-8, whatever the
# caller's locale, so that no name outside ASCII is lost on the way.
export LC_ALL=C.UTF-8

if [ -z "${WINE:-}" ]; then
    for w in wine wine64 /usr/lib/wine/wine64; do
        if command -v "$w" >/dev/null 2>&1; then WINE=$w; break; fi
    done
fi
[ -n "${WINE:-}" ] || { echo "${0##*/}: wine is not installed" >&2; exit 127; }

wineserver=wineserver
command -v wineserver >/dev/null 2>&1 || wineserver=/usr/lib/wine/wineserver

# Parallel tests may start together: one of them creates the prefix while the
# others wait on the lock.
if [ ! -f "$prefix/.ready" ]; then
    mkdir -p "$(dirname "$prefix")"
    exec 9>"$prefix.lock"
    flock 9
    if [ ! -f "$prefix/.ready" ]; then
        rm -rf "$prefix"
        mkdir -p "$prefix"
        "$WINE" wineboot -i >/dev/null 2>&1 || true
        "$wineserver" -w || true
        [ -d "$prefix/drive_c" ] || { echo "${0##*/}: could not create $prefix" >&2; exit 1; }
        touch "$prefix/.ready"
    fi
    flock -u 9
    exec 9>&-
fi

[ "$1" = "--init" ] && exit 0

# WINE_RUN_DIRECT=1: the program keeps the streams it is given, so that a
# terminal gives it Wine's console; no retry.
if [ -n "${WINE_RUN_DIRECT:-}" ]; then
    exec "$WINE" "$@"
fi

# Wine itself now and then fails a run that the program did not fail: its
# process teardown trips an assertion of the Linux dynamic loader
# ("Inconsistency detected by ld.so: dl-fini.c"), or, on a busy machine, the
# connection to the wineserver drops ("wine client error: ... recvmsg:
# Connection reset by peer"), or the program never starts and the run ends
# with nothing on either stream (Wine's own messages are silenced). Only a
# run that failed with one of those messages, or failed without a byte of
# output, is tried once more: our programs say something whenever they
# fail (a test program prints its banner first). Every other result stands.
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
for attempt in 1 2; do
    rc=0
    "$WINE" "$@" >"$out" 2>"$err" || rc=$?
    if [ "$rc" -ne 0 ] && [ "$attempt" -eq 1 ]; then
        if grep -qE 'Inconsistency detected by ld\.so|wine client error:.*(recvmsg|Connection reset)' "$err" "$out"; then
            echo "${0##*/}: Wine failed the run itself; running again" >&2
            continue
        fi
        if [ ! -s "$out" ] && [ ! -s "$err" ]; then
            echo "${0##*/}: the run failed (status $rc) without any output; running again" >&2
            continue
        fi
    fi
    break
done
cat "$out"
cat "$err" >&2
exit "$rc"
