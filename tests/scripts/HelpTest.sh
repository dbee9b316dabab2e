#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every script of scripts/ and bench/ answers -h and --help with its usage
# and does nothing else. The scripts run from a copy of the two folders, with
# the commands that build, install or fetch replaced by stubs that record
# any call and fail; the test checks each run's exit status and time, that
# it printed a usage naming the script, that no stub was called and that
# nothing was written to the copy, HOME or TMPDIR.
#
#   HelpTest.sh SOURCE_DIR
set -uo pipefail
export LC_ALL=C

source_dir=${1:?source directory}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

tree="$work/tree"
mkdir -p "$tree" "$work/stubs" "$work/home" "$work/tmp"
cp -R "$source_dir/scripts" "$source_dir/bench" "$tree/"
calls="$work/calls.log"
for name in cmake ctest cpack ninja make cc c++ gcc g++ clang clang++ apt-get apt dpkg dpkg-deb \
    dpkg-query sudo git valgrind lintian wine wine64 wineserver doxygen cppcheck clang-tidy clang-format; do
    printf '#!/bin/sh\necho "%s $*" >>"%s"\nexit 1\n' "$name" "$calls" >"$work/stubs/$name"
    chmod +x "$work/stubs/$name"
done
listing() { (cd "$1" && find . | sort); }
before=$(listing "$tree")

failures=0
checked=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The scripts that are run; lib.sh in either folder is only sourced.
scripts=()
for f in "$tree"/scripts/*.sh "$tree"/bench/*.sh; do
    [ "${f##*/}" = lib.sh ] || scripts+=("$f")
done
[ ${#scripts[@]} -ge 10 ] || fail "found only ${#scripts[@]} scripts under $tree"

for script in "${scripts[@]}"; do
    name=${script##*/}
    rel=${script#"$tree"/}
    outputs=()
    for flag in --help -h; do
        out="$work/out"
        : >"$calls"
        started=$(date +%s%N)
        env -i PATH="$work/stubs:/usr/bin:/bin" HOME="$work/home" TMPDIR="$work/tmp" \
            timeout 20 bash "$script" "$flag" >"$out" 2>"$work/err"
        rc=$?
        elapsed_ms=$((($(date +%s%N) - started) / 1000000))
        checked=$((checked + 1))
        [ "$rc" -eq 0 ] || fail "$rel $flag: exit status $rc: $(head -c 300 "$work/err")"
        [ "$elapsed_ms" -lt 5000 ] || fail "$rel $flag: took $elapsed_ms ms"
        [ ! -s "$work/err" ] || fail "$rel $flag: wrote to stderr: $(head -c 300 "$work/err")"
        grep -qF "$name" "$out" || fail "$rel $flag: the usage does not name $name: $(head -c 300 "$out")"
        [ "$(wc -l <"$out")" -ge 2 ] || fail "$rel $flag: the usage is under two lines"
        ! grep -qx 'SPDX-License-Identifier: MIT' "$out" || fail "$rel $flag: the usage holds the licence line"
        [ ! -s "$calls" ] || fail "$rel $flag: ran $(tr '\n' ';' <"$calls")"
        outputs+=("$(cat "$out")")
    done
    [ "${outputs[0]}" = "${outputs[1]}" ] || fail "$rel: -h and --help print different texts"
done

[ "$(listing "$tree")" = "$before" ] || fail "files appeared or went: $(diff <(echo "$before") <(listing "$tree") | head -20)"
written=$(find "$work/home" "$work/tmp" -mindepth 1)
[ -z "$written" ] || fail "written to HOME or TMPDIR: $written"

if [ "$failures" -ne 0 ]; then
    echo "$failures of $checked runs failed"
    exit 1
fi
echo "PASS: ${#scripts[@]} scripts, $checked runs: usage printed, exit 0, nothing run or written"
