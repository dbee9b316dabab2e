#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Instruction counts (callgrind) of chtypes export, import and diff, each the
# whole command, against LoadTypeList of the same documents (the probe, in
# one process: the commands read their files themselves and do not call it).
#
#   bench/authoring.sh [--sizes "1 10 50"] [--reversal N] [--keep DIR]
#
# Builds channeltype_bench_gen and channeltype_bench_probe (bench preset)
# and chtypes (release preset) when they are missing. Documents are the
# medium shape scaled to each size (channeltype_bench_gen sized); the second
# document of diff is the first with every main type renamed and every 500th
# sub-type id changed.
# Targets: export and import of 10 MB within 2x LoadTypeList, diff within
# 2.5x the two loads; instructions per MB at 50 MB within 10 % of 1 MB.
# Then diff of one main type's N sub-types (--reversal, default 160000)
# against the same list reversed, output included: within 3x the two loads.
set -euo pipefail
# shellcheck source=bench/lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
sizes="1 10 50"
reversal=160000
keep=
while (( $# )); do
    case $1 in
        -h | --help) bench_usage "$0"; exit 0 ;;
        --sizes) sizes=$2; shift 2 ;;
        --reversal) reversal=$2; shift 2 ;;
        --keep) keep=$2; shift 2 ;;
        *) echo "authoring.sh: unknown argument $1" >&2; exit 2 ;;
    esac
done
command -v valgrind >/dev/null || { echo "authoring.sh: valgrind is not installed" >&2; exit 1; }

gen="$root/build/bench/bin/channeltype_bench_gen"
probe="$root/build/bench/bin/channeltype_bench_probe"
tool="$root/build/release/bin/chtypes"
if [[ ! -x $gen || ! -x $probe ]]; then
    (cd "$root" && cmake --preset bench >/dev/null \
        && cmake --build --preset bench --target channeltype_bench_gen channeltype_bench_probe >/dev/null)
fi
if [[ ! -x $tool ]]; then
    (cd "$root" && cmake --preset release >/dev/null && cmake --build --preset release --target chtypes >/dev/null)
fi

bench_work_dir "$keep"

# run OUT ARGS...: the whole command under callgrind; prints its total.
run() {
    local out=$1
    shift
    valgrind --tool=callgrind --callgrind-out-file="$out" "$@" >"$out.stdout" 2>"$out.log" || {
        local rc=$?
        # diff exits 1 when the documents differ.
        [[ $rc -eq 1 && $2 == diff ]] || { cat "$out.log" >&2; return 1; }
    }
    callgrind_total "$out"
}

# Instructions of LoadTypeList of each document given, added up (the
# probe counts the load alone).
loads() {
    local sum=0 doc out
    for doc in "$@"; do
        out="$doc.load.out"
        valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out" "$probe" load "$doc" \
            >"$out.log" 2>&1 || { cat "$out.log" >&2; return 1; }
        sum=$((sum + $(callgrind_total "$out")))
    done
    echo "$sum"
}

per_mb() { awk -v i="$1" -v b="$2" 'BEGIN { printf "%.1f", i / (b / 1048576) / 1e6 }'; }

echo "Instructions (callgrind Ir), valgrind $(valgrind --version | sed 's/valgrind-//'), whole commands"
printf '%-6s %-8s %12s %14s %14s %8s %10s\n' size command bytes command LoadTypeList ratio "M Ir/MB"
for mb in $sizes; do
    a="$work/a-$mb.xml"
    b="$work/b-$mb.xml"
    "$gen" sized "$mb" classified "$a" >/dev/null
    perl -pe 's/(<type [^>]*name=")/$1v2 /; if (/<child id="(\d+)"/ && ++$n % 500 == 0) { s/<child id="(\d+)"/"<child id=\"" . ($1 + 1000000) . "\""/e }' \
        "$a" >"$b"
    bytes=$(stat -c %s "$a")
    "$tool" --file "$a" export --format json -o "$work/a-$mb.json"

    total=$(run "$work/export-$mb.out" "$tool" --file "$a" export -o "$work/export-$mb.xml")
    load=$(loads "$a")
    printf '%-6s %-8s %12s %14s %14s %8s %10s\n' "${mb}MB" export "$bytes" "$total" "$load" "$(ratio "$total" "$load")" \
        "$(per_mb "$total" "$bytes")"

    total=$(run "$work/import-$mb.out" "$tool" import "$work/a-$mb.json" -o "$work/import-$mb.xml")
    cmp -s "$work/import-$mb.xml" "$work/export-$mb.xml" || { echo "authoring.sh: import and export differ" >&2; exit 1; }
    printf '%-6s %-8s %12s %14s %14s %8s %10s\n' "${mb}MB" import "$bytes" "$total" "$load" "$(ratio "$total" "$load")" \
        "$(per_mb "$total" "$bytes")"

    total=$(run "$work/diff-$mb.out" "$tool" diff "$a" "$b")
    load=$(loads "$a" "$b")
    changes=$(wc -l <"$work/diff-$mb.out.stdout")
    printf '%-6s %-8s %12s %14s %14s %8s %10s  (%s changes; the two loads)\n' "${mb}MB" diff "$bytes" "$total" "$load" \
        "$(ratio "$total" "$load")" "$(per_mb "$total" "$bytes")" "$changes"
done

# One main type's sub-types against the same list reversed: every sub-type
# but one moves, so this is the move search and one line per move.
a="$work/reversal-a.xml"
b="$work/reversal-b.xml"
for order in up down; do
    awk -v n="$reversal" -v order="$order" 'BEGIN {
        print "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        print "<ChannelTyps>"
        print "    <type index=\"1\" name=\"Reversed\" defaultItem=\"1\" hasclassify=\"0\">"
        for (i = 1; i <= n; i++) {
            id = order == "up" ? i : n + 1 - i
            printf "        <child id=\"%d\" name=\"Sub-type %d\"/>\n", id, id
        }
        print "    </type>"
        print "</ChannelTyps>"
    }' >"$([[ $order == up ]] && echo "$a" || echo "$b")"
done
total=$(run "$work/diff-reversal.out" "$tool" diff "$a" "$b")
load=$(loads "$a" "$b")
changes=$(wc -l <"$work/diff-reversal.out.stdout")
printf '%-6s %-8s %12s %14s %14s %8s %10s  (%s sub-types reversed, %s changes; the two loads)\n' reversal diff \
    "$(stat -c %s "$a")" "$total" "$load" "$(ratio "$total" "$load")" "$(per_mb "$total" "$(stat -c %s "$a")")" \
    "$reversal" "$changes"
