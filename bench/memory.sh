#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Peak resident memory of LoadTypeList on the large document (through the
# shipped file-reading helper) next to TinyXML's own parse of the same file
# (the file read into one buffer, then parsed), and the catalogue's heap
# bytes per sub-type after the load.
#
#   bench/memory.sh [build-dir] [--size small|medium|large]
set -euo pipefail
# shellcheck source=bench/lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build/bench"
size=large
while (( $# )); do
    case $1 in
        -h | --help) bench_usage "$0"; exit 0 ;;
        --size) size=$2; shift 2 ;;
        -*) echo "memory.sh: unknown option $1" >&2; exit 2 ;;
        *) build=$1; shift ;;
    esac
done

probe="$build/bin/channeltype_bench_probe_file"
gen="$build/bin/channeltype_bench_gen"
[[ -x /usr/bin/time ]] || { echo "memory.sh: GNU time is not installed (apt-get install -y time)" >&2; exit 1; }
[[ -x $probe && -x $gen ]] || { echo "memory.sh: build the bench preset first (bench/run.sh)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Maximum resident set size in kB, from /usr/bin/time -v.
peak() {
    local log=$1
    awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }' "$log"
}

echo "Peak resident memory (/usr/bin/time -v), $size documents"
for shape in classified flat; do
    doc="$work/$size-$shape.xml"
    stats=$("$gen" "$size" "$shape" "$doc")
    /usr/bin/time -v "$probe" parse "$doc" >"$work/parse.out" 2>"$work/parse.time"
    /usr/bin/time -v "$probe" load "$doc" >"$work/load.out" 2>"$work/load.time"
    parse_kb=$(peak "$work/parse.time")
    load_kb=$(peak "$work/load.time")
    per_sub=$(sed -n 's/.*bytes_per_sub_type=\([0-9.]*\).*/\1/p' "$work/load.out")
    dom=$(sed -n 's/.*dom_bytes=\([0-9]*\).*/\1/p' "$work/parse.out")
    echo
    echo "$size $shape: $stats"
    printf '  %-40s %10s kB\n' "TinyXML: read the file, Parse" "$parse_kb"
    printf '  %-40s %10s kB  %s x TinyXML (target <= 1.15 x)\n' "LoadTypeList (file helper)" "$load_kb" \
        "$(awk -v a="$load_kb" -v b="$parse_kb" 'BEGIN { printf "%.3f", a / b }')"
    printf '  %-40s %10s bytes\n' "TinyXML's document tree (heap)" "$dom"
    printf '  %-40s %10s bytes per sub-type\n' "catalogue after the load (heap)" "$per_sub"
done
