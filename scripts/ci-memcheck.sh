#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the loader and catalogue test programs under valgrind's memcheck.
# Fails on any memcheck error or definite leak, and on any failing test.
#
#   ci-memcheck.sh [--build-dir DIR]     (default: build/dev, the dev preset)
#
# Each program runs once, whole, under valgrind (one process per program,
# not per test case); the programs run in parallel, one per CPU.
#
# Tests that drive the failing allocator of tests/support are left out (see
# the filter below; they run in every other suite): valgrind's own operator
# new bypasses that layer, so under memcheck it can neither count nor fail an
# allocation. Leave a test out here only for that reason.
# Suppressions (scripts/valgrind.supp) cover reports inside glibc only.
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
cd "$root"

build_dir=build/dev
option() {
    case $1 in
        --build-dir) build_dir=${2-}; used=2 ;;
        *) return 1 ;;
    esac
}
parse_args option "$@"

# Program name, then the GoogleTest filter it runs with.
programs=(
    "loader_test *"
    "instance_test *"
    "document_test *"
    "lifetime_test *"
    "records_test -ReleaseOrder.*:ClearMainTypeList.DestroysRecordsAndKeepsStorageForReuse:FailureInjection.*:HostStringFailure.*:AppendFailure/*:CopyFailure.*:AssignFailure.*"
)

scripts/install-deps.sh base
cmake --preset dev -B "$build_dir"
targets=()
for entry in "${programs[@]}"; do targets+=("${entry%% *}"); done
cmake --build "$build_dir" --target "${targets[@]}"

logs="$build_dir/memcheck"
rm -rf "$logs"
mkdir -p "$logs"

# run_one NAME FILTER: one program under memcheck; its output goes to a log.
run_one() {
    local name=$1 filter=$2
    local started=$SECONDS rc=0
    valgrind --quiet --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite \
        --show-leak-kinds=definite --num-callers=30 \
        --suppressions="$root/scripts/valgrind.supp" \
        "$build_dir/bin/$name" --gtest_filter="$filter" --gtest_brief=1 \
        >"$logs/$name.log" 2>&1 || rc=$?
    echo "$rc $((SECONDS - started))" >"$logs/$name.status"
}

running=0
for entry in "${programs[@]}"; do
    run_one "${entry%% *}" "${entry#* }" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait -n
        running=$((running - 1))
    fi
done
wait

failed=()
summary=()
for entry in "${programs[@]}"; do
    name=${entry%% *}
    read -r rc seconds <"$logs/$name.status"
    case $rc in
        0) summary+=("$name ok (${seconds} s)") ;;
        99) failed+=("$name"); summary+=("$name MEMCHECK ERRORS") ;;
        *) failed+=("$name"); summary+=("$name TESTS FAILED (exit $rc)") ;;
    esac
done

for name in "${failed[@]}"; do
    echo "--- $name ($logs/$name.log)"
    cat "$logs/$name.log"
done
joined=$(printf '%s; ' "${summary[@]}")
echo "$prog: ${#programs[@]} programs under memcheck, ${#failed[@]} failed: ${joined%; }"
[ ${#failed[@]} -eq 0 ]
