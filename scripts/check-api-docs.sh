#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The API reference: runs the docs target (Doxygen over the installed
# headers, every undocumented public member a warning and every warning an
# error) in a configured build directory.
#
#   check-api-docs.sh [--build-dir DIR]     (default: build/dev)
set -euo pipefail

prog=${0##*/}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

build_dir=build/dev
while [ $# -gt 0 ]; do
    case $1 in
        --build-dir) build_dir=${2:?}; shift 2 ;;
        -h|--help) sed -n '3,7s/^# \{0,1\}//p' "$0"; exit 0 ;;
        *) echo "$prog: unknown argument: $1" >&2; exit 2 ;;
    esac
done

command -v doxygen >/dev/null || { echo "$prog: doxygen is missing (scripts/install-deps.sh analysis)" >&2; exit 1; }
[ -f "$build_dir/CMakeCache.txt" ] || cmake --preset dev -B "$build_dir" >/dev/null
# A configure that ran before Doxygen was installed finds it now.
cmake "$build_dir" >/dev/null
started=$SECONDS
if ! cmake --build "$build_dir" --target docs; then
    echo "$prog: Doxygen reports undocumented or wrongly documented public members (above)" >&2
    exit 1
fi
echo "$prog: Doxygen: no warnings ($((SECONDS - started)) s)"
