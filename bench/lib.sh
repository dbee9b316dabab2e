# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# What the callgrind scripts of this folder share. Sourced, never run:
#
#   . "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
#
#   bench_work_dir KEEP   sets work to KEEP (made if missing), or, when KEEP
#                         is empty, to a temporary folder removed on exit
#   ratio A B             A / B to three decimals; "-" when B is 0
#   bench_usage SCRIPT    prints SCRIPT's header comment (its --help)
#   callgrind_total OUT   the total instruction count of callgrind's file OUT;
#                         fails, naming OUT, when it holds none

bench_work_dir() {
    if [[ -n $1 ]]; then
        work=$1
        mkdir -p "$work"
    else
        work=$(mktemp -d)
        trap 'rm -rf "$work"' EXIT
    fi
}

callgrind_total() {
    local figure
    figure=$(awk '/^(summary|totals):/ { print $2; exit }' "$1")
    [[ $figure =~ ^[0-9]+$ ]] || { echo "${0##*/}: no instruction count in $1" >&2; return 1; }
    echo "$figure"
}

# a / b to four decimals, so that a ratio just over its target does not
# print as the target itself.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.4f", a / b; else print "-" }'; }

# The comment block after the shebang, without the licence line.
bench_usage() {
    awk 'NR == 1 { next }
         /^#/ { if ($0 ~ /^# SPDX-License-Identifier:/) next; sub(/^# ?/, ""); print; next }
         { exit }' "$1"
}
