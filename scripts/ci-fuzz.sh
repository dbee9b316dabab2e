#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the fuzz targets with the fuzz preset (clang, libFuzzer, ASan and
# UBSan, TinyXML built from source with the same instrumentation) and runs
# each one from its seeds. Fails on any crash, leak, timeout, out-of-memory
# or sanitizer report.
#
#   ci-fuzz.sh [--seconds N] [--slow-seconds N] [--build-dir DIR] [CAMPAIGN...]
#
# Defaults: 120 seconds per target, build/fuzz, every campaign (load
# shape_scan roundtrip import diff lsp_protocol lsp_edits load_slow). The
# campaigns run at the same time, one process each. Every one starts from the same seeds: the shipped
# sample, the checker's test documents and every fuzz/*_seeds directory.
# load_slow runs the load target for --slow-seconds (default 60) on inputs of
# up to 1 MB, from the first, with a per-input timeout of 10 s, so that a
# cost that grows faster than the input shows as a timeout; it also starts
# from report-dense documents made here (a line of 160,000 character
# references, each one a report, and elements full of values the checker
# reports). A failing input is left in DIR/ci/CAMPAIGN/artifacts/; once
# fixed, it belongs in fuzz/TARGET_seeds/.
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
cd "$root"

seconds=120
slow_seconds=60
build_dir=build/fuzz
targets=()
option() {
    case $1 in
        --seconds) seconds=${2-}; used=2 ;;
        --slow-seconds) slow_seconds=${2-}; used=2 ;;
        --build-dir) build_dir=${2-}; used=2 ;;
        -*) return 1 ;;
        *) targets+=("$1"); used=1 ;;
    esac
}
parse_args option "$@"
[ ${#targets[@]} -gt 0 ] || targets=(load shape_scan roundtrip import diff lsp_protocol lsp_edits load_slow)

# The fuzz target a campaign runs.
target_of() {
    case $1 in
        load_slow) echo load ;;
        *) echo "$1" ;;
    esac
}
binaries=()
for name in "${targets[@]}"; do
    binaries+=("fuzz_$(target_of "$name")")
done

scripts/install-deps.sh base fuzz
cmake --preset fuzz -B "$build_dir"
cmake --build "$build_dir" --target "${binaries[@]}"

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

# Report-dense seeds for the slow campaign, made rather than kept: a line
# without a declaration holding 160,000 "&#200;" (read as single bytes, each
# one cut, so one report each), and a document whose elements are full of
# what the checker reports.
dense="$work/dense"
mkdir -p "$dense"
awk 'BEGIN {
    printf "<ChannelTyps><type index=\"1\" name=\""
    for (i = 0; i < 160000; i++) printf "&#200;"
    printf "\" defaultItem=\"1\" hasclassify=\"0\"/></ChannelTyps>\n"
}' >"$dense/references-line.xml"
awk 'BEGIN {
    print "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    print "<ChannelTyps>"
    for (m = 0; m < 600; m++) {
        printf "<tpye index=\"%d&#0;9\" name=\"A & B &nbsp;\377\" defaultItem=\"x%d\" hasclassify=\"2\" extra=\"1\">\n", m, m
        for (c = 0; c < 20; c++)
            printf "<note/><child id=\"%d \" name=\"&bogus;&#0;lost\" a=\"\" b=\"\"><x/></child>\n", c % 7
        print "</tpye>"
    }
    print "</ChannelTyps>"
}' >"$dense/dense-reports.xml"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# run_one CAMPAIGN: one libFuzzer run; its output goes to a log.
run_one() {
    local name=$1
    local target
    target=$(target_of "$name")
    local dir="$work/$name"
    mkdir -p "$dir/corpus" "$dir/artifacts"
    local options=(-max_total_time="$seconds")
    local inputs=("$seeds")
    local asan=$ASAN_OPTIONS
    if [ "$name" = load_slow ]; then
        # Inputs up to 1 MB from the start (no slow growth of lengths).
        options=(-max_total_time="$slow_seconds" -max_len=1048576 -len_control=0)
        inputs=("$dense" "$seeds")
        # With strict string checks ASan measures the whole rest of the text
        # at each strchr that TinyXML makes for a reference's ';', which is
        # quadratic in the instrumented run only: here it would hide the
        # costs this campaign looks for.
        asan=${asan//strict_string_checks=1/strict_string_checks=0}
    fi
    local rc=0
    ASAN_OPTIONS=$asan "$build_dir/bin/fuzz_$target" \
        "${options[@]}" -timeout=10 -rss_limit_mb=2048 -detect_leaks=1 \
        -dict="fuzz/$target.dict" -artifact_prefix="$dir/artifacts/" -print_final_stats=1 \
        "$dir/corpus" "${inputs[@]}" >"$dir/log.txt" 2>&1 || rc=$?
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
echo "$prog: ${#targets[@]} campaigns, ${seconds} s each (load_slow ${slow_seconds} s), $failed failed: ${joined%; }"
[ "$failed" -eq 0 ]
