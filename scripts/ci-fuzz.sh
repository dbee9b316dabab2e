#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the fuzz targets with the fuzz preset (clang, libFuzzer, ASan and
# UBSan, TinyXML built from source with the same instrumentation) and runs
# each one from its seeds. Fails on any crash, leak, timeout, out-of-memory
# or sanitizer report.
#
#   ci-fuzz.sh [--seconds N] [--build-dir DIR] [TARGET...]
#
# Defaults: 120 seconds per target, build/fuzz, every target (load shape_scan roundtrip import diff).
# The targets run at the same time, one process each. Every target starts
# from the same seeds: the shipped sample, the checker's test documents and
# every fuzz/*_seeds directory. A failing input is left in
# DIR/ci/TARGET/artifacts/; once fixed, it belongs in fuzz/TARGET_seeds/.
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
cd "$root"

seconds=120
build_dir=build/fuzz
targets=()
option() {
    case $1 in
        --seconds) seconds=${2-}; used=2 ;;
        --build-dir) build_dir=${2-}; used=2 ;;
        -*) return 1 ;;
        *) targets+=("$1"); used=1 ;;
    esac
}
parse_args option "$@"
[ ${#targets[@]} -gt 0 ] || targets=(load shape_scan roundtrip import diff)

scripts/install-deps.sh base fuzz
cmake --preset fuzz -B "$build_dir"
cmake --build "$build_dir" --target "${targets[@]/#/fuzz_}"

work="$build_dir/ci"
rm -rf "$work"
seeds="$work/seeds"
mkdir -p "$seeds"
cp data/channeltype.xml tests/tool/documents/*.xml "$seeds/"
for dir in fuzz/*_seeds; do
    # Prefixed so that equal names in two directories do not collide.
    for f in "$dir"/*; do
        [ -f "$f" ] && cp "$f" "$seeds/$(basename "$dir")-$(basename "$f")"
    done
done

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# run_one TARGET: one libFuzzer run; its output goes to a log.
run_one() {
    local name=$1
    local dir="$work/$name"
    mkdir -p "$dir/corpus" "$dir/artifacts"
    local rc=0
    "$build_dir/bin/fuzz_$name" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -detect_leaks=1 \
        -dict="fuzz/$name.dict" -artifact_prefix="$dir/artifacts/" -print_final_stats=1 \
        "$dir/corpus" "$seeds" >"$dir/log.txt" 2>&1 || rc=$?
    echo "$rc" >"$dir/status"
}

for name in "${targets[@]}"; do
    run_one "$name" &
done
wait

failed=0
summary=()
for name in "${targets[@]}"; do
    dir="$work/$name"
    rc=$(cat "$dir/status")
    # Runs from the final statistics; coverage from the last status line,
    # "#RUNS DONE cov: C ft: F corp: ..." (or the last pulse before a failure).
    runs=$(sed -nE 's/^stat::number_of_executed_units:[[:space:]]*([0-9]+).*/\1/p' "$dir/log.txt" | tail -n 1)
    last=$(grep -E '^#[0-9]+[[:space:]]' "$dir/log.txt" | tail -n 1 || true)
    cov=$(sed -nE 's/.* cov: ([0-9]+).*/\1/p' <<<"$last")
    ft=$(sed -nE 's/.* ft: ([0-9]+).*/\1/p' <<<"$last")
    findings=$(find "$dir/artifacts" -type f | wc -l)
    if [ "$rc" -ne 0 ] || [ "$findings" -ne 0 ]; then
        failed=$((failed + 1))
        echo "--- $name FAILED (exit $rc); log $dir/log.txt"
        grep -E 'ERROR:|SUMMARY:|runtime error|^load:|^shape_scan:|^authoring:|Test unit written' "$dir/log.txt" | head -n 20 || true
        tail -n 40 "$dir/log.txt"
        summary+=("$name FAILED (${runs:-0} runs, artifacts: $(find "$dir/artifacts" -type f -printf '%f ' ))")
    else
        summary+=("$name ok (${runs:-?} runs, cov ${cov:-?}, ft ${ft:-?})")
    fi
done

joined=$(printf '%s; ' "${summary[@]}")
echo "$prog: ${#targets[@]} targets, ${seconds} s each, $failed failed: ${joined%; }"
[ "$failed" -eq 0 ]
