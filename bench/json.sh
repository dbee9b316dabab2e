#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Instruction counts (callgrind) of the whole `chtypes --json` command, its
# output written to a file, against LoadTypeList of the same document in one
# process (the probe, in-memory helper), on documents of the load shapes;
# with the parts of the command (reading and checking the document, whose
# walk also builds the main types printed; the JSON writing) and the peak
# resident memory of the command (/usr/bin/time -v).
#
#   bench/json.sh [--tool PATH] [--bench DIR] [--megabytes N] [--keep DIR]
#
# --tool   the chtypes to measure (default build/release/bin/chtypes: a
#          release build, `cmake --preset release && cmake --build --preset release`)
# --bench  the bench preset's build tree, for the generator and the probe
#          (default build/bench)
# --megabytes  document size (default 10); few_main_types is its fixed
#          48,000 sub-types whatever the size
set -euo pipefail
# shellcheck source=bench/lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
tool="$root/build/release/bin/chtypes"
build="$root/build/bench"
megabytes=10
keep=
while (( $# )); do
    case $1 in
        -h | --help) bench_usage "$0"; exit 0 ;;
        --tool) tool=$2; shift 2 ;;
        --bench) build=$2; shift 2 ;;
        --megabytes) megabytes=$2; shift 2 ;;
        --keep) keep=$2; shift 2 ;;
        *) echo "json.sh: unknown argument $1" >&2; exit 2 ;;
    esac
done
probe="$build/bin/channeltype_bench_probe"
gen="$build/bin/channeltype_bench_gen"
command -v valgrind >/dev/null || { echo "json.sh: valgrind is not installed" >&2; exit 1; }
[[ -x $probe && -x $gen ]] || { echo "json.sh: build the bench preset first (bench/run.sh)" >&2; exit 1; }
[[ -x $tool ]] || { echo "json.sh: no chtypes at $tool (build the release preset)" >&2; exit 1; }
bench_work_dir "$keep"

total() { callgrind_total "$1"; }
# Inclusive instructions of the first function whose name contains $2.
inclusive() {
    callgrind_annotate --inclusive=yes "$1" 2>/dev/null \
        | awk -v f="$2" 'index($0, f) && !found { gsub(",", "", $1); print $1; found = 1 }' || true
}

echo "Instructions (callgrind Ir), valgrind $(valgrind --version | sed 's/valgrind-//'); $megabytes MB documents"
echo "chtypes --json: the whole command, stdout to a file; LoadTypeList: the probe, in one process"
printf '  %-15s %10s %13s %13s %7s %13s %13s %9s\n' shape bytes "--json" LoadTypeList ratio \
    "read+check" "JSON writing" "peak kB"
for shape in flat_ascii classified_cjk few_main_types long_names heavy; do
    doc="$work/$shape.xml"
    bytes=$("$gen" shape "$shape" "$doc" "$megabytes" | sed 's/bytes=\([0-9]*\).*/\1/')
    valgrind --tool=callgrind --callgrind-out-file="$work/json-$shape.out" \
        "$tool" --json --file "$doc" >"$work/$shape.json" 2>"$work/json-$shape.log" || true
    valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$work/load-$shape.out" \
        "$probe" load "$doc" >"$work/load-$shape.log" 2>&1 || { cat "$work/load-$shape.log" >&2; exit 1; }
    json=$(total "$work/json-$shape.out")
    load=$(total "$work/load-$shape.out")
    check=$(inclusive "$work/json-$shape.out" "chtypes::CheckDocument(")
    writing=$(inclusive "$work/json-$shape.out" "chtypes::WriteCatalogueJson(")
    peak=-
    if [[ -x /usr/bin/time ]]; then
        peak=$(/usr/bin/time -v "$tool" --json --file "$doc" 2>&1 >/dev/null | awk '/Maximum resident/ { print $NF }')
    fi
    printf '  %-15s %10s %13s %13s %7s %13s %13s %9s\n' "$shape" "$bytes" "$json" "$load" \
        "$(ratio "$json" "$load")" "${check:-0}" "$writing" "$peak"
done
echo "  target: --json within 1.3 x LoadTypeList"
