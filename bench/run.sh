#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the benchmark suite with the bench preset and runs it; the figures
# against targets are printed at the end. Arguments go to channeltype_bench
# (for example --benchmark_filter=LoadTypeList). With --all as the first
# argument, the instruction counts (callgrind.sh) and the memory figures
# (memory.sh) follow.
#
#   bench/run.sh [--all] [channeltype_bench arguments...]
set -euo pipefail
# shellcheck source=bench/lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
for arg in "$@"; do
    case $arg in
        -h | --help) bench_usage "$0"; exit 0 ;;
    esac
done
cd "$root"

all=0
if [[ ${1:-} == --all ]]; then
    all=1
    shift
fi

cmake --preset bench >/dev/null
cmake --build --preset bench
build="$root/build/bench"

"$build/bin/channeltype_bench" "$@"

if (( all )); then
    echo
    "$root/bench/callgrind.sh" "$build"
    echo
    "$root/bench/memory.sh" "$build"
fi
