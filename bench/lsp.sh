#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The language server against chtypes check (callgrind instruction counts),
# and the heap it holds between checks.
#
#   bench/lsp.sh [build-dir] [--keep dir]
#
# Instructions: one session in-process (channeltype_bench_lsp) that opens a
# generated 1 MB document and sends five full-text changes, each checked,
# counted inside chtypes::lsp::Serve alone, against six whole `chtypes check
# FILE` commands of the same file (process start to exit). Target: at most
# 1.5 times.
# Memory: the same session on a 50 MB document with two changes; the heap
# the server holds between checks (glibc mallinfo2, at each message handed
# over) against the text. Target: at most 3 times.
set -euo pipefail
# shellcheck source=bench/lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build/bench"
keep=
while (( $# )); do
    case $1 in
        -h | --help) bench_usage "$0"; exit 0 ;;
        --keep) keep=$2; shift 2 ;;
        -*) echo "lsp.sh: unknown option $1" >&2; exit 2 ;;
        *) build=$1; shift ;;
    esac
done
gen="$build/bin/channeltype_bench_gen"
session="$build/bin/channeltype_bench_lsp"
chtypes="$build/bin/chtypes"
for tool in "$gen" "$session" "$chtypes"; do
    [[ -x $tool ]] || { echo "lsp.sh: $tool is not built (cmake --build --preset bench)" >&2; exit 1; }
done
command -v valgrind >/dev/null || { echo "lsp.sh: valgrind is not installed (apt-get install -y valgrind)" >&2; exit 1; }
bench_work_dir "$keep"

"$gen" sized 1 classified "$work/doc1.xml"
valgrind --tool=callgrind --callgrind-out-file="$work/lsp.out" --toggle-collect='chtypes::lsp::Serve*' \
    "$session" "$work/doc1.xml" 5 >"$work/lsp.txt" 2>"$work/lsp.log" || { cat "$work/lsp.log" >&2; exit 1; }
server=$(callgrind_total "$work/lsp.out")
valgrind --tool=callgrind --callgrind-out-file="$work/check.out" "$chtypes" check "$work/doc1.xml" \
    >"$work/check.txt" 2>"$work/check.log" || [[ $? == 1 ]] || { cat "$work/check.log" >&2; exit 1; }
check=$(callgrind_total "$work/check.out")
six=$((check * 6))
echo "Instructions (callgrind Ir), valgrind $(valgrind --version | sed 's/valgrind-//')"
echo "  1 MB document ($(stat -c %s "$work/doc1.xml") bytes): $(head -n 1 "$work/lsp.txt")"
echo "  server, open + 5 changes: $server"
echo "  chtypes check x 6:        $six ($check each)"
echo "  ratio:                    $(ratio "$server" "$six") (target <= 1.5)"

"$gen" sized 50 classified "$work/doc50.xml"
echo
echo "Heap between checks, 50 MB document, open + 2 changes"
"$session" "$work/doc50.xml" 2 | sed 's/^/  /'
